// The consent answer under kills: a process killed at any moment around the player's press of
// Agree or Disagree leaves the consent unanswered, or answered with that answer; never marked
// answered without it (a lost refusal would opt the player in on every later launch, unasked).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/prefs/PreferenceStore.h"
#include "game/boot/PrivacyTrackingConsentPrefs.h"
#include "tests/engine/prefs/TempDataFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LocalEndpoint.h"

namespace {

namespace fs = std::filesystem;
using Prefs = QV::PTT::PrivacyTrackingConsentPrefs;

// Kills per answer.
constexpr int kKillsPerAnswer = 120;

// What a killed child left in the store file.
struct Stored {
    bool answered = false;
    int approval = -1; // -1: none stored
};

class ConsentKillTest : public ::testing::Test {
protected:
    test::ChildProcess Start(const char* button)
    {
        fs::remove_all(folder.Dir());
        return test::ChildProcess(
            {CONSENT_KILL_CHILD, folder.Dir().string(), endpoint.Domain(), endpoint.CaFile(), button});
    }

    // Starts a child, lets it press `button` and returns how long it took from the press until
    // it had stored the answer.
    std::chrono::microseconds TimeToStore(const char* button)
    {
        test::ChildProcess child = Start(button);
        EXPECT_EQ(child.ReadLine(), "ready");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(child.Send("\n"));
        EXPECT_EQ(child.ReadLine(), "stored");
        const auto took = std::chrono::steady_clock::now() - start;
        child.Kill();
        return std::chrono::duration_cast<std::chrono::microseconds>(took);
    }

    Stored Read()
    {
        engine::PreferenceStore store;
        EXPECT_EQ(store.Open(folder.Dir()), engine::PreferenceStore::OpenOutcome::Loaded);
        return {store.GetInt(Prefs::ConsentDialogShownPlayerPrefsKey, 0) == 1,
                store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1)};
    }

    test::TempDataFolder folder;
    test::LocalEndpoint endpoint{tools::RegionEndpoint::Answer{.message = "Agree?"}};
};

TEST_F(ConsentKillTest, AKillAroundTheAnswerNeverLeavesItAnsweredWithoutTheAnswer)
{
    ASSERT_TRUE(endpoint.started);
    const char* seedText = std::getenv("PELORIN_KILL_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("PELORIN_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    const struct {
        const char* button;
        int approval;
    } answers[] = {{"agree", 1}, {"disagree", 0}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.button);
        // Kills land at random from the press to the end of a window that starts at once and a
        // half the time storing took (the middle of three tries) and then follows the machine's
        // speed: it shrinks a little after each kill that came after the commit and grows after
        // each that came before, so that kills keep falling on both sides of it.
        std::chrono::microseconds tries[3];
        for (auto& took : tries) {
            took = TimeToStore(answer.button);
        }
        std::sort(std::begin(tries), std::end(tries));
        ASSERT_GT(tries[1].count(), 0);
        double window = tries[1].count() * 1.5;

        int unanswered = 0;
        int answered = 0;
        for (int round = 0; round < kKillsPerAnswer; ++round) {
            SCOPED_TRACE("kill " + std::to_string(round));
            test::ChildProcess child = Start(answer.button);
            ASSERT_EQ(child.ReadLine(), "ready");
            ASSERT_TRUE(child.Send("\n"));
            std::uniform_int_distribution<std::int64_t> delay(0, static_cast<std::int64_t>(window));
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ASSERT_TRUE(child.Kill());
            const bool reported = !child.RemainingLines().empty();

            const Stored stored = Read();
            if (stored.answered) {
                ASSERT_EQ(stored.approval, answer.approval) << "answered, but the answer was lost";
                ++answered;
                window *= 0.95;
            } else {
                ASSERT_FALSE(reported) << "the child said it stored the answer";
                ASSERT_EQ(stored.approval, -1) << "an answer without its mark: the next launch would ask again";
                ++unanswered;
                window *= 1.05;
            }
        }
        std::printf("%d kills around %s: %d before the answer was stored, %d after, none lost\n", kKillsPerAnswer,
                    answer.button, unanswered, answered);
        // The kills must really have fallen on both sides of the commit.
        EXPECT_GT(unanswered, kKillsPerAnswer / 10);
        EXPECT_GT(answered, kKillsPerAnswer / 10);
    }
}

} // namespace
