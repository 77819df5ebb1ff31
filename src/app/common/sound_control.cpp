#include "common/sound_control.hpp"

#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

namespace {
const char* kButtons[] = {"mute_mc", "volume_down_mc", "volume_up_mc"};
}

SoundControl::SoundControl(rt::Runtime& rt, double x, double y)
    : rt::Element("sound_control"), rt_(rt), runtimeAlive_(rt.lifetime()) {
    this->x = x;
    this->y = y;
    if (auto art = rt_.art().build("sound_control")) addChild(art);
    for (const char* name : kButtons)
        if (rt::Element* b = findDescendant(name)) b->addEventListener(rt::pointer::CLICK, this, &SoundControl::onTap);
    rt_.application().addEventListener(rt::DESKTOP_CHOICE, this, &SoundControl::onChoice);
    refresh();
}

SoundControl::~SoundControl() {
    for (const char* name : kButtons)
        if (rt::Element* b = findDescendant(name)) b->removeEventListener(rt::pointer::CLICK, this, &SoundControl::onTap);
    if (!runtimeAlive_.expired()) rt_.application().removeEventListener(rt::DESKTOP_CHOICE, this, &SoundControl::onChoice);
}

std::string SoundControl::volumeText(bool muted, int volume) {
    return muted ? "off" : std::to_string(volume) + "%";
}

void SoundControl::onTap(rt::Event& e) {
    if (!e.currentTarget) return;
    const std::string& name = e.currentTarget->name;
    if (name == "mute_mc")
        rt_.choose(rt::DesktopChoice::ToggleMute);
    else if (name == "volume_down_mc")
        rt_.choose(rt::DesktopChoice::VolumeDown);
    else if (name == "volume_up_mc")
        rt_.choose(rt::DesktopChoice::VolumeUp);
}

void SoundControl::onChoice(rt::Event&) {
    refresh();
}

void SoundControl::refresh() {
    const bool muted = rt_.sound().muted();
    const int volume = rt_.sound().volume();
    if (auto* t = dynamic_cast<rt::TextField*>(findDescendant("volume_txt"))) t->text = volumeText(muted, volume);
    if (rt::Element* off = findDescendant("sound_off_mc")) off->visible = muted;
    // The bars rise with the volume; muted, none.
    for (int i = 1; i <= 3; ++i)
        if (rt::Element* bar = findDescendant("bar" + std::to_string(i) + "_mc"))
            bar->visible = !muted && volume > (i - 1) * 34;
}
