/*
 * Checks three functions on player names, with no server or database. clean_name trims a name or
 * refuses it with nullopt, name_key folds spellings that count as the same name to one key, and
 * fit_name drops what a name may not hold rather than refuse it. They are plain calls on strings,
 * so the tests just compare inputs with expected results.
 */
#include "player_name.hpp"

#include <gtest/gtest.h>

namespace {

using web::clean_name;
using web::name_key;

TEST(PlayerName, CleanNamesAreTrimmedValidAndVisible) {
    struct Case {
        const char* what;
        std::string raw;
        std::optional<std::string> clean;
    };
    using std::nullopt;
    const std::string a32(32, 'a');
    std::string e32;
    // 32 characters but 64 bytes: the limit counts characters, so a check of size() would refuse
    // this name.
    for (int i = 0; i < 32; ++i) e32 += "\xC3\xA9";  // é, two bytes each
    // The NUL case gives its length, 9, because a string made from the bare literal would end at
    // "ann2" and pass as a good name.
    const Case cases[] = {
        {"plain", "ann", "ann"},
        {"inner space kept", "Ann Lee", "Ann Lee"},
        {"trimmed", "  ann \t", "ann"},
        {"trimmed of ideographic spaces", "\u3000ann\u3000", "ann"},
        {"accents", "Jos\u00e9", "Jos\u00e9"},
        {"another script", "\u674e\u5c0f\u9f8d", "\u674e\u5c0f\u9f8d"},
        {"a symbol", "ann \U0001F0A1", "ann \U0001F0A1"},
        {"32 characters", a32, a32},
        {"32 two-byte characters", e32, e32},
        {"33 characters", a32 + "a", nullopt},
        {"empty", "", nullopt},
        {"only spaces", "    ", nullopt},
        {"NUL inside", std::string("ann2\0evil", 9), nullopt},
        {"newline", "ann\nbob", nullopt},
        {"zero-width space", "ann\u200B", nullopt},
        {"zero-width joiner", "an\u200Dn", nullopt},
        {"right-to-left override", "\u202Eann", nullopt},
        {"left-to-right isolate", "ann\u2066", nullopt},
        {"byte-order mark", "\uFEFFann", nullopt},
        {"Hangul filler (invisible)", "\u3164", nullopt},
        {"line separator", "ann\u2028bob", nullopt},
        {"private use", "ann\uE000", nullopt},
        {"invalid UTF-8", "ann\xC3\x28", nullopt},
        {"a lone continuation byte", "\x80", nullopt},
        {"an encoded surrogate", "\xED\xA0\x80", nullopt},
        {"an overlong slash", "\xC0\xAF", nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_name(c.raw), c.clean) << c.what;
}

TEST(PlayerName, KeysIgnoreCaseAndCompatibilityForms) {
    const std::pair<const char*, const char*> same[] = {
        {"Ann", "aNN"},
        {"Stra\u00dfe", "STRASSE"},
        {"\ufb01re", "fire"},
        {"ann\u00a0lee", "ann lee"},
        {"\uff21\uff4e\uff4e", "ann"},  // full-width letters
    };
    for (const auto& [a, b] : same) EXPECT_EQ(name_key(a), name_key(b)) << a << " / " << b;
    EXPECT_NE(name_key("ann"), name_key("anne"));
}

TEST(PlayerName, FittingAForeignNameDropsWhatANameMayNotHold) {
    EXPECT_EQ(web::fit_name("Ann\u202E Lee\u200B"), "Ann Lee");
    EXPECT_EQ(web::fit_name(std::string(900, 'x')), std::string(32, 'x'));
    // The bad byte goes but the spaces on both sides stay, hence two in a row.
    EXPECT_EQ(web::fit_name("  Ann \xff Lee  "), "Ann  Lee");
    // Nothing left gives an empty string, not a failure, so a caller has to expect it.
    EXPECT_EQ(web::fit_name("\u200B\u200B"), "");
    EXPECT_EQ(web::fit_name("abc def", 4), "abc");  // cut, then trimmed again
}

}  // namespace
