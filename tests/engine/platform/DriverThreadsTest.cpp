#include "engine/platform/DriverThreads.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

/// Threads named as a driver names its workers, each reporting the cores it may run on once
/// told to look.
class NamedThreads {
public:
    NamedThreads(const std::vector<std::string>& names) : _cores(names.size())
    {
        for (std::size_t i = 0; i < names.size(); ++i) {
            _threads.emplace_back([this, i, name = names[i]] {
                pthread_setname_np(pthread_self(), name.c_str());
                ++_named;
                while (!_look) {
                    std::this_thread::yield();
                }
                cpu_set_t set;
                CPU_ZERO(&set);
                sched_getaffinity(0, sizeof(set), &set);
                _cores[i] = CPU_COUNT(&set);
            });
        }
        while (_named < static_cast<int>(names.size())) {
            std::this_thread::yield();
        }
    }
    /// How many cores each thread may run on.
    std::vector<int> Cores()
    {
        _look = true;
        for (std::thread& thread : _threads) {
            thread.join();
        }
        _threads.clear();
        return _cores;
    }
    ~NamedThreads()
    {
        if (!_threads.empty()) {
            Cores();
        }
    }

private:
    std::vector<int> _cores;
    std::vector<std::thread> _threads;
    std::atomic<int> _named{0};
    std::atomic<bool> _look{false};
};

int AllowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    return CPU_COUNT(&set);
}

// Each numbered worker gets a core of its own; threads with other names (or the prefix without a
// number after it) keep every core the process has.
TEST(DriverThreadsTest, NumberedWorkersGetOneCoreEachAndOthersAreLeftAlone)
{
    const int cores = AllowedCores();
    if (cores < 2) {
        GTEST_SKIP() << "needs two cores to tell a pinned thread from a free one";
    }
    NamedThreads threads({"rastertest-0", "rastertest-1", "rastertest-x", "rastertest-", "other"});
    EXPECT_EQ(engine::PinDriverThreads("rastertest-"), 2);
    EXPECT_EQ(threads.Cores(), (std::vector<int>{1, 1, cores, cores, cores}));
}

// More workers than cores: they would share cores whatever is done, so none is pinned.
TEST(DriverThreadsTest, MoreWorkersThanCoresAreLeftToTheScheduler)
{
    const int cores = AllowedCores();
    std::vector<std::string> names;
    for (int i = 0; i <= cores; ++i) {
        names.push_back("crowdtest-" + std::to_string(i));
    }
    NamedThreads threads(names);
    EXPECT_EQ(engine::PinDriverThreads("crowdtest-"), 0);
    EXPECT_EQ(threads.Cores(), std::vector<int>(names.size(), cores));
    EXPECT_EQ(engine::PinDriverThreads("nosuchthread-"), 0);
}

} // namespace
