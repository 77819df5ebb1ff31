// CPU time an idle game window takes: the game runs in a window on a private virtual X server,
// signs a new player up, waits in the lobby, and we read its CPU time over a few wall seconds
// (CPU time is counted in 10-ms ticks, so one second alone reads only whole percents).
//
//     idle_bench ORVANTA_BINARY [SCRIPT_DIR]
// Needs Xvfb. Prints one line per screen: the share of one core used while nothing changes.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

/// Starts a program with further environment variables, in folder `cwd`, its output dropped.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd = {}) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

/// User plus system CPU time of a process, in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    auto close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// Starts Xvfb on a free display; gives its pid and the display name.
std::pair<pid_t, std::string> start_x() {
    int fds[2];
    if (pipe(fds) != 0) return {-1, {}};
    pid_t pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten",
                       "tcp"},
                      {});
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return {pid, number.empty() ? std::string() : ":" + number};
}

constexpr auto kMeasured = 5s;

/// Runs the game on `script` and measures kMeasured of wall time once it saved ready.png.
double idle_share(const std::string& game, const std::string& display, const fs::path& script, const fs::path& work) {
    fs::remove_all(work);
    fs::create_directories(work);
    fs::path ready = work / "ready.png";
    pid_t pid = spawn({game, "--data-dir", (work / "data").string(), "--settings", (work / "none.json").string(),
                       "--script", script.string()},
                      {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, work);
    auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(50ms);
    double share = -1;
    if (fs::exists(ready)) {
        std::this_thread::sleep_for(500ms);  // the shot's own work is over
        double before = cpu_seconds(pid);
        auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kMeasured);
        double after = cpu_seconds(pid);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        share = (after - before) / wall;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return share;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: idle_bench ORVANTA_BINARY [SCRIPT_DIR]\n";
        return 2;
    }
    fs::path scripts = fs::absolute(argc > 2 ? fs::path(argv[2]) : fs::path(BENCH_SCRIPT_DIR));
    auto [xpid, display] = start_x();
    if (display.empty()) {
        std::cerr << "cannot start Xvfb\n";
        return 1;
    }
    int rc = 0;
    for (const char* name : {"idle_sign_in", "idle_lobby"}) {
        fs::path work = fs::temp_directory_path() / ("orvanta-idle-bench-" + std::to_string(getpid())) / name;
        double share = idle_share(fs::absolute(argv[1]).string(), display, scripts / (std::string(name) + ".orv"), work);
        if (share < 0) {
            std::cout << name << ": the window did not get ready\n";
            rc = 1;
        } else {
            std::printf("%-14s idle window: %5.1f %% of a core over %lld wall seconds\n", name, share * 100,
                        static_cast<long long>(kMeasured.count()));
        }
        fs::remove_all(work.parent_path());
    }
    kill(xpid, SIGTERM);
    waitpid(xpid, nullptr, 0);
    return rc;
}
