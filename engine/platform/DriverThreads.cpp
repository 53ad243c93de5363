/*
 * Collects the cores the process may run on, then finds the matching threads by name in
 * /proc/self/task, orders them by number and narrows each to a single core. Both refusals come
 * before the first affinity call, so a return from them leaves every thread's affinity as it was.
 * Outside native Linux the function does nothing and returns 0.
 */
#include "engine/platform/DriverThreads.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>
#endif

namespace engine {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

int PinDriverThreads(const std::string& prefix)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        return 0;
    }
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cores.push_back(cpu);
        }
    }
    // (thread number, thread id) of every thread named prefix + digits.
    std::vector<std::pair<int, pid_t>> threads;
    std::error_code error;
    // With the error code passed in, a task folder that cannot be opened gives an empty loop, and
    // so a result of 0, instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream file(entry.path() / "comm");
        std::string name;
        // A name equal to the prefix is dropped here, since the digit test below would accept an
        // empty number.
        if (!std::getline(file, name) || name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string number = name.substr(prefix.size());
        if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        threads.emplace_back(std::atoi(number.c_str()), static_cast<pid_t>(std::atol(entry.path().filename().c_str())));
    }
    if (threads.empty() || threads.size() > cores.size()) {
        return 0;
    }
    // Sorts by number, not by text, so 10 comes after 2. The position then picks the core: threads
    // 0 and 2 on allowed cores 4 and 6 get 4 and 6.
    std::sort(threads.begin(), threads.end());
    int pinned = 0;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cores[i], &one);
        // A thread that has ended since the listing makes this call fail; it is left out of the
        // count and the others are still pinned.
        if (sched_setaffinity(threads[i].second, sizeof(one), &one) == 0) {
            ++pinned;
        }
    }
    return pinned;
}

#else

int PinDriverThreads(const std::string&) { return 0; }

#endif

} // namespace engine
