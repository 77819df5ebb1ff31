#include "mobile_control.hpp"

#include "runtime/log.hpp"

namespace {
constexpr double kShownY = -100;
constexpr double kHiddenY = -750;
constexpr double kSlideSeconds = 2;
}  // namespace

std::shared_ptr<mobile_control> mobile_control::create(rt::Clip& display) {
    std::shared_ptr<mobile_control> mc(new mobile_control(display));
    if (auto* confirm = display.getChildByName("confirm_mc")) {
        confirm->visible = false;
        if (auto* y = confirm->findDescendant("yes_mc")) mc->yes_ = y->weak_from_this();
        if (auto* n = confirm->findDescendant("No_mc")) mc->no_ = n->weak_from_this();
    }
    if (rt::Runtime* rt = display.runtime()) {
        // Devices without these simply go without them.
        if (!rt->keepAwake(true)) rt::log::debug("keep-awake not supported");
        rt->application().addWeakEventListener(rt::KEY_DOWN, mc, &mobile_control::onKeyDown);
    }
    return mc;
}

mobile_control::~mobile_control() {
    arm(false);
}

void mobile_control::onKeyDown(rt::KeyEvent& e) {
    switch (e.key) {
        case rt::Key::Back:
            e.preventDefault();
            showConfirmation();
            break;
        case rt::Key::Menu:
        case rt::Key::Home:
            if (rt::Runtime* rt = display_.runtime()) rt->quit();
            break;
        default:
            break;
    }
}

void mobile_control::showConfirmation() {
    rt::Element* confirm = display_.getChildByName("confirm_mc");
    rt::Runtime* rt = display_.runtime();
    if (!confirm || !rt) return;
    confirm->visible = true;
    rt->tweens().slide(*confirm, 0, kShownY, kSlideSeconds, rt::ease::elasticOut);
    arm(true);
}

void mobile_control::arm(bool on) {
    for (auto& weak : {yes_, no_}) {
        auto button = weak.lock();
        if (!button) continue;
        if (on)
            button->addEventListener(rt::pointer::CLICK, this, &mobile_control::onConfirmTap);
        else
            button->removeEventListener(rt::pointer::CLICK, this, &mobile_control::onConfirmTap);
    }
}

void mobile_control::onConfirmTap(rt::Event& e) {
    arm(false);
    const std::string name = e.currentTarget ? e.currentTarget->name : std::string();
    rt::Runtime* rt = display_.runtime();
    if (!rt) return;
    if (name == "yes_mc") {
        rt->quit();
    } else if (name == "No_mc") {
        if (rt::Element* confirm = display_.getChildByName("confirm_mc")) {
            confirm->visible = false;
            rt->tweens().slide(*confirm, 0, kHiddenY, kSlideSeconds, rt::ease::elasticOut);
        }
    }
}
