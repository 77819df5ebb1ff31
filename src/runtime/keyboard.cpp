#include "runtime/keyboard.hpp"

#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

namespace rt {

namespace {
/// Gives true when the focused field used the key.
bool edit(Input& in, KeyPress key) {
    TextField* f = in.focus();
    if (key == KeyPress::Tab) {
        in.focusNext();
        return true;
    }
    if (!f) return false;
    switch (key) {
        case KeyPress::Backspace:
            f->backspace();
            return true;
        case KeyPress::Home:
            f->setCaret(0);
            return true;
        case KeyPress::End:
            f->setCaret(utf8_length(f->text));
            return true;
        case KeyPress::Left:
            if (f->caretPosition() > 0) f->setCaret(f->caretPosition() - 1);
            return true;
        case KeyPress::Right:
            f->setCaret(f->caretPosition() + 1);
            return true;
        case KeyPress::Enter:
            in.submit();
            return true;
        default:
            return false;
    }
}
}  // namespace

void press_key(Runtime& rt, KeyPress key) {
    if (edit(rt.input(), key)) return;
    switch (key) {
        case KeyPress::Escape:
        case KeyPress::Backspace:
            rt.keyDown(Key::Back);
            break;
        case KeyPress::Menu:
            rt.keyDown(Key::Menu);
            break;
        case KeyPress::Home:
        case KeyPress::DeviceHome:
            rt.keyDown(Key::Home);
            break;
        default:
            break;
    }
}

}  // namespace rt
