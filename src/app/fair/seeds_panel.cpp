#include "fair/seeds_panel.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "common/Globe.hpp"
#include "common/call_once.hpp"
#include "fair/round_check.hpp"
#include "fair/verify_command.hpp"
#include "runtime/clip.hpp"
#include "runtime/json_value.hpp"
#include "runtime/runtime.hpp"
#include "runtime/storage.hpp"
#include "runtime/text_field.hpp"

namespace fair {

namespace {
std::unique_ptr<SeedsPanel> g_open;
constexpr std::size_t kRoundsShown = 5;

const char* kSeeds = "palvena/palvena_fair/seeds";
const char* kSetClientSeed = "palvena/palvena_fair/setClientSeed";
const char* kRotate = "palvena/palvena_fair/rotate";

rt::TextField* field(rt::Element* panel, const char* name) {
    return panel ? dynamic_cast<rt::TextField*>(panel->findDescendant(name)) : nullptr;
}
void set_text(rt::Element* panel, const char* name, const std::string& text) {
    if (auto* f = field(panel, name)) f->text = text;
}
std::string short_id(const std::string& id) {
    return id.size() > 18 ? id.substr(0, 18) + "…" : id;
}
/// Long digests cut to their first digits, so that a line holds both sides.
std::string short_value(const std::string& v) {
    return v.size() > 24 ? v.substr(0, 16) + "…" : v;
}
}  // namespace

SeedsPanel* SeedsPanel::current() {
    return g_open.get();
}

void SeedsPanel::open(rt::Runtime& rt) {
    close();
    g_open.reset(new SeedsPanel(rt));
}

void SeedsPanel::close() {
    g_open.reset();
}

SeedsPanel::SeedsPanel(rt::Runtime& rt) : rt_(rt) {
    panel_ = rt_.art().build("seeds_panel");
    rt::Clip* stage = Globe::self().realStage;
    if (!panel_ || !stage) return;
    panel_->name = "seeds_panel";
    stage->addChild(panel_);
    set_text(panel_.get(), "commitment_txt", "…");
    for (auto [name, handler] : {std::pair{"set_seed_btn", &SeedsPanel::onSet}, std::pair{"rotate_btn", &SeedsPanel::onRotate},
                                 std::pair{"seeds_close_btn", &SeedsPanel::onClose}})
        if (rt::Element* b = panel_->findDescendant(name)) b->addEventListener(rt::pointer::CLICK, this, handler);
    ask(kSeeds, {});
}

SeedsPanel::~SeedsPanel() {
    *alive_ = false;
    if (!panel_) return;
    for (const char* name : {"set_seed_btn", "rotate_btn", "seeds_close_btn"})
        if (rt::Element* b = panel_->findDescendant(name)) b->detachAll(this);
    if (rt::Element* parent = panel_->parent()) parent->removeChild(panel_.get());
}

void SeedsPanel::ask(const std::string& service, rt::Record in) {
    in.set("userName", Globe::self().userName.value_or(""));
    std::weak_ptr<bool> alive = alive_;
    call_once(
        service, in,
        [this, alive](const rt::Record& answer) {
            if (!alive.expired()) show(answer);
        },
        [this, alive] {
            if (!alive.expired()) note("The game server did not answer; try again.");
        });
}

void SeedsPanel::note(const std::string& text) {
    set_text(panel_.get(), "note_txt", text);
}

void SeedsPanel::show(const rt::Record& a) {
    std::string message = rt::to_text(a.get("message"));
    if (message != "1") {
        note(message + (a.get("reason").is_string() ? ": " + a.get("reason").as_string() : ""));
        return;
    }
    set_text(panel_.get(), "commitment_txt", rt::to_text(a.get("commitment")));
    set_text(panel_.get(), "client_seed_txt", rt::to_text(a.get("clientSeed")));
    std::string every = rt::to_text(a.get("rotateEvery"));
    set_text(panel_.get(), "counter_txt",
             "Next round: counter " + rt::to_text(a.get("counter")) +
                 (every == "0" ? "" : "   (the seed is revealed and replaced by itself after " + every + " rounds)"));
    if (a.get("revealedSeed").is_string())
        note("Revealed: " + a.get("revealedSeed").as_string());
    std::string lines, details;
    std::size_t shown = 0;
    const rt::Value& rounds = a.get("rounds");
    if (rounds.is_list())
        for (const auto& r : rounds.as_list()) {
            if (!r.is_record() || shown++ >= kRoundsShown) continue;
            RoundCheck c = check_round(r.as_record());
            lines += c.game + "  " + short_id(c.round) + "  " + c.summary() + "\n";
            if (shown > 1) continue;
            // The newest round in full: what the check recomputed beside what the server recorded.
            set_text(panel_.get(), "verdict_txt", c.summary());
            for (const auto& l : c.lines)
                details += (l.agrees ? "" : "DIFFERS ") + l.what + ": " + short_value(l.recomputed) + " | server " +
                           short_value(l.recorded) + "\n";
        }
    set_text(panel_.get(), "rounds_txt", lines.empty() ? "No settled rounds yet." : lines);
    set_text(panel_.get(), "details_txt", details);
    // Kept for `orvanta verify`, which checks the same rounds from the command line.
    if (rounds.is_list())
        std::ofstream(kept_rounds_file(rt_.storage().root())) << rt::to_json(rounds).dump(1) << "\n";
}

void SeedsPanel::onSet(rt::Event&) {
    auto* f = field(panel_.get(), "client_seed_txt");
    note("");
    ask(kSetClientSeed, rt::Record{{"clientSeed", f ? f->text : std::string()}});
}

void SeedsPanel::onRotate(rt::Event&) {
    note("");
    ask(kRotate, {});
}

void SeedsPanel::onClose(rt::Event&) {
    // Not destroyed inside its own handler: the close runs once this tap is delivered.
    rt_.scheduler().delayedCall(0, [] { close(); });
    if (panel_) panel_->visible = false;
}

SeedsButton::SeedsButton(rt::Runtime& rt, double x, double y) : rt::Element("seeds_btn"), rt_(rt) {
    this->x = x;
    this->y = y;
    if (auto art = rt_.art().build("seeds_button")) addChild(art);
    addEventListener(rt::pointer::CLICK, this, &SeedsButton::onTap);
}

SeedsButton::~SeedsButton() {
    removeEventListener(rt::pointer::CLICK, this, &SeedsButton::onTap);
}

void SeedsButton::onTap(rt::Event&) {
    SeedsPanel::open(rt_);
}

}  // namespace fair
