#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace test {

/// A helper program of a test, started with its stdin and stdout on pipes, for tests that kill
/// it at chosen moments (SIGKILL: no clean-up of any kind runs in it). Killed if still running
/// when this goes away.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv)
    {
        int out[2];
        int in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        const int rc = ::posix_spawn(&_pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        _out = out[0];
        _in = in[1];
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
            _pid = -1;
        }
    }
    ~ChildProcess()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        for (const int fd : {_out, _in}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return _pid > 0; }

    /// Kills the child and waits for it; false (with a failure) if it had ended by itself.
    bool Kill()
    {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            return true;
        }
        ADD_FAILURE() << "the child ended by itself with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }

    /// Writes `text` to the child's stdin; false if it cannot.
    bool Send(const std::string& text) { return ::write(_in, text.data(), text.size()) == static_cast<ssize_t>(text.size()); }

    /// Reads the child's next line (without its newline); nothing if the child ended first.
    std::optional<std::string> ReadLine()
    {
        std::string line;
        char c = 0;
        ssize_t n;
        while ((n = ::read(_out, &c, 1)) == 1 || (n < 0 && errno == EINTR)) {
            if (n != 1) {
                continue;
            }
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return std::nullopt;
    }

    /// After Kill(): every whole line the child printed that was not read yet.
    std::vector<std::string> RemainingLines()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(_out, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            }
        }
        std::vector<std::string> lines;
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
            lines.push_back(text.substr(from, end - from));
        }
        return lines;
    }

private:
    pid_t _pid = -1;
    int _out = -1;
    int _in = -1;
};

} // namespace test
