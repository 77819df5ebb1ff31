/*
 * Handles player names as lists of code points, so that lengths and character rules apply to
 * characters and not bytes. Both clean_name and fit_name decode, trim, test with allowed and
 * encode again, but the first refuses a bad name whole while the second drops what it may not
 * keep. name_key goes through ICU instead and gives the form to compare names by.
 */
#include "player_name.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <stdexcept>
#include <vector>

namespace web {

namespace {
using Chars = std::vector<UChar32>;

// Ordinary spaces pass, so a name may have them between words.
bool allowed(UChar32 c) {
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return false;
        default:
            // Some ignorable characters have a type not listed above, such as the Hangul filler,
            // which counts as a letter but shows as nothing.
            return !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    }
}

/// The code points of `raw`; a byte that is not UTF-8 gives a negative one.
Chars decode(const std::string& raw) {
    Chars out;
    const auto* s = reinterpret_cast<const std::uint8_t*>(raw.data());
    auto length = static_cast<std::int32_t>(raw.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        out.push_back(c);
    }
    return out;
}

void trim(Chars& chars) {
    std::size_t first = 0, last = chars.size();
    while (first < last && u_isUWhiteSpace(chars[first])) ++first;
    while (last > first && u_isUWhiteSpace(chars[last - 1])) --last;
    chars =
        Chars(chars.begin() + static_cast<std::ptrdiff_t>(first), chars.begin() + static_cast<std::ptrdiff_t>(last));
}

std::string encode(const Chars& chars) {
    icu::UnicodeString u;
    for (UChar32 c : chars) u.append(c);
    std::string out;
    u.toUTF8String(out);
    return out;
}
}  // namespace

std::optional<std::string> clean_name(const std::string& raw) {
    // 32 characters of at most 4 bytes take 128 bytes, which leaves 64 for padding.
    if (raw.size() > 4 * kMaxNameChars + 64) return std::nullopt;  // longer than any name, even padded
    Chars chars = decode(raw);
    for (UChar32 c : chars)
        if (c < 0) return std::nullopt;
    // Trimming comes before the character test, so a tab or newline at either end is removed and
    // not refused as a control character.
    trim(chars);
    if (chars.empty() || chars.size() > kMaxNameChars) return std::nullopt;
    for (UChar32 c : chars)
        if (!allowed(c)) return std::nullopt;
    return encode(chars);
}

std::string fit_name(const std::string& raw, std::size_t max_chars) {
    Chars kept;
    for (UChar32 c : decode(raw))
        if (c >= 0 && allowed(c)) kept.push_back(c);
    trim(kept);
    if (kept.size() > max_chars) kept.resize(max_chars);
    // The cut can leave a space at the end: "abc def" cut to 4 is "abc ", which becomes "abc"
    // here.
    trim(kept);
    return encode(kept);
}

std::size_t name_chars(const std::string& name) {
    return decode(name).size();
}

std::string name_key(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no case-folding data");
    // Full-width letters fold too: "ＡＤＡ" and "Ada" both give "ada".
    icu::UnicodeString folded = fold->normalize(icu::UnicodeString::fromUTF8(name), status);
    if (U_FAILURE(status)) throw std::runtime_error("a name could not be case folded");
    std::string out;
    folded.toUTF8String(out);
    return out;
}

}  // namespace web
