#pragma once
// The foundation report: sent when a tap moves a card onto a foundation, and sent once more
// when the server confirms the first.

#include <array>
#include <memory>
#include <vector>

#include "MiniGame/Solitare/CardBase.hpp"
#include "runtime/value.hpp"

class strData : public std::enable_shared_from_this<strData> {
public:
    using CardList = std::vector<std::shared_ptr<CardBase>>;

    /// Builds the report from the seven piles and four foundations and sends it. The reporter
    /// lives until it has heard its answers.
    static void strData1(const std::array<const CardList*, 7>& piles,
                         const std::array<const CardList*, 4>& foundations);
    /// The report's foundation text: the count and the suit word ("5HEART"), or "0".
    static std::string foundationText(const CardList& foundation);
    /// Reporters still waiting for an answer.
    static std::size_t waiting();

private:
    void send();
    void onAnswer(const rt::Record& answer);
    rt::Record record_;
    bool resent_ = false;
};
