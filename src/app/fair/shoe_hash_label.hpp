#pragma once
// The blackjack table's line about its shoe: the commitment (SHA-256 of the shoe seed) of the
// shoe that deals the next hands, shown before its first hand, and the last seed revealed.

#include <memory>

#include "runtime/scheduler.hpp"
#include "runtime/text_field.hpp"

namespace fair {

class ShoeHashLabel : public rt::TextField {
public:
    ShoeHashLabel(rt::Scheduler& scheduler, double x, double y);
    ~ShoeHashLabel() override;

private:
    void onTick(rt::Event&);
    // The room's variables change without an event of their own: read twice a second.
    std::unique_ptr<rt::Timer> timer_;
};

}  // namespace fair
