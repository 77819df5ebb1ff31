#include "runtime/json_text.hpp"

namespace rt {

std::optional<nlohmann::json> parse_json_text(const std::string& text, std::string& error) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser stops one character past a token (a newline, often): the place to show is
        // the last character before it that is not blank.
        std::size_t at = std::min(e.byte == 0 ? 0 : e.byte - 1, text.empty() ? 0 : text.size() - 1);
        while (at > 0 && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) --at;
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        // The library's own text, without its tag and its own (end-of-token) position.
        std::string what = e.what();
        auto colon = what.find(": ");
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + detail;
        return std::nullopt;
    }
}

}  // namespace rt
