#include "MiniGame/Solitare/strData.hpp"

#include "common/Globe.hpp"
#include "common/call_once.hpp"

namespace {
std::vector<std::shared_ptr<strData>>& live() {
    static std::vector<std::shared_ptr<strData>> reporters;
    return reporters;
}
const char* kSuitWord[] = {"", "DIAMOND", "CLUB", "HEART", "SPADE"};
const char* kService = "palvena/palvena_piles_update/pilesUpdate";
}  // namespace

std::string strData::foundationText(const CardList& f) {
    if (f.empty()) return "0";
    int suit = f.front()->cardSet;
    return std::to_string(f.size()) + (suit >= 1 && suit <= 4 ? kSuitWord[suit] : "");
}

std::size_t strData::waiting() {
    return live().size();
}

void strData::strData1(const std::array<const CardList*, 7>& piles, const std::array<const CardList*, 4>& foundations) {
    auto r = std::make_shared<strData>();
    int open = 0;
    for (const CardList* p : piles)
        for (const auto& c : *p) open += c->isOpen() ? 1 : 0;
    for (std::size_t k = 0; k < 4; ++k)
        r->record_.set("foundation" + std::to_string(k + 1), foundationText(*foundations[k]));
    r->record_.set("openCard", open);
    live().push_back(r);
    r->send();
}

void strData::send() {
    Globe& g = Globe::self();
    record_.set("roundId", g.mini_game_id ? rt::Value(*g.mini_game_id) : rt::Value(rt::Null{}));
    record_.set("name", g.userName ? rt::Value(*g.userName) : rt::Value(rt::Null{}));
    record_.set("moves", g.Move_Count);
    record_.set("time", g.Game_Time);
    call_once(kService, record_, [self = shared_from_this()](const rt::Record& answer) { self->onAnswer(answer); });
}

void strData::onAnswer(const rt::Record& answer) {
    if (!resent_ && rt::message_is(answer.get("message"), "Piles Successfully Updated")) {
        resent_ = true;
        send();
        return;
    }
    // Done: the answer to the resend, or any other answer, changes nothing.
    std::erase_if(live(), [this](const auto& p) { return p.get() == this; });
}
