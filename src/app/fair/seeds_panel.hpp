#pragma once
// The seeds panel: the commitment to the player's current server seed, the client seed (the
// player may change it), the round counter, a button that rotates the seed (revealing the old
// one), and the last rounds with what a check of each found. Opened from the lobby's settings
// button and from the Seeds button on every table; one is open at a time.

#include <memory>
#include <string>

#include "runtime/element.hpp"
#include "runtime/event.hpp"
#include "runtime/value.hpp"

namespace rt {
class Runtime;
}

namespace fair {

class SeedsPanel {
public:
    /// Opens the panel on top of the stage (again, if it is open) and asks for the figures.
    static void open(rt::Runtime& rt);
    /// Closes it, if open.
    static void close();
    /// The panel while it is open (tests).
    static SeedsPanel* current();

    ~SeedsPanel();

private:
    explicit SeedsPanel(rt::Runtime& rt);
    void ask(const std::string& service, rt::Record in);
    void show(const rt::Record& answer);
    void note(const std::string& text);
    void onSet(rt::Event&);
    void onRotate(rt::Event&);
    void onClose(rt::Event&);

    rt::Runtime& rt_;
    rt::Element::Ptr panel_;
    /// Answers of calls made by a panel since closed are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// A small "Seeds" button a table carries; a tap opens the seeds panel.
class SeedsButton : public rt::Element {
public:
    SeedsButton(rt::Runtime& rt, double x, double y);
    ~SeedsButton() override;

private:
    void onTap(rt::Event&);
    rt::Runtime& rt_;
};

}  // namespace fair
