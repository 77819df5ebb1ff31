/*
 * Puts one tally panel on the stage, asks the game server for the figures and writes them into its
 * text fields when they come. g_open is the sole owner: open replaces the panel it holds, and
 * close destroys it, which takes the art off the stage. The request can outlast the panel, so both
 * callbacks check a weak pointer before they touch it.
 */
#include "View/deal_tally_panel.hpp"

#include <cstdint>

#include "common/Globe.hpp"
#include "common/call_once.hpp"
#include "runtime/clip.hpp"
#include "runtime/runtime.hpp"
#include "runtime/text_field.hpp"

namespace {
std::unique_ptr<DealTallyPanel> g_open;
const char* kDealTally = "palvena/palvena_game_play/dealTally";

void set_text(rt::Element* panel, const char* name, const std::string& text) {
    if (auto* f = panel ? dynamic_cast<rt::TextField*>(panel->findDescendant(name)) : nullptr) f->text = text;
}
/// A count of the answer; -1 when it is missing or not a count.
std::int64_t count(const rt::Record& a, const char* field) {
    const rt::Value& v = a.get(field);
    std::int64_t n = v.is_number() ? rt::to_int64(v) : -1;
    return n < 0 ? -1 : n;
}
}  // namespace

void DealTallyPanel::open(rt::Runtime& rt) {
    // The old panel must leave the stage before the new one is built, as both carry the same name.
    close();
    g_open.reset(new DealTallyPanel(rt));
}

void DealTallyPanel::close() {
    g_open.reset();
}

DealTallyPanel::DealTallyPanel(rt::Runtime& rt) {
    panel_ = rt.art().build("deal_tally_panel");
    rt::Clip* stage = Globe::self().realStage;
    if (!panel_ || !stage) return;
    panel_->name = "deal_tally_panel";
    stage->addChild(panel_);
    set_text(panel_.get(), "note_txt", "Asking the game server…");
    if (rt::Element* b = panel_->findDescendant("tally_close_btn"))
        b->addEventListener(rt::pointer::CLICK, this, &DealTallyPanel::onClose);
    // The callbacks hold only a weak pointer, so it expires with the panel's own alive_ and a late
    // answer never reaches a dead `this`.
    std::weak_ptr<bool> alive = alive_;
    call_once(
        kDealTally, rt::Record{{"userName", Globe::self().userName.value_or("")}},
        [this, alive](const rt::Record& answer) {
            if (!alive.expired()) show(answer);
        },
        [this, alive] {
            if (!alive.expired()) set_text(panel_.get(), "note_txt", "The game server did not answer; try again.");
        });
}

DealTallyPanel::~DealTallyPanel() {
    *alive_ = false;
    // Null when the art could not be built; without a stage the art exists but has no parent,
    // which the test below allows for.
    if (!panel_) return;
    if (rt::Element* b = panel_->findDescendant("tally_close_btn")) b->detachAll(this);
    if (rt::Element* parent = panel_->parent()) parent->removeChild(panel_.get());
}

void DealTallyPanel::show(const rt::Record& a) {
    std::int64_t winnable = count(a, "winnable"), won = count(a, "won_winnable"), dead = count(a, "not_winnable");
    // One bad count rejects the whole answer, and the server's own message is shown in place of
    // figures.
    if (!rt::message_is(a.get("message"), "Deal Tally") || winnable < 0 || won < 0 || dead < 0) {
        set_text(panel_.get(), "note_txt", rt::to_text(a.get("message")));
        return;
    }
    set_text(panel_.get(), "winnable_txt", rt::grouped_digits(winnable));
    set_text(panel_.get(), "won_txt", rt::grouped_digits(won));
    // Adding half the divisor rounds to the nearest whole: 3 won of 8 is (300 + 4) / 8 = 38. With
    // no winnable deals the text stays empty, which avoids dividing by zero.
    set_text(panel_.get(), "share_txt",
             winnable ? std::to_string((won * 100 + winnable / 2) / winnable) + " % of the deals you could win" : "");
    set_text(panel_.get(), "dead_txt", rt::grouped_digits(dead));
    set_text(panel_.get(), "note_txt",
             winnable + dead ? "A round counts once the server has worked out its deal, a moment after it ends."
                             : "No settled solitaire rounds yet: play one for coins and it counts here.");
}

void DealTallyPanel::onClose(rt::Event&) {
    close();  // destroys this
}
