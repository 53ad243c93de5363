#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace test {

/// A program a test starts as a player would, with its own environment, and waits for; what it
/// prints (stdout and stderr together) goes to a file.
class ChildProgram {
public:
    /// Environment changes: a value sets the variable, no value removes it.
    using Environment = std::map<std::string, std::optional<std::string>>;

    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ChildProgram(ChildProgram&& other) noexcept
        : _pid(std::exchange(other._pid, -1)), _output(std::move(other._output))
    {
    }
    ~ChildProgram()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            Wait();
        }
    }

    /// Starts `program` with `arguments`; false (and `error` says why) when it cannot start.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, const Environment& changes,
               const std::filesystem::path& output, std::string& error)
    {
        _output = output;
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::size_t equals = text.find('=');
            if (equals != std::string::npos) {
                variables[text.substr(0, equals)] = text.substr(equals + 1);
            }
        }
        for (const auto& [name, value] : changes) {
            if (value) {
                variables[name] = *value;
            } else {
                variables.erase(name);
            }
        }
        std::vector<std::string> envText;
        for (const auto& [name, value] : variables) {
            envText.push_back(name + "=" + value);
        }
        std::vector<char*> envp;
        for (std::string& text : envText) {
            envp.push_back(text.data());
        }
        envp.push_back(nullptr);
        std::vector<std::string> argText{program};
        argText.insert(argText.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : argText) {
            argv.push_back(text.data());
        }
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int rc = ::posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            _pid = -1;
            error = "cannot start " + program + ": " + std::strerror(rc);
            return false;
        }
        return true;
    }

    /// Waits for the end: the exit status, or 128 + the signal that ended it.
    int Wait()
    {
        if (_pid <= 0) {
            return -1;
        }
        int status = 0;
        while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
        }
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    /// What it printed so far.
    std::string Output() const
    {
        std::ifstream in(_output, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    pid_t _pid = -1;
    std::filesystem::path _output;
};

} // namespace test
