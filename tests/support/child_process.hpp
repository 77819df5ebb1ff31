#pragma once
// A program run by a test as an operator would run it: its own process, its stdout read line by
// line (servers say where they listen there), its stderr kept in a file to read afterwards.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class ChildProcess {
public:
    /// Starts `args[0]` with `args`; stderr goes to `stderr_file`.
    ChildProcess(std::vector<std::string> args, std::filesystem::path stderr_file) : stderr_(std::move(stderr_file)) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            int err = ::open(stderr_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) dup2(err, STDERR_FILENO);
            close(out[0]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~ChildProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (out_ >= 0) close(out_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    /// The next stdout line, or nullopt at its end.
    std::optional<std::string> line() {
        std::string l;
        char c;
        for (;;) {
            ssize_t n = read(out_, &c, 1);
            if (n != 1) return l.empty() ? std::nullopt : std::optional<std::string>(l);
            if (c == '\n') return l;
            l += c;
        }
    }
    /// The port in the first stdout line holding `marker` "http://host:PORT", or 0.
    int portAfter(const std::string& marker) {
        while (auto l = line()) {
            auto at = l->find(marker);
            if (at == std::string::npos) continue;
            auto colon = l->find(':', l->find("//", at) + 2);
            return std::atoi(l->c_str() + colon + 1);
        }
        return 0;
    }
    void signal(int sig) { ::kill(pid_, sig); }
    /// Waits for the exit; gives the exit code (128 + signal when killed).
    int wait() {
        if (exited_) return code_;
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return code_;
    }
    std::string stderrText() const {
        std::ifstream in(stderr_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path stderr_;
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    int code_ = 0;
};

/// Runs `args` to its end; gives its exit code and stderr.
inline std::pair<int, std::string> run_to_end(std::vector<std::string> args, const std::filesystem::path& stderr_file) {
    ChildProcess p(std::move(args), stderr_file);
    while (p.line()) {
    }
    int code = p.wait();
    return {code, p.stderrText()};
}
