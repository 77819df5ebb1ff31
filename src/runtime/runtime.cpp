#include "runtime/runtime.hpp"

#include "runtime/clip.hpp"
#include "runtime/log.hpp"

namespace rt {

Runtime::Runtime(RuntimeConfig config)
    : config_(std::move(config)),
      tweens_(scheduler_),
      stage_(std::make_shared<Stage>(this, config_.width, config_.height)),
      input_(*stage_),
      sound_(art_),
      storage_(config_.dataDir.empty() ? Storage::defaultRoot() : config_.dataDir),
      random_(std::make_unique<SeededRandom>(config_.seed)) {
    if (config_.fps <= 0) config_.fps = 30;
}

Runtime::~Runtime() {
    // Break the tree first so that held controllers go before the services they use.
    while (stage_->numChildren()) stage_->removeChild(stage_->children().back().get());
}

void Runtime::keyDown(Key k) {
    ++activity_;
    KeyEvent e(k);
    application_.dispatchEvent(e);
    if (k == Key::Back && !e.default_prevented) quit();
}

void Runtime::choose(DesktopChoice c) {
    ++activity_;
    remember(make_desktop_choice(settings_, sound_, c));
    if (choiceHook_) choiceHook_(c);
    DesktopChoiceEvent e(c);
    application_.dispatchEvent(e);
}

void Runtime::remember(const std::vector<std::string>& keys) {
    if (choicesFile_.empty()) return;
    if (auto err = settings_.remember(choicesFile_, keys)) log::info("choice not remembered: " + *err);
}

bool Runtime::keepAwake(bool on) {
    if (!keepAwake_) return false;
    bool ok = keepAwake_(on);
    if (ok) keptAwake_ = on;
    return ok;
}

void Runtime::advance(double ms) {
    advanceTo(scheduler_.nowUs() + ms_to_us(ms));
}

void Runtime::advanceFrames(int n) {
    advanceTo(std::max(scheduler_.nowUs(), frameTimeUs(frames_ + n)));
}

void Runtime::advanceTo(std::int64_t target) {
    for (;;) {
        std::int64_t next_frame = frameTimeUs(frames_ + 1);
        std::int64_t next_due = scheduler_.nextDueUs();
        if (next_due <= next_frame && next_due <= target) {
            if (scheduler_.fireNext(target)) ++activity_;
            continue;
        }
        if (next_frame > target) break;
        scheduler_.setNow(next_frame);
        runFrame();
    }
    scheduler_.setNow(target);
}

namespace {
void collectPlaying(Element& e, std::vector<std::shared_ptr<Clip>>& out) {
    if (auto* c = dynamic_cast<Clip*>(&e); c && c->isPlaying())
        out.push_back(std::static_pointer_cast<Clip>(c->shared_from_this()));
    for (const auto& child : e.children()) collectPlaying(*child, out);
}
}  // namespace

void Runtime::addPump(const void* owner, std::function<void(bool)> pump) {
    removePump(owner);
    pumps_.emplace_back(owner, std::move(pump));
}

void Runtime::removePump(const void* owner) {
    std::erase_if(pumps_, [owner](const auto& p) { return p.first == owner; });
}

void Runtime::runFrame() {
    ++frames_;
    // An answer can only come for a transfer in flight or through a pump.
    if (http_.inFlight() > 0 || !pumps_.empty()) ++activity_;
    http_.pump(config_.settleNetworkEachFrame);
    auto pumps = pumps_;  // a pump may add or remove pumps
    for (auto& [owner, pump] : pumps) pump(config_.settleNetworkEachFrame);
    if (searchedAt_ != activity_ || clipsPlayed_) {
        std::vector<std::shared_ptr<Clip>> playing;
        collectPlaying(*stage_, playing);
        clipsPlayed_ = !playing.empty();
        searchedAt_ = activity_;
        for (auto& c : playing) c->advancePlayhead();
    }
    const bool moving = tweens_.count() > 0 || stage_->hasEventListener(ENTER_FRAME);
    tweens_.update();
    Event enter(ENTER_FRAME);
    stage_->dispatchEvent(enter);
    if (moving || clipsPlayed_) ++activity_;
    idleAt_ = activity_;
}

bool Runtime::framesIdle() const {
    return idleAt_ == activity_ && !clipsPlayed_ && tweens_.count() == 0 && http_.inFlight() == 0 && pumps_.empty() &&
           !stage_->hasEventListener(ENTER_FRAME);
}

}  // namespace rt
