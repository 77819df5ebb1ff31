/*
 * Mirrors the practice setting in a local record: restore copies a kept choice into the settings,
 * and toggle writes a new one to both.
 */
#include "View/practice_choice.hpp"

#include <string>

#include "runtime/runtime.hpp"

namespace practice_choice {

namespace {
const char* kSetting = "solitaire_practice";
const char* kRecord = "lobby_choices";
}  // namespace

void restore(rt::Runtime& rt) {
    auto kept = rt.storage().local(kRecord);
    if (!kept) return;
    const rt::Value& v = kept->data.get(kSetting);
    // Anything but these two words is ignored, so the setting keeps the value it had.
    if (v.is_string() && (v.as_string() == "on" || v.as_string() == "off")) rt.settings().set(kSetting, v.as_string());
}

void toggle(rt::Runtime& rt) {
    std::string now = rt.settings().get(kSetting) == "on" ? "off" : "on";
    rt.settings().set(kSetting, now);
    if (auto kept = rt.storage().local(kRecord)) {
        kept->data.set(kSetting, now);
        kept->flush();
    }
}

}  // namespace practice_choice
