#pragma once
// The on-screen sound control: a speaker that mutes and unmutes, − and + that step the
// volume, and the volume in percent. It makes the same choices as the M, − and + keys (so they
// are remembered alike) and shows the sound as it stands after any of them.

#include "runtime/element.hpp"

namespace rt {
class Runtime;
}

class SoundControl : public rt::Element {
public:
    /// Placed at `x`, `y` of whatever holds it (the lobby, a table's top bar).
    SoundControl(rt::Runtime& rt, double x, double y);
    ~SoundControl() override;

    /// The volume as the control shows it: "80%", or "off" while muted.
    static std::string volumeText(bool muted, int volume);

private:
    void onTap(rt::Event& e);
    void onChoice(rt::Event& e);
    void refresh();
    rt::Runtime& rt_;
    std::weak_ptr<const int> runtimeAlive_;
};
