#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/input/ScriptedPointerSource.h"
#include "engine/rx/Rx.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GamePhaseDomain.h"
#include "game/core/PelorinGamePhase.h"
#include "game/core/PelorinInstaller.h"
#include "game/input/PelorinInputDomain.h"
#include "game/input/TapDomain.h"
#include "tests/support/TestSupport.h"

namespace inputtest {

using PEL::Definition::PelorinGamePhase;

inline engine::ReplayEvent Down(std::int64_t frame, float x, float y)
{
    return {frame, engine::ReplayEvent::Kind::PointerDown, false, {x, y}, {}};
}
inline engine::ReplayEvent Held(std::int64_t frame, float x, float y)
{
    return {frame, engine::ReplayEvent::Kind::PointerHeld, false, {x, y}, {}};
}
inline engine::ReplayEvent Up(std::int64_t frame, float x, float y)
{
    return {frame, engine::ReplayEvent::Kind::PointerUp, false, {x, y}, {}};
}

/// "start@3 100,200": a tap stream's value and the frame it came in.
inline std::string TapRecord(const char* stream, std::int64_t frame, const glm::vec3& p)
{
    std::ostringstream text;
    text << stream << "@" << frame << " " << p.x << "," << p.y;
    if (p.z != 0.0f) {
        text << "," << p.z;
    }
    return text.str();
}

/// The game scene's input wiring, headless: a scene "Game" given its container by the game scene's
/// own composition root (so the bag, the phase holder, the eager dispatcher and the tap streams
/// are bound as in the game, and a SceneDisposer is there); a scripted pointer; the taps recorded
/// by frame. Nothing here resolves the dispatcher before a test asks for it: it runs only if the
/// composition root makes it eagerly, as the game needs.
class InputTestScene : public ::testing::Test {
protected:
    InputTestScene()
    {
        engine::UiScreen::Reset();
        context.Scenes().Register("Game", [this](engine::Scene& scene) {
            // The scene keeps the owning handle; the test's pointer does not keep the contents.
            container = PEL::Installer::PelorinInstaller::InstallOn(scene)->Resolve<engine::Container>();
            if (buildUi) {
                buildUi(scene);
            }
        });
        context.Scenes().Register("Other", [](engine::Scene&) {});
    }
    ~InputTestScene() override
    {
        recording.Dispose();
        context.engine.SetPointerSource(nullptr);
        engine::UiScreen::Reset();
    }

    /// Loads the game scene, resolves its objects and records its taps.
    void LoadGame()
    {
        context.Scenes().LoadSceneNow("Game");
        ASSERT_TRUE(container);
        phase = container->Resolve<GPM::IGamePhaseController>();
        phaseReader = container->Resolve<GPM::IGamePhasePresenter>();
        bag = container->Resolve<engine::rx::CompositeDisposable>();
        auto tap = container->Resolve<PEL::Domain::ITap>();
        ASSERT_TRUE(phase && phaseReader && bag && tap);
        Record(*tap, "start", &PEL::Domain::ITap::ObservableStartTap);
        Record(*tap, "move", &PEL::Domain::ITap::ObservableMoveTap);
        Record(*tap, "finish", &PEL::Domain::ITap::ObservableFinishTap);
    }

    void Play(std::vector<engine::ReplayEvent> events)
    {
        pointer.emplace(std::move(events));
        context.engine.SetPointerSource(&*pointer);
    }

    /// The number of the frame the next Step runs.
    std::int64_t NextFrame() const { return context.GetClock().frameCount + 1; }

    /// Runs frames one by one up to and including `lastFrame`; before frame f runs, writes
    /// `phaseBefore[f]` if there is one (as a collision or a callback between frames would).
    void RunTo(std::int64_t lastFrame, const std::map<std::int64_t, PelorinGamePhase>& phaseBefore = {})
    {
        while (NextFrame() <= lastFrame) {
            if (auto write = phaseBefore.find(NextFrame()); write != phaseBefore.end()) {
                phase->SetPhase(write->second);
            }
            context.Step(1);
        }
    }

    /// The scene's input dispatcher (the one its container made when it was built).
    std::shared_ptr<PEL::Domain::PelorinInputDomain> Dispatcher() const
    {
        return container->Resolve<PEL::Domain::PelorinInputDomain>();
    }

    PelorinGamePhase CurrentPhase() const { return phaseReader->Phase<PelorinGamePhase>(); }

    test::SceneTestContext context;
    std::optional<engine::ScriptedPointerSource> pointer;
    /// Builds UI into the game scene when set before LoadGame.
    std::function<void(engine::Scene&)> buildUi;

    std::shared_ptr<engine::Container> container;
    std::shared_ptr<GPM::IGamePhaseController> phase;
    std::shared_ptr<GPM::IGamePhasePresenter> phaseReader;
    std::shared_ptr<engine::rx::CompositeDisposable> bag;
    std::vector<std::string> taps;
    engine::rx::CompositeDisposable recording;

private:
    void Record(const PEL::Domain::ITap& tap, const char* stream,
                engine::rx::Observable<glm::vec3> (PEL::Domain::ITap::*select)() const)
    {
        (tap.*select)()
            .Subscribe([this, stream](const glm::vec3& p) { taps.push_back(TapRecord(stream, context.GetClock().frameCount, p)); })
            .AddTo(recording);
    }
};

} // namespace inputtest
