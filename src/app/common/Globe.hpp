#pragma once
// The session record: the player's figures, daily-bonus values, handles of the open games and
// the shared services. One for the whole run, made on first use.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rooms {
class Room;
}

#include "MiniGame/BlackJack/Common/variable_spliter.hpp"
#include "common/Amfcall.hpp"
#include "common/level_manage.hpp"
#include "custom_event/DataDispatcher.hpp"
#include "runtime/clip.hpp"
#include "runtime/value.hpp"

class Face_Book;
class conn_listener;
class RoomLink;

class Globe {
public:
    /// The single record; the first call creates it together with its service members.
    static Globe& self();

    using Text = std::optional<std::string>;
    static constexpr double unset = std::numeric_limits<double>::quiet_NaN();

    /// Integer fields: the value's fraction is dropped; text that is no number, or a missing
    /// value, gives 0.
    static void setInt(std::int32_t& field, const rt::Value& v) { field = rt::to_int(v); }
    /// Coin fields: 64-bit (the game server allows balances far past 32 bits).
    static void setInt(std::int64_t& field, const rt::Value& v) { field = rt::to_int64(v); }
    /// A coin amount as the screens show it, its digits grouped ("1,250,000").
    static std::string coinsText(std::int64_t coins) { return rt::grouped_digits(coins); }
    /// Real fields: numbers as they are; a missing or non-numeric value gives NaN.
    static void setReal(double& field, const rt::Value& v) { field = rt::to_real(v); }
    /// Text fields: text as it is, numbers in their text form; a missing value leaves it unset.
    static void setText(Text& field, const rt::Value& v) { field = v.is_nullish() ? Text{} : Text{rt::to_text(v)}; }

    rt::Clip* realStage = nullptr;
    Text userName;
    std::int64_t user_coins = 0;
    std::int32_t user_xp = 0;
    std::int32_t user_level = 0;
    std::int32_t user_req_xp = 0;
    std::int64_t Gold_Coin = 0;
    std::int32_t percentage = 0;
    bool FB_LOG = false;
    Text FB_ImageURL;
    std::shared_ptr<Face_Book> FB_Login;
    rt::Record FB_PROFILE;
    double Bonus_day = unset;
    double Daily_amount = unset;
    double Hours = unset;
    double Minutes = unset;
    bool coin_collected = false;

    DataDispatcher custom_dispatcher;
    Amfcall amf_instance;
    level_manage lvl_manage;
    /// The latest answer of the game server.
    rt::Record amf_obj;

    std::shared_ptr<conn_listener> connection_listen;
    bool ad_coins = false;
    /// The room-server link of the open blackjack visit.
    std::shared_ptr<RoomLink> Global_Link;
    /// The table room joined for play.
    std::shared_ptr<rooms::Room> current_Room;
    rt::Element* table_obj = nullptr;
    rt::Element* manga = nullptr;
    Text mini_game_id;
    std::int32_t Bonus_Status = 0;
    bool Bonus_Game = false;
    std::int32_t Game_Time = 0;
    std::int32_t Move_Count = 0;
    Text roundStr;
    double lossAmount = 0;
    double winingAmount = 0;
    /// Andar Bahar rounds in a row without a stake on the losing side (the hat-trick count).
    int Hattrick = 0;
    std::vector<std::string> soltaireCards;
    std::vector<rt::Element*> cardArray;
    /// Parser of the blackjack table variables.
    std::shared_ptr<blackjack::variable_spliter> var_splitter = std::make_shared<blackjack::variable_spliter>();

    /// Tests only: starts a fresh record, as at the start of a run.
    static void renewForTests();

private:
    Globe() = default;
    Globe(const Globe&) = delete;
    Globe& operator=(const Globe&) = delete;
};
