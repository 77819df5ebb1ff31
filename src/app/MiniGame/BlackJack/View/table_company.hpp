#pragma once
// The other players at the table, drawn from the user variables the room server shares with
// every member: each at their chair with name, stake and cards; a seat someone holds reads
// TAKEN and takes no tap. The betting window's countdown comes from the room's "betting".
// The player's own chair is the table view's; nothing here touches it.

#include <memory>
#include <string>

#include "rooms/client/room_client.hpp"
#include "runtime/scheduler.hpp"

namespace blackjack {

/// The felt's line of house rules, true to what the table says a blackjack pays ("1:1",
/// "3:2"); a payout it does not say, or one it says badly, leaves only what holds anyway.
std::string felt_rules_text(const std::string& blackjack_pays);

class TableCompany {
public:
    /// `me`: the player's name on the room server.
    explicit TableCompany(std::string me);
    ~TableCompany();
    TableCompany(const TableCompany&) = delete;
    TableCompany& operator=(const TableCompany&) = delete;

    /// The player's seat (-1: not seated yet): that chair is left alone.
    void setMySeat(int seat);
    /// Draws every other seat as the room's members hold them now.
    void redraw();
    /// Follows the room's "betting" variable: a countdown while the window is open.
    void bettingChanged();
    /// Whether another player holds `seat`.
    bool taken(int seat) const;

private:
    void onUsers(rt::Event& e);
    void onRoomVariables(rt::Event& e);
    void onTick(rt::Event& e);
    void drawSeat(int seat, const rooms::User* who);
    void showCountdown();
    void showRules();

    std::string me_;
    int mySeat_ = -1;
    std::unique_ptr<rt::Timer> tick_;
    int secondsLeft_ = 0;
    // The client listened to: the lobby may let go of the link before this goes.
    std::weak_ptr<rooms::RoomClient> listened_;
};

}  // namespace blackjack
