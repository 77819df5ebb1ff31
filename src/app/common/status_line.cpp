#include "common/status_line.hpp"

#include "common/Globe.hpp"
#include "runtime/text_field.hpp"

namespace {
rt::TextField* field() {
    rt::Clip* root = Globe::self().realStage;
    return root ? dynamic_cast<rt::TextField*>(root->getChildByName("test_txt")) : nullptr;
}
}  // namespace

void write_status(const std::string& text) {
    if (auto* f = field()) f->text = text;
}

std::string status_text() {
    auto* f = field();
    return f ? f->text : std::string();
}
