#pragma once
// The leaderboard: asks the game server for the players and their coins, lists them in the
// stage's Leader_Board panel as a masked column of rows, and scrolls it with a thumb dragged
// along the track and with up and down buttons that scroll while held.

#include <memory>
#include <optional>

#include "runtime/clip.hpp"

namespace rt {
class Runtime;
}

/// Drives the root clip's Leader_Board panel; never shown itself.
class scroll : public rt::Element {
public:
    explicit scroll(rt::Clip& root);
    ~scroll() override;

    /// Requests the list; the board slides in when it arrives.
    void Init();

    // The geometry, computed each time the list is built (display units).
    double scrollHeight = 0, contentHeight = 0, scrollFaceHeight = 0, maskHeight = 0;
    double initPosition = 0, initContentPos = 0, finalContentPos = 0;
    double top = 0, bottom1 = 0, bottom = 0, moveVal = 0;
    /// List units per display frame while a button is held.
    double speed = 10;
    /// 0 idle, 1 scrolling up, 2 scrolling down.
    int scrollNum = 0;

private:
    void genClips(rt::Event& e);
    void Allignment();
    void initFunc();
    void Close_Board(rt::Event& e);
    void scroll_downFunc(rt::Event& e);
    void mouseMoveFun(rt::Event& e);
    void scroll_upFunc(rt::Event& e);
    void btnup_Down(rt::Event& e);
    void btndown_Down(rt::Event& e);
    void btnup_Up(rt::Event& e);
    void checkScrollFun(rt::Event& e);

    rt::Element* board() const;
    rt::Runtime* boardRuntime() const;
    rt::Element* part(const char* name) const;
    void removeRows();
    void endDrag();

    /// The root clip, if it is still there (the board may outlive it).
    rt::Clip* root() const { return static_cast<rt::Clip*>(root_.lock().get()); }

    std::weak_ptr<rt::Element> root_;
    /// The y contentMain has in the art, read at the first opening.
    std::optional<double> startY_;
};
