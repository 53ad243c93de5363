// The kill test's child: `prefs_kill_child DATA_DIR` opens the store, then forever writes the next
// counter value into three keys (an int, a float and a string), saves, and only then prints the
// value on stdout, one line per save. The parent kills it at a random moment and checks that the
// file holds one whole save no older than the last printed one.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/platform/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace {

// Exit codes the parent reports when the child ends by itself.
constexpr int kUsage = 2;
constexpr int kNotLoaded = 3;
constexpr int kSaveFailed = 4;
constexpr int kPipeFailed = 5;

bool WriteAll(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: prefs_kill_child DATA_DIR\n");
        return kUsage;
    }
    engine::PreferenceStore store;
    if (store.Open(argv[1]) != engine::PreferenceStore::OpenOutcome::Loaded) {
        return kNotLoaded;
    }
    // Go on from the last save, so the counter only grows across kills.
    std::int32_t counter = store.GetInt("kill.int", 0);
    for (;;) {
        ++counter;
        store.SetInt("kill.int", counter);
        store.SetFloat("kill.float", static_cast<float>(counter));
        store.SetString("kill.string", std::to_string(counter));
        const engine::PreferenceStore::SaveResult saved = store.Save();
        if (!saved) {
            std::fprintf(stderr, "prefs_kill_child: save failed: %s\n", saved.message.c_str());
            return kSaveFailed;
        }
        // One short write per line: a pipe never splits it.
        if (!WriteAll(std::to_string(counter) + "\n")) {
            return kPipeFailed;
        }
    }
}
