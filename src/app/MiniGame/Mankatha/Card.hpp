#pragma once
// The Andar Bahar deck controller, one per round: lays out the face-down deck, deals the joker
// and then the sides card by card, and settles and reports the round. The first tap sends the
// stakes (the joker report); the server's answer brings the round's cards, and the joker
// stays face down in its slot until it has come.

#include <memory>
#include <string>
#include <vector>

#include "common/FaceBook_share.hpp"
#include "rules/andar_bahar_round.hpp"
#include "runtime/element.hpp"

class Card : public rt::Element {
public:
    /// `round` is the round's number within the game, carried by the reports.
    explicit Card(std::int64_t round) : round_(round) {}
    ~Card() override;

    double indexNum = 52;
    bool jokerOpen = false;
    std::string jokerNum;
    int cardTypeNum = 0;  ///< side of the next card: 0 Bahar, 1 Andar
    std::vector<std::string> Acards, Bcards;
    double AndarPos = 0, baharPos = 0;
    rt::Record amfData;

    /// The stakes of the round as the table shows them (texts) and counts them.
    struct Stakes {
        std::int32_t andar = 0, bahar = 0;
        std::string andarText = "0", baharText = "0";
    };
    void setStakes(Stakes s) { stakes_ = std::move(s); }

    void CardGen();
    void card_click(rt::Event& e);
    void cards_open(rt::Element& card);
    void joker_response(const rt::Record& answer);
    void win_response(const rt::Record& answer);
    void rank_response(bool ok);
    void HATTRICK_WIN(rt::Event& e);
    void Facebook_Share(rt::Event& e);
    void Facebook_Share1(rt::Event& e);

    /// Whether the round has ended (a card matched the joker).
    bool ended() const { return ended_; }
    /// The round the table shows (null before its first card is turned up).
    const rules::andar_bahar::Round* round() const { return dealt_.get(); }

    /// Whether the joker report's answer (or its failure) has come.
    bool dealAnswered() const { return answered_; }

private:
    void sendJoker();
    /// Takes the answer's deal as the round's deck when it is a whole, valid deal.
    void takeDeal(const rt::Record& answer);
    /// The joker report was answered or failed: a joker waiting in its slot is turned up.
    void dealArrived();
    void settle();
    void playCardSound();

    std::int64_t round_;
    Stakes stakes_;
    std::vector<std::weak_ptr<rt::Element>> backs_;  // by number - 1
    std::unique_ptr<rules::andar_bahar::Round> dealt_;
    bool ended_ = false;
    bool jokerSent_ = false, answered_ = false;
    std::weak_ptr<rt::Element> waiting_;  ///< the joker card, arrived before the answer
    std::shared_ptr<FaceBook_share> share_ = std::make_shared<FaceBook_share>();
};
