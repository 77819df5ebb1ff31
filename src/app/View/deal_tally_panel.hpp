#pragma once
// The tally of winnable deals: how many of the player's settled solitaire rounds were dealt a
// deal that could be won, how many of those the player won, and how many deals no play could
// have won. Opened from the lobby's button; it asks the game server only then (every call
// raises the blocking overlay and is heard by every listener, so the lobby's opening makes none).

#include <memory>

#include "runtime/element.hpp"
#include "runtime/event.hpp"
#include "runtime/value.hpp"

namespace rt {
class Runtime;
}

class DealTallyPanel {
public:
    /// Opens the panel on top of the stage (again, if it is open) and asks for the figures.
    static void open(rt::Runtime& rt);
    static void close();

    ~DealTallyPanel();

private:
    explicit DealTallyPanel(rt::Runtime& rt);
    void show(const rt::Record& answer);
    void onClose(rt::Event&);

    rt::Element::Ptr panel_;
    /// An answer that comes after the panel closed is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
