#pragma once
// Line scripts that drive the app the way a player would: tap, type, keys, waits, checks and
// screenshots. Used by the end-to-end tests and by `orvanta --script FILE`.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime.hpp"

namespace rt {

class ScriptDriver {
public:
    /// Saves what the stage shows as a PNG of `w` x `h` pixels (0 x 0: one pixel a stage unit).
    using Screenshot = std::function<std::optional<std::string>(const std::filesystem::path&, int w, int h)>;

    struct Step {
        enum Kind { Wait, Done, Failed } kind = Done;
        double waitMs = 0;  ///< negative: one frame
        std::string error;
    };

    /// A command the program adds to the script language (the rest of the line is its
    /// argument); gives an error text when it fails.
    using Command = std::function<std::optional<std::string>(const std::string& argument)>;

    ScriptDriver(std::vector<std::string> lines, std::string source_name);
    /// Adds the command `verb` (such as the app's "server down|up").
    void addCommand(const std::string& verb, Command command) { commands_[verb] = std::move(command); }
    /// Reads a script file; gives nullopt (and an error text) when it cannot be read.
    static std::optional<ScriptDriver> fromFile(const std::filesystem::path& file, std::string& error);

    /// Runs commands until one asks to wait, the script ends, or a command fails.
    Step run(Runtime& rt, const Screenshot& shot);

    /// Runs the whole script on a headless runtime (waits advance virtual time).
    /// Gives 0 on success; on failure prints the message to stderr and gives 1.
    int runHeadless(Runtime& rt, const Screenshot& shot);

    /// The element a script path names: "root" is the root clip; other names are looked up
    /// among the descendants of the element before them (breadth-first, topmost first).
    static Element* resolve(Runtime& rt, const std::string& path);

private:
    std::optional<std::string> execute(Runtime& rt, const std::string& line, const Screenshot& shot, double& wait);

    std::vector<std::string> lines_;
    std::string source_;
    std::size_t next_ = 0;
    std::optional<Point> pressedAt_;  // where `press` holds the finger down
    std::map<std::string, Command> commands_;
};

}  // namespace rt
