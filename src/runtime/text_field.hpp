#pragma once
// Text fields: static labels and editable input fields.

#include "runtime/element.hpp"

namespace rt {

/// Fired on an input field after the player changed its text.
inline const std::string TEXT_CHANGE = "change";

class TextField : public Element {
public:
    explicit TextField(std::string name = {}, double w = 100, double h = 24)
        : Element(std::move(name)), width(w), height(h) {}

    std::string text;
    TextStyle style;
    double width, height;
    /// Whether the player may select the text (labels are not selectable).
    bool selectable = false;
    /// Input fields take typed text when focused.
    bool editable = false;
    /// Shows bullets instead of the characters.
    bool password = false;
    Color background{0, 0, 0, 0};
    Color border{0, 0, 0, 0};
    /// Upper limit on the length of typed text (0: none).
    std::size_t maxChars = 0;

    /// Typing into an input field: inserts `s` at the caret (respecting maxChars) and fires
    /// TEXT_CHANGE.
    void typeText(const std::string& s);
    /// Removes the character before the caret (UTF-8 aware) and fires TEXT_CHANGE.
    void backspace();
    /// The caret, in characters from the start (at the end unless moved; text set by code
    /// leaves it at the end).
    std::size_t caretPosition() const;
    /// Moves the caret (kept within the text); past the end means the end.
    void setCaret(std::size_t position);
    /// Set by the input routing while the field takes typed text: it shows a focus mark and
    /// its caret.
    bool focused = false;
    /// What is drawn: the text, or bullets for a password field.
    std::string shownText() const;

    Rect contentBounds() const override { return {0, 0, width, height}; }

protected:
    void paint(Painter& p, const Matrix& m, double alpha, const Tint& tint) const override;
    /// Byte offset of the caret in `text`.
    std::size_t caretByte() const;
    bool hitContent(Point local) const override {
        return (editable || selectable || mouseEnabled) && contentBounds().contains(local);
    }

private:
    std::size_t caret_ = static_cast<std::size_t>(-1);  // -1: at the end
};

/// Fired from a focused input field when the player presses Enter (its form is submitted).
inline const std::string TEXT_SUBMIT = "submit";

/// Number of code points in UTF-8 text.
std::size_t utf8_length(const std::string& s);

}  // namespace rt
