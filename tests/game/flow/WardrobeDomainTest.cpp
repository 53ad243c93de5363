#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/rx/Rx.h"
#include "game/flow/WardrobeDomain.h"
#include "tests/game/flow/StoreOnDisk.h"

namespace {

using Core::Domain::HaptickPower;
using Core::Domain::WardrobeDomain;
using Files = std::map<std::string, std::string>;

using WardrobeDomainTest = flowtest::StoreOnDisk;

// Each choice is written as its int value under the bare key and saved at once, even when it is
// the choice already held; the stream hears only changes.
TEST_F(WardrobeDomainTest, EveryChoiceIsSavedBareAndTheStreamHearsChanges)
{
    WardrobeDomain wardrobe;
    EXPECT_EQ(wardrobe.HaptickPower(), HaptickPower::Low);
    std::vector<HaptickPower> heard;
    engine::rx::Disposable subscription =
        wardrobe.ObservableSelectAnimal().Subscribe([&](const HaptickPower& power) { heard.push_back(power); });
    EXPECT_EQ(heard, std::vector<HaptickPower>{HaptickPower::Low}) << "the current value at once";

    struct Choice {
        HaptickPower power;
        const char* onDisk;
    };
    const std::vector<Choice> choices = {
        {HaptickPower::High, "2"}, {HaptickPower::Medium, "1"}, {HaptickPower::Low, "0"}, {HaptickPower::Low, "0"}};
    for (const Choice& choice : choices) {
        // Something else removed the stored value: storing the choice again brings it back.
        store->DeleteKey("SelectedAnimal");
        ASSERT_TRUE(store->Save());
        wardrobe.SelectedPower(choice.power);
        EXPECT_EQ(wardrobe.HaptickPower(), choice.power);
        EXPECT_EQ(OnDisk(), (Files{{"SelectedAnimal", choice.onDisk}}));
    }
    EXPECT_EQ(heard,
              (std::vector<HaptickPower>{HaptickPower::Low, HaptickPower::High, HaptickPower::Medium, HaptickPower::Low}));
    subscription.Dispose();
}

TEST_F(WardrobeDomainTest, ANewRunStartsAtLowWhateverWasStored)
{
    {
        WardrobeDomain wardrobe;
        wardrobe.SelectedPower(HaptickPower::High);
    }
    NewRun();
    ASSERT_EQ(store->GetInt("SelectedAnimal", -1), 2);
    WardrobeDomain wardrobe;
    EXPECT_EQ(wardrobe.HaptickPower(), HaptickPower::Low);
}

} // namespace
