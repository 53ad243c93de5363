/*
 * Plays the game stage after stage with scripted strokes and clicks, and fails the run when live
 * objects, queue lengths or the heap differ from what they were after a warm-up. AfterFrame drives
 * it once a frame: a StageManager with a new id begins a loop, the scene's first frame is sampled
 * and checked, and then the loop's steps run until the last one has made the game load the next
 * scene. Clicks are queued for the next frame and their outcome comes back through Clicked, which
 * the waiting step reads on the following AfterFrame. Start must run first, since it reads the
 * strokes and sizes the baselines. The first failure ends the run, and Report sums up the samples
 * gathered so far.
 */
#include "tools/soak/SoakDriver.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/di/Container.h"
#include "engine/input/ScriptedPointerSource.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/HeapInUse.h"
#include "engine/platform/Log.h"
#include "engine/rx/LiveSubscriptionCount.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Selectable.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/core/StageManager.h"
#include "game/debug/DebugControls.h"
#include "game/drawing/DrawerOverrides.h"


namespace soak {
namespace {

using PEL::Definition::PelorinGamePhase;

// The controls the soak presses, as a player finds them on the screen.
constexpr const char* kNextButton = "Overlays/Clear/NextButton";
constexpr const char* kRetryButton = "Overlays/Failed/RetryButton";
// Clicked ahead of the other debug controls in each loop that uses them; Ready then holds back the
// next click until its button is active and interactable.
constexpr const char* kDebugToggle = "DebugCanvas/DebugControls/DebugToggle";
constexpr const char* kDebugNext = "DebugCanvas/DebugControls/DebugButtons/NextStage";
constexpr const char* kDebugPrevious = "DebugCanvas/DebugControls/DebugButtons/PreStage";
constexpr const char* kDebugOpen = "DebugCanvas/DebugControls/DebugButtons/OpenWindow";
constexpr const char* kWindowOk = "DebugCanvas/DebugControls/DebugWindowParent/DebugWindow/Panel/OkButton";
constexpr const char* kWindowClose = "DebugCanvas/DebugControls/DebugWindowParent/DebugWindow/Panel/CloseButton";
constexpr const char* kWindowDataClear =
    "DebugCanvas/DebugControls/DebugWindowParent/DebugWindow/Panel/DataClearButton";

/// Every how many debug reloads one clears all data instead of pressing OK.
constexpr int kDataClearEvery = 5;
/// Frames of play before the mid-play "Next": the character has landed on the stroke by then.
constexpr std::int64_t kMidPlayFrames = 90;
/// Frames after the loss before the mid-loss reload: the failed screen is still 2.5 s away.
constexpr std::int64_t kMidLossFrames = 30;

std::string Mb(std::size_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// Both sizes become doubles before the subtraction, because a shrinking heap would wrap around in
// size_t: from 2048 to 1024 bytes gives "-1.0 KB".
std::string SignedKb(std::size_t from, std::size_t to)
{
    char text[32];
    const double kb = (static_cast<double>(to) - static_cast<double>(from)) / 1024.0;
    std::snprintf(text, sizeof text, "%+.1f KB", kb);
    return text;
}

} // namespace

// Collects the figures that CheckSample compares. It changes nothing in the game, so it can be
// taken at any frame, but samples are comparable only when taken at the same point of a loop.
Sample SoakDriver::TakeSample(app::RunContext& run) const
{
    Sample sample;
    sample.gameObjects = engine::GameObject::LiveCount();
    sample.components = engine::Component::LiveCount();
    sample.subscriptions = engine::rx::LiveSubscriptionCount();
    sample.heap = engine::HeapInUse();
    engine::Engine& e = run.engine;
    // Gives null when the engine runs without physics or with another implementation; the three
    // physics counts are then 0 in each sample and compare as equal.
    const auto* physics = dynamic_cast<const engine::PhysicsWorld*>(e.Physics());
    // The order has to match kQueueNames: CheckSample and Report pair the count and the name by
    // index.
    sample.queues = {e.Timers().Count(),
                     e.Tweens().ActiveCount(),
                     e.Tasks().PendingCount(),
                     e.Scenes().Routines().Count(),
                     e.EveryFrame().Count(),
                     e.Scenes().SceneLoaded().Count(),
                     e.Scenes().ActiveSceneChanged().Count(),
                     e.PauseChanged().Count(),
                     physics ? physics->BodyCount() : 0,
                     physics ? physics->ColliderCount() : 0,
                     physics ? physics->JointCount() : 0};
    return sample;
}

// The texts go into the failure messages and the report, where they tell which way of leaving a
// stage came before a leak.
const char* LoopKindName(LoopKind kind)
{
    switch (kind) {
    case LoopKind::Clear: return "clear, Next";
    case LoopKind::Lose: return "lose, Retry";
    case LoopKind::DebugNext: return "debug Next";
    case LoopKind::ClearRibbon: return "clear as a flat ribbon";
    case LoopKind::DebugPrevious: return "debug Prev";
    case LoopKind::LoseSquare: return "lose as a square tube, Retry";
    case LoopKind::DebugReload: return "debug window OK / Clear all data";
    case LoopKind::NextMidPlay: return "debug Next mid-play";
    case LoopKind::ReloadMidLoss: return "flat ribbon lost, debug OK mid-loss";
    case LoopKind::WindowThenClear: return "debug window Close, clear as a round tube";
    }
    return "?";
}

SoakDriver::SoakDriver(Settings settings) : _settings(settings)
{
    // Keeps at least one stage after the warm-up to compare with it: 100 stages with a warm-up of
    // 100 become a warm-up of 99. With no stages the upper bound is 0 and not -1, as clamp needs
    // bounds in order.
    _settings.warmup = std::clamp(_settings.warmup, 0, std::max(0, _settings.stages - 1));
    // Reserved now, so that the figures' own storage does not show as growth.
    _samples.reserve(static_cast<std::size_t>(_settings.stages) + 1);
    // The longest loop has six steps, Fail stops at 16 entries and the log sink at five texts, so
    // none of these three vectors reallocates during the run.
    _steps.reserve(8);
    _failures.reserve(16);
    _firstErrors.reserve(8);
    // The sink captures `this`, so it must be removed before the driver goes; the destructor does
    // that. Errors are all counted, but only the first five texts are kept. Logged errors do not
    // fail the run by themselves.
    _logSink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Warning) {
            ++_warnings;
        } else if (level == engine::LogLevel::Error) {
            ++_errors;
            if (_firstErrors.size() < 5) {
                _firstErrors.emplace_back(text);
            }
        }
    });
}

SoakDriver::~SoakDriver() { engine::Log::RemoveSink(_logSink); }

// Reads the strokes and makes the tables that are sized by the number of stages. Problems are
// recorded with Fail, and the first AfterFrame then returns false before it plays anything.
void SoakDriver::Start(app::RunContext& run)
{
    (void)run;
    // The shipped replays' strokes, read once: [stage - 1][0 clear, 1 lose].
    const std::filesystem::path folder = std::filesystem::path(PELORIN_CONTENT_DIR) / "replays";
    // Tries 01-clear.json and 01-lose.json, then 02 and so on. The first number that lacks either
    // file ends the search, so a gap in the numbering hides the stages behind it.
    for (int stage = 1;; ++stage) {
        std::vector<std::vector<engine::ReplayEvent>> pair;
        for (const char* which : {"clear", "lose"}) {
            char name[32];
            std::snprintf(name, sizeof name, "%02d-%s.json", stage, which);
            const std::filesystem::path path = folder / name;
            if (!std::filesystem::exists(path)) {
                break;
            }
            engine::ReplayScript::ParseResult parsed = engine::ReplayScript::Load(path.string());
            // A missing file is the normal end of the list, but one that exists and cannot be read
            // is a failure.
            if (!parsed.error.empty()) {
                Fail(parsed.error);
                return;
            }
            pair.push_back(std::move(parsed.script.events));
        }
        // The break above leaves only the inner loop. Here a stage with no files or with just one
        // is dropped, which keeps the rule that each entry of _strokes holds both strokes.
        if (pair.size() != 2) {
            break;
        }
        _strokes.push_back(std::move(pair));
    }
    if (_strokes.empty()) {
        Fail("no stage replays in " + folder.string());
    }
    // One slot for each pair of stage and loop kind, empty until CheckSample first meets that pair
    // after the warm-up.
    _queueBaselines.assign(_strokes.size() * kLoopKinds, std::nullopt);
    _stageLoops.assign(_strokes.size(), 0);
    if (!Hacking::DebugControlsBuilt()) {
        Fail("this build has no debug controls (PELORIN_DEBUG_CONTROLS=OFF): the soak steps stages with them");
    }
    // Index 0 is the first loop. From then on BeginLoop sets the overrides one loop ahead.
    SetOverridesFor(0);
}

// Returns true while the run should go on, and false once it is complete or has failed. The order
// inside matters: the outcome of a click, then a new scene, then the frame limit, then the sample,
// and last the steps.
bool SoakDriver::AfterFrame(app::RunContext& run)
{
    if (_done || !_failures.empty()) {
        return false;
    }
    ++_frames;
    const std::int64_t frame = run.engine.GetClock().frameCount;
    engine::SceneManager& scenes = run.engine.Scenes();

    // A click played this frame ends its step first: the loop's last click reloads the scene at
    // the end of the very frame it was played in.
    if (_clickOutcome && _step < _steps.size()) {
        if (RunStep(run, _steps[_step], frame)) {
            ++_step;
            _stepStart = frame;
        }
        // Must be up to date before the scene check below: when the click that just ended was the
        // last step, the new scene is expected and not an early reload.
        _reloadRequested = _step >= _steps.size();
    }

    // A new game scene: the last loop is over and the next one begins.
    PEL::Presenter::StageManager* stageLoop = scenes.FindFirst<PEL::Presenter::StageManager>();
    // Compares ids and not stage numbers, as Retry and the debug reload can bring the same stage
    // back in a new scene.
    if (stageLoop && stageLoop->Id() != _stageLoop) {
        // An index of 0 means that no scene has been seen yet, so the first one is not taken for a
        // reload.
        if (_stageLoop.index != 0 && !_reloadRequested) {
            Fail("loop " + std::to_string(_loop) + " (" + LoopKindName(KindOf(_loop - 1)) +
                 "): the game scene reloaded before the loop's last step");
            return false;
        }
        _stageLoop = stageLoop->Id();
        BeginLoop(run, frame);
        // The new scene's first frame is still to come, so its sample and steps wait for the next
        // call.
        return true;
    }
    // The limit covers the whole loop and not one step, and it goes on counting after the last
    // click. It stands before the test for a missing StageManager, so that a scene that does not
    // come up ends the run too.
    if (frame - _sceneStart > _settings.loopFrameLimit) {
        const std::optional<PelorinGamePhase> phase = Phase(run);
        Fail("loop " + std::to_string(_loop) + " (" + LoopKindName(KindOf(_loop - 1)) + ") stuck for " +
             std::to_string(_settings.loopFrameLimit) + " frames at step " + std::to_string(_step) + ", phase " +
             (phase ? PEL::Definition::PhaseName(*phase) : std::string("none")));
        return false;
    }
    // Between two scenes there is nothing to sample or to click.
    if (!stageLoop) {
        return true;
    }

    // The same point of every loop: the new scene's first frame has run.
    if (!_sampled && frame >= _sceneStart) {
        _sampled = true;
        const Sample sample = TakeSample(run);
        _samples.push_back(sample);
        CheckSample(sample, stageLoop->StageNo());
        // The last sample is taken at the start of loop stages + 1, which is not played, so the
        // test of _loop keeps it out of the counts for each stage.
        if (const int stage = stageLoop->StageNo(); stage >= 1 && stage <= static_cast<int>(_stageLoops.size()) &&
                                                   _loop <= _settings.stages) {
            ++_stageLoops[static_cast<std::size_t>(stage - 1)];
        }
        // _loop is already the loop now starting, so _loop - 1 have been played: with
        // progressEvery 100 the first line comes at the start of loop 101.
        if (_settings.progressEvery > 0 && _loop > 1 && (_loop - 1) % _settings.progressEvery == 0) {
            std::printf("soak: %5d stages, %9lld frames: %zu game objects, %zu components, %zu subscriptions, heap %.1f KB\n",
                        _loop - 1, static_cast<long long>(_frames), sample.gameObjects, sample.components,
                        sample.subscriptions, static_cast<double>(sample.heap) / 1024.0);
            std::fflush(stdout);
        }
        // That extra scene exists only to measure the state after the last loop. CheckSample has
        // already judged it, so a failure found there is on record before the run ends.
        if (_loop > _settings.stages) {
            _done = true;
            return false;
        }
    }
    // All steps are done; what remains is to wait for the next scene.
    if (_reloadRequested) {
        return true;
    }
    // Several steps may end in one frame: a phase that has been reached lets the click after it be
    // queued at once. _stepStart moves with each of them, because WaitFrames counts from it.
    while (_step < _steps.size() && RunStep(run, _steps[_step], frame)) {
        ++_step;
        _stepStart = frame;
    }
    _reloadRequested = _step >= _steps.size();
    // CheckSample or a step may have failed in this very call.
    return _failures.empty();
}

// Reports how a queued click went. Only the click that RunStep is waiting for is taken; the
// outcome stays in _clickOutcome until the next AfterFrame reads it.
void SoakDriver::Clicked(const std::string& path, bool clicked)
{
    if (path == _clickPath) {
        _clickOutcome = clicked;
    }
}

// Resets the state of the loop and writes its list of steps. Each list ends with the click that
// makes the game load the next scene, since that is how AfterFrame learns that the loop is over.
void SoakDriver::BeginLoop(app::RunContext& run, std::int64_t frame)
{
    (void)run;
    // Counts from 1, while KindOf takes an index from 0: this loop is _loop - 1, and _loop itself
    // names the one after it.
    ++_loop;
    _sampled = false;
    _reloadRequested = false;
    _sceneStart = frame + 1;  // the scene's first frame; replay frames count from it
    _stepStart = _sceneStart;
    _step = 0;
    // A path or outcome left from the old scene would otherwise be taken for the answer to this
    // loop's first click.
    _clickPath.clear();
    _clickOutcome.reset();
    // This loop's drawer took its overrides when the scene was built; the next scene's come now.
    SetOverridesFor(_loop);

    using P = PelorinGamePhase;
    // Both endings are accepted whichever stroke is drawn, so a stage that ends the other way does
    // not hang the loop; ClickResult then presses the button that fits.
    const std::vector<P> results{P::ShowResult, P::ShowResultGameOver};
    _steps.clear();
    // `what` is a stroke's name or a control's path. `frames` is the length of a WaitFrames step;
    // a Stroke starts with 0, which RunStep uses as its mark for a stroke not yet queued.
    const auto add = [this](Step::Kind kind, std::string what = {}, std::vector<P> phases = {}, std::int64_t frames = 0) {
        _steps.push_back(Step{kind, std::move(what), std::move(phases), frames});
    };
    const int loopIndex = _loop - 1;
    switch (KindOf(loopIndex)) {
    case LoopKind::Clear:
    case LoopKind::ClearRibbon:
        add(Step::Kind::Stroke, "clear");
        add(Step::Kind::WaitPhase, {}, results);
        add(Step::Kind::ClickResult);
        break;
    case LoopKind::Lose:
    case LoopKind::LoseSquare:
        add(Step::Kind::Stroke, "lose");
        add(Step::Kind::WaitPhase, {}, results);
        add(Step::Kind::ClickResult);
        break;
    case LoopKind::DebugNext:
        add(Step::Kind::Click, kDebugToggle);
        add(Step::Kind::Click, kDebugNext);
        break;
    case LoopKind::DebugPrevious:
        add(Step::Kind::Click, kDebugToggle);
        add(Step::Kind::Click, kDebugPrevious);
        break;
    case LoopKind::DebugReload:
        add(Step::Kind::Click, kDebugToggle);
        add(Step::Kind::Click, kDebugOpen);
        // The division gives the round of all kinds that this loop belongs to. With
        // kDataClearEvery 5, rounds 0 to 3 press OK, round 4 clears the data, and so does round 9.
        add(Step::Kind::Click, (loopIndex / kLoopKinds) % kDataClearEvery == kDataClearEvery - 1 ? kWindowDataClear
                                                                                              : kWindowOk);
        break;
    case LoopKind::NextMidPlay:
        add(Step::Kind::Stroke, "clear");
        add(Step::Kind::WaitPhase, {}, {P::Playing});
        add(Step::Kind::WaitFrames, {}, {}, kMidPlayFrames);
        add(Step::Kind::Click, kDebugToggle);
        add(Step::Kind::Click, kDebugNext);
        break;
    case LoopKind::ReloadMidLoss:
        add(Step::Kind::Stroke, "lose");
        // GameClear is accepted too, so that a losing stroke that happens to clear the stage still
        // goes on to the reload.
        add(Step::Kind::WaitPhase, {}, {P::GameOver, P::GameClear});
        add(Step::Kind::WaitFrames, {}, {}, kMidLossFrames);
        add(Step::Kind::Click, kDebugToggle);
        add(Step::Kind::Click, kDebugOpen);
        add(Step::Kind::Click, kWindowOk);
        break;
    case LoopKind::WindowThenClear:
        add(Step::Kind::Click, kDebugToggle);
        add(Step::Kind::Click, kDebugOpen);
        add(Step::Kind::Click, kWindowClose);
        // The clicks on the window have used up frames by now, so the stroke may start later than
        // in its replay; RunStep shifts it.
        add(Step::Kind::Stroke, "clear");
        add(Step::Kind::WaitPhase, {}, results);
        add(Step::Kind::ClickResult);
        break;
    }
}

// Returns true when the step is finished, and false to be called again on a later frame. Progress
// is kept in the step itself and in the click members, so the caller must pass the stored step and
// not a copy.
bool SoakDriver::RunStep(app::RunContext& run, Step& step, std::int64_t frame)
{
    switch (step.kind) {
    case Step::Kind::Stroke: {
        if (step.frames == 0) {
            // The result is used without a null test: strokes are reached from the step loop in
            // AfterFrame, which comes after its test for a missing StageManager.
            const auto* stageLoop = run.engine.Scenes().FindFirst<PEL::Presenter::StageManager>();
            const std::vector<engine::ReplayEvent>& events = StrokeFor(stageLoop->StageNo(), step.what);
            // For an unknown stage StrokeFor has already recorded the failure, and AfterFrame ends
            // the run with it.
            if (events.empty()) {
                return false;
            }
            // As the replay plays it from the scene's first frame, or from the next frame if that
            // moment has passed.
            const std::int64_t first = std::max(_sceneStart + events.front().frame, frame + 1);
            // Moves all events by the same amount, which keeps the stroke's timing. With a replay
            // that begins at frame 40, a scene start of 1000 and frame 1200 now, the first event
            // goes to 1201, the shift is 1161, and an event at 43 goes to 1204.
            const std::int64_t shift = first - events.front().frame;
            // Works on a copy, because the strokes in _strokes are drawn again in later loops.
            _shifted.assign(events.begin(), events.end());
            for (engine::ReplayEvent& event : _shifted) {
                event.frame += shift;
            }
            run.pointer.Append(_shifted);
            step.frames = 1;
            return false;
        }
        return run.pointer.Finished();
    }
    case Step::Kind::WaitPhase: {
        const std::optional<PelorinGamePhase> phase = Phase(run);
        // No phase at all, as while a scene is changing, counts as not reached yet.
        return phase && std::find(step.phases.begin(), step.phases.end(), *phase) != step.phases.end();
    }
    case Step::Kind::WaitFrames:
        // Counts from the frame in which the step before ended: with _stepStart 500 and 90 frames
        // the step ends at frame 590.
        return frame - _stepStart >= step.frames;
    case Step::Kind::Click:
    case Step::Kind::ClickResult: {
        // A click takes several calls. One queues it and returns false, Clicked stores the
        // outcome, and the next call comes in here, clears both members and finishes the step or
        // leaves it to be tried again.
        if (_clickOutcome) {
            const bool clicked = *_clickOutcome;
            _clickOutcome.reset();
            _clickPath.clear();
            if (clicked && step.kind == Step::Kind::ClickResult) {
                // Counted by the button that was pressed and not by the stroke that was drawn, so
                // the report shows when a "clear" stroke lost.
                Outcomes& outcomes = _outcomes[static_cast<int>(KindOf(_loop - 1))];
                ++(step.what == kNextButton ? outcomes.cleared : outcomes.lost);
            }
            // A click the control did not take is tried again once it looks ready.
            return clicked;
        }
        if (!_clickPath.empty()) {
            return false;  // in flight: played next frame
        }
        if (step.kind == Step::Kind::ClickResult) {
            const std::optional<PelorinGamePhase> phase = Phase(run);
            // Chosen anew on each try, from the phase the game is in now. Any phase other than
            // ShowResult leads to the Retry button.
            step.what = phase == PelorinGamePhase::ShowResult ? kNextButton : kRetryButton;
        }
        if (!Ready(run, step.what)) {
            return false;
        }
        engine::ReplayEvent click;
        // This frame's input is already over, so the click is set for the next one.
        click.frame = frame + 1;
        click.kind = engine::ReplayEvent::Kind::Click;
        click.path = step.what;
        // Marks the click as in flight, which stops a second one from being queued, and is what
        // Clicked compares its path with.
        _clickPath = step.what;
        run.pointer.Append({click});
        return false;
    }
    }
    return false;
}

// Tells whether a click has a chance of being taken: the object must exist, be active with its
// parents, not be about to be destroyed, and hold at least one interactable Selectable. Otherwise
// the step asks again on the next frame.
bool SoakDriver::Ready(app::RunContext& run, const std::string& path) const
{
    engine::GameObject* object = run.engine.Scenes().FindObject(path);
    if (!object || object->IsDestroyRequested() || !object->ActiveInHierarchy()) {
        return false;
    }
    for (engine::Selectable* control : object->GetComponents<engine::Selectable>()) {
        if (control->IsInteractable()) {
            return true;
        }
    }
    return false;
}

// Finds the phase through the container of the StageManager's own scene. Each missing link gives
// nullopt, as do a container already disposed and one without a phase presenter, so callers can
// ask at any moment of a scene change.
std::optional<PelorinGamePhase> SoakDriver::Phase(app::RunContext& run) const
{
    const auto* stageLoop = run.engine.Scenes().FindFirst<PEL::Presenter::StageManager>();
    if (!stageLoop) {
        return std::nullopt;
    }
    const std::shared_ptr<engine::Container>& container = stageLoop->gameObject().GetScene().GetContainer();
    if (!container || container->IsDisposed()) {
        return std::nullopt;
    }
    const std::shared_ptr<GPM::IGamePhasePresenter> phases = container->TryResolve<GPM::IGamePhasePresenter>();
    if (!phases) {
        return std::nullopt;
    }
    return phases->Phase<PelorinGamePhase>();
}

// `which` is "clear" or "lose"; anything but "clear" picks the losing stroke. Stages count from 1.
const std::vector<engine::ReplayEvent>& SoakDriver::StrokeFor(int stage, const std::string& which)
{
    // Static, because the function returns a reference, which must outlive the call in the failing
    // case too.
    static const std::vector<engine::ReplayEvent> none;
    if (stage < 1 || stage > static_cast<int>(_strokes.size())) {
        Fail("stage " + std::to_string(stage) + " has no shipped replays to draw");
        return none;
    }
    return _strokes[static_cast<std::size_t>(stage - 1)][which == "clear" ? 0 : 1];
}

void SoakDriver::SetOverridesFor(int loopIndex) const
{
    nlohmann::json overrides = nlohmann::json::object();
    switch (KindOf(loopIndex)) {
    case LoopKind::ClearRibbon:
    case LoopKind::ReloadMidLoss: overrides["_lineType"] = "Line2D"; break;
    case LoopKind::LoseSquare: overrides["_lineType"] = "Square3D"; break;
    case LoopKind::WindowThenClear: overrides["_lineType"] = "Circle3D"; break;
    default: break;  // the stage's own line type
    }
    // Called for each kind, with an empty object where the stage's own line type is wanted, so
    // that no loop depends on what an earlier one set.
    PEL::Presenter::SetSceneDrawerOverrides(std::move(overrides), "soak");
}

// Judges one sample. Live counts are compared with the single baseline from the end of the
// warm-up, queue lengths with an earlier sample of the same stage and loop kind, and the heap only
// at the end.
void SoakDriver::CheckSample(const Sample& sample, int stage)
{
    const int index = static_cast<int>(_samples.size()) - 1;  // loops played before this sample
    if (index < _settings.warmup) {
        return;
    }
    // Returns before the queue check, so the queue baselines begin with the sample after this one.
    // It also means that index is at least 1 below, where KindOf(index - 1) asks for the loop just
    // played.
    if (index == _settings.warmup) {
        _baseline = sample;
        _largest = sample;
        return;
    }
    _largest.gameObjects = std::max(_largest.gameObjects, sample.gameObjects);
    _largest.components = std::max(_largest.components, sample.components);
    _largest.subscriptions = std::max(_largest.subscriptions, sample.subscriptions);
    _largest.heap = std::max(_largest.heap, sample.heap);
    const struct {
        const char* name;
        std::size_t baseline;
        std::size_t now;
    } figures[] = {{"live game objects", _baseline.gameObjects, sample.gameObjects},
                   {"live components", _baseline.components, sample.components},
                   {"live subscriptions", _baseline.subscriptions, sample.subscriptions}};
    for (const auto& figure : figures) {
        // Must be equal, so a count that has fallen fails as well as one that has grown.
        if (figure.now != figure.baseline) {
            Fail(std::string(figure.name) + ": " + std::to_string(figure.now) + " after " + std::to_string(index) +
                 " stages (after loop kind \"" + LoopKindName(KindOf(index - 1)) + "\"), " +
                 std::to_string(figure.baseline) + " after the warm-up of " + std::to_string(_settings.warmup));
        }
    }
    // The queues: as at the first start of this stage after the same kind of loop.
    const std::size_t slot = static_cast<std::size_t>(stage - 1) * kLoopKinds + static_cast<std::size_t>(KindOf(index - 1));
    // The stage is tested first, because a stage of 0 makes the unsigned slot wrap around. In
    // range, each stage has a block of kLoopKinds slots: were that 10, stage 3 after kind 4 would
    // use slot 24.
    if (stage < 1 || slot >= _queueBaselines.size()) {
        Fail("stage " + std::to_string(stage) + " has no shipped replays");
    } else if (!_queueBaselines[slot]) {
        // The first visit of a pair sets its baseline and is not checked, so a pair that comes up
        // only once after the warm-up is not compared.
        _queueBaselines[slot] = sample.queues;
    } else {
        for (std::size_t q = 0; q < kQueues; ++q) {
            if (sample.queues[q] != (*_queueBaselines[slot])[q]) {
                Fail(std::string(kQueueNames[q]) + ": " + std::to_string(sample.queues[q]) + " at the start of stage " +
                     std::to_string(stage) + " after " + std::to_string(index) + " loops (the last one \"" +
                     LoopKindName(KindOf(index - 1)) + "\"), " + std::to_string((*_queueBaselines[slot])[q]) +
                     " the first time after the warm-up");
            }
        }
    }
    for (std::size_t q = 0; q < kQueues; ++q) {
        _largest.queues[q] = std::max(_largest.queues[q], sample.queues[q]);
    }
    // The heap may vary between stages, so just the last sample is held to the limit; peaks on the
    // way appear in the report. Adding the limit to the baseline avoids a subtraction that would
    // wrap when the heap has shrunk.
    if (index == _settings.stages && sample.heap > _baseline.heap + _settings.heapLimit) {
        Fail("heap in use grew by " + SignedKb(_baseline.heap, sample.heap) + " from the warm-up to the end (limit " +
             Mb(_settings.heapLimit) + ")");
    }
}

// One sample can fail on several figures before AfterFrame stops the run, so there may be more
// than one reason. Those past the sixteenth are dropped.
void SoakDriver::Fail(std::string reason)
{
    if (_failures.size() < 16) {
        _failures.push_back(std::move(reason));
    }
}

// Builds the summary from what has been gathered, so it also works for a run that failed early or
// took no sample at all.
std::string SoakDriver::Report(double seconds) const
{
    std::string out;
    char line[256];
    // Samples stand at the ends of loops: a run with 101 of them has played 100 loops.
    const int played = std::max(0, static_cast<int>(_samples.size()) - 1);
    std::snprintf(line, sizeof line, "soak: %d stages in %.1f s (%lld frames, %.0f frames a second), warm-up %d\n",
                  played, seconds, static_cast<long long>(_frames), seconds > 0 ? static_cast<double>(_frames) / seconds : 0.0,
                  _settings.warmup);
    out += line;
    // _baseline is set by the sample at index warmup, so a run that stopped before it has no
    // table.
    if (_samples.size() > static_cast<std::size_t>(_settings.warmup)) {
        const Sample& last = _samples.back();
        const Sample& first = _samples.front();
        std::snprintf(line, sizeof line, "  %-22s %6s %8s %8s %8s\n", "", "start", "warm-up", "end", "largest");
        out += line;
        const struct {
            const char* name;
            std::size_t first, baseline, last, largest;
        } rows[] = {
            {"live game objects", first.gameObjects, _baseline.gameObjects, last.gameObjects, _largest.gameObjects},
            {"live components", first.components, _baseline.components, last.components, _largest.components},
            {"live subscriptions", first.subscriptions, _baseline.subscriptions, last.subscriptions, _largest.subscriptions},
        };
        for (const auto& row : rows) {
            std::snprintf(line, sizeof line, "  %-22s %6zu %8zu %8zu %8zu\n", row.name, row.first, row.baseline,
                          row.last, row.largest);
            out += line;
        }
        for (std::size_t q = 0; q < kQueues; ++q) {
            std::snprintf(line, sizeof line, "  %-22s %6zu %8zu %8zu %8zu\n", kQueueNames[q], first.queues[q],
                          _baseline.queues[q], last.queues[q], _largest.queues[q]);
            out += line;
        }
        std::snprintf(line, sizeof line, "  %-20s %s at the start, %s after the warm-up, %s at the end (%s; largest %s)\n",
                      "heap in use", Mb(first.heap).c_str(), Mb(_baseline.heap).c_str(), Mb(last.heap).c_str(),
                      SignedKb(_baseline.heap, last.heap).c_str(), SignedKb(_baseline.heap, _largest.heap).c_str());
        out += line;
    }
    out += "  loops:\n";
    for (int kind = 0; kind < kLoopKinds; ++kind) {
        // The kinds take turns, so the count follows from the total: with 10 kinds and 23 loops,
        // kinds 0 to 2 were played three times and the others twice.
        const int loops = played / kLoopKinds + (kind < played % kLoopKinds ? 1 : 0);
        std::snprintf(line, sizeof line, "    %-44s %5d", LoopKindName(static_cast<LoopKind>(kind)), loops);
        out += line;
        const Outcomes& outcomes = _outcomes[kind];
        // Only loops that end on a result button fill these counts; the kinds that leave through
        // the debug controls show just their number.
        if (outcomes.cleared + outcomes.lost > 0) {
            std::snprintf(line, sizeof line, "  (cleared %d, lost %d)", outcomes.cleared, outcomes.lost);
            out += line;
        }
        out += '\n';
    }
    out += "  loops on each stage:";
    for (std::size_t stage = 0; stage < _stageLoops.size(); ++stage) {
        std::snprintf(line, sizeof line, " %zu: %d%s", stage + 1, _stageLoops[stage],
                      stage + 1 < _stageLoops.size() ? "," : "\n");
        out += line;
    }
    std::snprintf(line, sizeof line, "  log: %zu warnings, %zu errors\n", _warnings, _errors);
    out += line;
    // Appended directly and not through `line`, which would cut a long message at 255 characters.
    for (const std::string& error : _firstErrors) {
        out += "    error: " + error + "\n";
    }
    return out;
}

} // namespace soak
