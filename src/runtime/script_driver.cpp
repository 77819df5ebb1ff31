/*
 * Plays a script line by line against a running app. run takes lines from a cursor and hands each
 * to execute, which finds the element, acts on the input or checks a property, and gives back an
 * error text or nothing. A line that needs time to pass sets a wait, at which run returns; the
 * caller advances the runtime and calls run again, as runHeadless does in a loop. The cursor, the
 * held press and the await deadline live in the driver between those calls, so a driver plays its
 * script through once.
 */
#include "runtime/script_driver.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <iostream>
#include <sstream>
#include <thread>

#include "runtime/clip.hpp"
#include "runtime/keyboard.hpp"
#include "runtime/list_control.hpp"
#include "runtime/stage.hpp"
#include "runtime/text_field.hpp"

namespace rt {

namespace {
/// How long `await` waits in real time before it fails.
constexpr int kAwaitSeconds = 40;
// Numbers in a check may differ by this much, so an actual 10.004 passes for an expected 10.
constexpr double kTolerance = 0.01;

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    // Blank text must leave here, as there is no first or last character to cut between.
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

/// The keyboard's keys by script name ("home" is the device's; "start" is the keyboard's Home).
std::optional<KeyPress> typing_key(const std::string& k) {
    static const std::map<std::string, KeyPress> keys = {
        {"tab", KeyPress::Tab},   {"enter", KeyPress::Enter},  {"backspace", KeyPress::Backspace},
        {"left", KeyPress::Left}, {"right", KeyPress::Right}, {"start", KeyPress::Home},
        {"end", KeyPress::End}};
    auto it = keys.find(k);
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

// Gives the property as text for comparison with the script's words. nullopt means the element has
// no such property, which callers report as an error, unlike an empty text.
std::optional<std::string> property(Element& e, const std::string& prop) {
    if (prop == "visible") return std::string(e.visible ? "true" : "false");
    if (prop == "shown") return std::string(e.isShown() ? "true" : "false");
    if (prop == "x") return number_text(e.x);
    if (prop == "y") return number_text(e.y);
    if (prop == "alpha") return number_text(e.alpha);
    if (prop == "rotation") return number_text(e.rotation);
    if (prop == "scaleX") return number_text(e.scaleX);
    if (prop == "scaleY") return number_text(e.scaleY);
    if (prop == "name") return e.name;
    if (prop == "children") return std::to_string(e.numChildren());
    if (prop == "ontop") {
        // Whether a tap in its middle would reach it: nothing drawn over it takes the tap.
        Stage* stage = e.stage();
        if (!stage) return std::string("false");
        // Aims at the middle of the part that lies on the stage, as tap does, then climbs from
        // whatever was hit: a hit on a descendant counts as reaching the element.
        Element* hit = stage->hitTarget(e.getBounds().intersected({0, 0, stage->width(), stage->height()}).center());
        while (hit && hit != &e) hit = hit->parent();
        return std::string(hit ? "true" : "false");
    }
    if (prop == "text") {
        if (auto* t = dynamic_cast<TextField*>(&e)) return t->text;
        return std::nullopt;
    }
    if (prop == "frame") {
        if (auto* c = dynamic_cast<Clip*>(&e)) return std::to_string(c->currentFrame());
        return std::nullopt;
    }
    return std::nullopt;
}

// Exact text wins first; otherwise both sides must read as numbers, so "1" matches "1.0" but a
// word never matches a number.
bool same(const std::string& actual, const std::string& expected) {
    if (actual == expected) return true;
    double a = parse_number(actual), b = parse_number(expected);
    return !std::isnan(a) && !std::isnan(b) && std::fabs(a - b) <= kTolerance;
}
}  // namespace

ScriptDriver::ScriptDriver(std::vector<std::string> lines, std::string source_name)
    : lines_(std::move(lines)), source_(std::move(source_name)) {}

std::optional<ScriptDriver> ScriptDriver::fromFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read script " + file.string();
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return ScriptDriver(std::move(lines), file.string());
}

// Paths start at the stage's first child, and the "root." prefix is optional: "root.menu.ok" and
// "menu.ok" name the same element. Gives nullptr while the stage is empty.
Element* ScriptDriver::resolve(Runtime& rt, const std::string& path) {
    if (rt.stage().numChildren() == 0) return nullptr;
    Element* root = rt.stage().children().front().get();
    if (path == "root") return root;
    std::string rest = path;
    if (rest.rfind("root.", 0) == 0) rest = rest.substr(5);
    return root->findPath(rest);
}

ScriptDriver::Step ScriptDriver::run(Runtime& rt, const Screenshot& shot) {
    while (next_ < lines_.size()) {
        // Counted from 1 and taken before the cursor moves; blank and comment lines count too, so
        // the number in an error matches the script file.
        std::size_t number = next_ + 1;
        std::string line = trim(lines_[next_++]);
        if (line.empty() || line[0] == '#') continue;
        double wait = 0;
        repeatLine_ = false;
        if (auto err = execute(rt, line, shot, wait)) {
            Step s;
            s.kind = Step::Failed;
            s.error = source_ + ":" + std::to_string(number) + ": " + *err + "  (" + line + ")";
            return s;
        }
        // Asked before any wait is handed out: once the app wants to quit, the remaining lines are
        // dropped and the script counts as done, not failed.
        if (rt.quitRequested()) return {};
        // Puts the cursor back on the same line, so an await is checked afresh on the next call.
        if (repeatLine_) --next_;
        if (wait != 0) {
            Step s;
            s.kind = Step::Wait;
            s.waitMs = wait;
            s.realTime = repeatLine_;
            return s;
        }
    }
    return {};
}

int ScriptDriver::runHeadless(Runtime& rt, const Screenshot& shot) {
    for (;;) {
        Step s = run(rt, shot);
        if (s.kind == Step::Failed) {
            std::cerr << s.error << "\n";
            return 1;
        }
        if (s.kind == Step::Done) return 0;
        // An await depends on things outside this process, so real time has to pass as well: one
        // frame, then a 20 ms sleep. Other waits only move the virtual clock and cost no real
        // time.
        if (s.realTime) {
            rt.advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else if (s.waitMs < 0)
            rt.advanceFrames(1);
        else
            rt.advance(s.waitMs);
        if (rt.quitRequested()) return 0;
    }
}

// Runs one trimmed line. Gives an error text on failure and nullopt on success; wait stays 0
// unless the caller must let time pass, in milliseconds or negative for a single frame.
std::optional<std::string> ScriptDriver::execute(Runtime& rt, const std::string& line, const Screenshot& shot,
                                                 double& wait) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    auto need_element = [&](const std::string& path, Element*& out) -> std::optional<std::string> {
        if (path.empty()) return "missing element path";
        out = resolve(rt, path);
        if (!out) return "no element '" + path + "' on the screen";
        return std::nullopt;
    };
    // The middle of the element a path names, on screen; notes when a finger put there would
    // land on something else.
    auto aim = [&](const std::string& verb, Point& at, bool note = true) -> std::optional<std::string> {
        std::string path;
        in >> path;
        Element* e = nullptr;
        if (auto err = need_element(path, e)) return err;
        if (!e->isShown()) return "element '" + path + "' is not visible";
        // Cut to the stage first, so a half-hidden element is aimed at in the middle of its
        // visible part.
        Rect b = e->getBounds().intersected({0, 0, rt.stage().width(), rt.stage().height()});
        if (b.empty()) return "element '" + path + "' is off the screen";
        at = b.center();
        std::vector<std::string> extra;
        for (std::string w; in >> w;) extra.push_back(w);
        if (extra.size() == 1) {
            // "tap LIST N": the middle of the list's row N (0 the first shown).
            auto* list = dynamic_cast<ListControl*>(e);
            double n = parse_number(extra[0]);
            if (!list || std::isnan(n) || n < 0)
                return "'" + verb + " " + path + " " + extra[0] + "': a row number needs a list";
            // Turns the list's own row height into stage units: with rowHeight 20, height 100 and
            // a box 200 tall, a row is 40, and row 2 is aimed at 100 below the top.
            double rowH = b.h * list->rowHeight / list->height;
            at = {b.center().x, b.y + (n + 0.5) * rowH};
        } else if (extra.size() == 2) {
            // "tap PATH DX DY": that far into the element from its top-left corner (a card that
            // others cover shows only its top strip).
            double dx = parse_number(extra[0]), dy = parse_number(extra[1]);
            if (std::isnan(dx) || std::isnan(dy)) return "'" + verb + " " + path + "': an offset needs two numbers";
            // Measured from the uncut bounds, so the offset means the same spot on an element that
            // sticks out over the stage's left or top edge.
            at = {e->getBounds().x + dx, e->getBounds().y + dy};
        } else if (!extra.empty()) {
            return "'" + verb + " " + path + "': too many arguments";
        }
        // The aim counts as reached when the hit lies inside the element or is one of its
        // ancestors. A miss only prints a note; the action still goes ahead at that point, as a
        // real finger would.
        Element* hit = rt.stage().hitTarget(at);
        bool reached = false;
        for (Element* g = hit; g; g = g->parent())
            if (g == e) reached = true;
        for (Element* g = e; g && !reached; g = g->parent())
            if (g == hit) reached = true;
        if (!reached && note)
            std::cerr << "note: " << verb << " on '" << path << "' landed on '" << (hit ? hit->pathName() : "nothing")
                      << "'\n";
        return std::nullopt;
    };
    if (cmd == "tap" || cmd == "press") {
        Point at;
        // Decided before acting: the tap itself may take the element off the screen.
        if (auto err = aim(cmd, at)) return err;
        if (cmd == "tap") {
            rt.input().tap(at);
        } else {
            // Held down (steppers move while held, a thumb follows `move`) until `release`.
            pressedAt_ = at;
            // The pointer stays down across later lines, including waits, until a release line.
            rt.input().pointerDown(at);
        }
        return std::nullopt;
    }
    if (cmd == "move") {
        // "move X Y" to a stage point, or "move PATH [DX DY]" over an element the way `tap`
        // aims (a held card dragged there covers it, so nothing is noted).
        const auto start = in.tellg();
        std::string a, b;
        in >> a >> b;
        double x = parse_number(a), y = parse_number(b);
        Point at{x, y};
        // A first word that is no number must be a path. The reads above may have run off the end
        // of the line, so the stream state is cleared before going back for aim to read the words
        // again.
        if (std::isnan(x)) {
            in.clear();
            in.seekg(start);
            if (auto err = aim(cmd, at, false)) return err;
        } else if (std::isnan(y)) {
            return "move needs a stage point X Y, or an element";
        }
        rt.input().pointerMove(at);
        return std::nullopt;
    }
    if (cmd == "release") {
        if (!pressedAt_) return "release without a press";
        // Lets go where the pointer is now, not where the press began, so press, move, release
        // makes a drag.
        rt.input().pointerUp(rt.input().position());
        pressedAt_.reset();
        return std::nullopt;
    }
    if (cmd == "type") {
        std::string path;
        in >> path;
        std::string text;
        std::getline(in, text);
        // Only the one separating space is dropped; further leading spaces belong to the text.
        // With no text at all, the field is just emptied.
        if (!text.empty() && text[0] == ' ') text = text.substr(1);
        Element* e = nullptr;
        if (auto err = need_element(path, e)) return err;
        auto* field = dynamic_cast<TextField*>(e);
        if (!field || !field->editable) return "element '" + path + "' is not an input field";
        // Focus comes first, then the old text is deleted one backspace at a time, so the new text
        // replaces it instead of being added. The loop relies on each backspace shortening the
        // text.
        rt.input().setFocus(field);
        while (!field->text.empty()) field->backspace();
        field->typeText(text);
        return std::nullopt;
    }
    if (cmd == "key") {
        std::string k;
        in >> k;
        // The device keys are tried before the typing keys and go to the runtime itself; the
        // others go through press_key.
        if (k == "back")
            rt.keyDown(Key::Back);
        else if (k == "menu")
            rt.keyDown(Key::Menu);
        else if (k == "home")
            rt.keyDown(Key::Home);
        else if (auto typing = typing_key(k))
            press_key(rt, *typing);
        else
            return "unknown key '" + k + "' (back, menu, home, tab, enter, backspace, left, right, start, end)";
        return std::nullopt;
    }
    if (cmd == "wait") {
        std::string s;
        in >> s;
        double secs = parse_number(s);
        if (std::isnan(secs) || secs < 0) return "wait needs a number of seconds";
        wait = secs * 1000.0;
        // run takes 0 to mean that no wait was asked for, so "wait 0" is passed on as one frame;
        // "wait 1.5" becomes 1500.
        if (wait == 0) wait = -1;  // one frame
        return std::nullopt;
    }
    if (cmd == "expect") {
        std::string path, prop, expected;
        in >> path >> prop;
        // The rest of the line is the expected value, so it may hold spaces, and leaving it out
        // checks for an empty text.
        std::getline(in, expected);
        expected = trim(expected);
        Element* e = nullptr;
        if (auto err = need_element(path, e)) return err;
        auto actual = property(*e, prop);
        if (!actual) return "element '" + path + "' has no property '" + prop + "'";
        if (!same(*actual, expected))
            return "expected " + path + " " + prop + " to be '" + expected + "', but it is '" + *actual + "'";
        return std::nullopt;
    }
    if (cmd == "await") {
        // Like expect, but waits (frame by frame, in real time) until it holds: what another
        // copy of the game does reaches this one only through the servers.
        std::string path, prop, expected;
        in >> path >> prop;
        std::getline(in, expected);
        expected = trim(expected);
        // A missing element is no error here, as it may still appear; a property that an existing
        // element lacks fails at once, since waiting would not help.
        Element* e = resolve(rt, path);
        std::optional<std::string> actual = e ? property(*e, prop) : std::nullopt;
        if (e && !actual) return "element '" + path + "' has no property '" + prop + "'";
        if (actual && same(*actual, expected)) {
            awaitUntil_.reset();
            return std::nullopt;
        }
        auto now = std::chrono::steady_clock::now();
        // Set only on the first failed check and kept while the line repeats. Success and timeout
        // both clear it, so the next await gets its full time.
        if (!awaitUntil_) awaitUntil_ = now + std::chrono::seconds(kAwaitSeconds);
        if (now > *awaitUntil_) {
            awaitUntil_.reset();
            return "waited " + std::to_string(kAwaitSeconds) + " s for " + path + " " + prop + " to be '" + expected +
                   "', but it is '" + (actual ? *actual : std::string("missing")) + "'";
        }
        // Makes run step back to this line and mark the wait as real time; the wait of one frame
        // is what hands control to the caller between checks.
        repeatLine_ = true;
        wait = -1;
        return std::nullopt;
    }
    if (cmd == "shot") {
        std::string file;
        in >> file;
        if (file.empty()) return "shot needs a file name";
        int w = 0, h = 0;
        std::string rest;
        // With no size given, w and h stay 0, which the screenshot function takes as one pixel a
        // stage unit. The word just read is joined to the rest, so a width without a height is
        // refused.
        if (in >> rest) {
            // A size: the stage drawn for that many pixels, as a window of that size would.
            std::istringstream size(rest + " " + std::string(std::istreambuf_iterator<char>(in), {}));
            if (!(size >> w >> h) || w < 1 || h < 1 || w > 8192 || h > 8192)
                return "shot takes a file name and an optional size W H (1 to 8192 pixels)";
        }
        // The caller may pass an empty function, and calling that would throw.
        if (!shot) return "screenshots are not available here";
        return shot(file, w, h);
    }
    // Looked up after the built-in commands, so an added command cannot replace one of them. Its
    // argument arrives trimmed and may be empty.
    if (auto added = commands_.find(cmd); added != commands_.end()) {
        std::string argument;
        std::getline(in, argument);
        return added->second(trim(argument));
    }
    return "unknown command '" + cmd + "' (tap, press, move, release, type, key, wait, expect, await, shot)";
}

}  // namespace rt
