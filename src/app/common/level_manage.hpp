#pragma once
// Experience: the lobby's level and coin texts, the experience-bar step, the level-up panel
// and its share, and the award report every game makes when it ends.

#include <functional>
#include <memory>

#include "common/FaceBook_share.hpp"
#include "runtime/event.hpp"

class level_manage {
public:
    level_manage();

    /// Refreshes the lobby's level and coin texts, computes the bar step into
    /// Globe.self.percentage, sets the lobby bar and refreshes the level-up panel.
    void init_hud();
    /// The bar step for `xp` of `req_xp`: rounded to the nearest percent (halves up), at least
    /// 3, at most kFullBarStep; 0 when the share is not a finite number (then 3).
    static int bar_step(int xp, int req_xp);
    /// One past the bar's last step (100): the full bar.
    static constexpr int kFullBarStep = 101;

    /// The award every game reports when it ends: adds `xp` at once, shows the level-up panel
    /// when the threshold is reached, and sends the report. `answered(true)` runs after a
    /// successful answer has been taken in (then the game refreshes its own gold text and bar);
    /// `answered(false)` after any other answer or a failed call, so the game can go on.
    void award(int xp, std::function<void(bool ok)> answered = {});

    /// The level-up panel's share button.
    void Facebook_Share(rt::Event& e);
    int pos = 0;

private:
    void onLevelUpOk(rt::Event& e);
    std::shared_ptr<FaceBook_share> share_;
};
