#include "common/status_line.hpp"

#include "common/Globe.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

namespace {
rt::TextField* field() {
    rt::Clip* root = Globe::self().realStage;
    return root ? dynamic_cast<rt::TextField*>(root->getChildByName("test_txt")) : nullptr;
}
}  // namespace

void write_status(const std::string& text, StatusFor reader) {
    auto* f = field();
    if (!f) return;
    f->text = text;
    rt::Runtime* rt = f->runtime();
    f->visible = reader == StatusFor::Player || (rt && rt->settings().get("status_line") == "on");
}

std::string status_text() {
    auto* f = field();
    return f ? f->text : std::string();
}
