/*
 * Shows the stage title, the time left to survive and the reason a stroke was refused. Phase
 * changes arrive in OnPhase and refusals in OnRefused; both set state that OnUpdate then advances
 * every frame. _hintAge and _flashAge are timers in which a negative value means idle. The flash
 * swaps the material of a renderer that belongs to the stage, so every way out of it goes through
 * EndFlash, which puts the original back. OnCreate reads _createDrawMesh, which BuildHud assigns
 * after adding the component, so it has to run later than that assignment.
 */
#include "game/screens/HudPresenter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rx/Disposable.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiGroup.h"
#include "game/core/PelorinGamePhase.h"
#include "game/core/StageManager.h"
#include "game/drawing/CreateDrawMesh.h"
#include "game/screens/SafeAreaInset.h"

namespace PEL::Presenter {
namespace {

using Definition::PelorinGamePhase;
namespace UI = engine::UiFactory;

// The hint: how long it shakes, stays and fades (seconds), how far it shakes (reference pixels)
// and how far above the finger it stands, so the finger does not hide it.
constexpr float kShakeTime = 0.4f;
constexpr float kShakeAmplitude = 18.0f;
// Over the 0.4 s shake this gives 3.6 swings.
constexpr float kShakeHz = 9.0f;
// Counted from the refusal, so hold and fade together keep the hint up for 1.5 s.
constexpr float kHintHold = 1.1f;
constexpr float kHintFade = 0.4f;
constexpr float kHintLift = 170.0f;
constexpr glm::vec2 kHintSize{940.0f, 96.0f};
// The zone's flash: two blinks of 0.12 s with 0.08 s between.
constexpr float kBlinkOn = 0.12f;
constexpr float kBlinkOff = 0.08f;
// The countdown bar at the top of the screen, clear of the corner buttons.
constexpr glm::vec2 kBarSize{600.0f, 34.0f};
/// Centre of the top row (title, countdown) below the top edge, in reference pixels.
constexpr float kTopRow = 60.0f;

/// A full-screen layer with its own UI group, which never takes the pointer.
engine::UiGroup& QuietLayer(engine::GameObject& canvas, const std::string& name, float alpha)
{
    engine::GameObject& layer = canvas.GetScene().CreateObject(name, &canvas.transform());
    layer.AddComponent<engine::RectTransform>().SetStretch();
    auto& group = layer.AddComponent<engine::UiGroup>();
    group.SetAlpha(alpha);
    // Nothing in the HUD turns these flags on again; later only the alpha changes, so strokes can
    // start under a visible layer.
    group.SetInteractable(false);
    group.SetBlocksPointer(false);
    return group;
}

} // namespace

const char* HudPresenter::HintFor(StrokeRefusalReason reason)
{
    // Both zone reasons share one text. There is no default, so a compiler can warn about a reason
    // added later; such a value would give an empty hint.
    switch (reason) {
    case StrokeRefusalReason::NgArea:
    case StrokeRefusalReason::NgAreaPause: return "No drawing on the striped zone";
    case StrokeRefusalReason::GroundStop: return "The line cannot pass through the ground";
    case StrokeRefusalReason::SecondStroke: return "One line per stage";
    }
    return "";
}

std::string HudPresenter::StageTitle(int stageNo, const std::string& stageName)
{
    // For example, 3 and "Bridge" give "STAGE 3 - Bridge", while 3 and an empty name give "STAGE
    // 3".
    std::string title = "STAGE " + std::to_string(stageNo);
    if (!stageName.empty()) {
        title += " - " + stageName;
    }
    return title;
}

void HudPresenter::OnInject(engine::Container& container)
{
    // Must happen before OnCreate, which subscribes to this holder.
    _gamePhasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
}

void HudPresenter::OnCreate()
{
    const std::string where = "HudPresenter on \"" + gameObject().Path() + "\"";
    if (_gamePhasePresenter) {
        // The lambda captures this, so the subscription is tied to the component's lifetime with
        // AddTo.
        _gamePhasePresenter->ObservablePhase<PelorinGamePhase>()
            .Subscribe([this](const PelorinGamePhase& phase) { OnPhase(phase); })
            .AddTo(*this);
    } else {
        engine::Log::Error(where + " has no phase holder: the stage title and the countdown never change");
    }
    if (CreateDrawMesh* drawer = _createDrawMesh.Get()) {
        drawer->Refused().Subscribe([this](const StrokeRefusal& refusal) { OnRefused(refusal); }).AddTo(*this);
    } else {
        engine::Log::Error(where + " has no _createDrawMesh: refused strokes are not explained");
    }
}

void HudPresenter::OnPhase(PelorinGamePhase phase)
{
    // Title and countdown share the top row, so their phases must not overlap: the title has these
    // three, the countdown only Playing.
    const bool drawing = phase == PelorinGamePhase::WaitStart || phase == PelorinGamePhase::Ready ||
                         phase == PelorinGamePhase::Draw;
    if (engine::UiGroup* title = _titleGroup.Get()) {
        title->SetAlpha(drawing ? 1.0f : 0.0f);
    }
    if (drawing) {
        if (engine::Label* text = _titleText.Get()) {
            // Read again on each of these phases, so a changed stage number shows up. Without a
            // manager the title falls back to stage 1, and without a stage it has no name.
            const StageManager* manager = _stageManager.Get();
            const StagePresenter* stage = manager ? manager->GetCurrentStage() : nullptr;
            text->SetText(StageTitle(manager ? manager->StageNo() : 1, stage ? stage->_stageName : std::string()));
        }
    }
    const bool playing = phase == PelorinGamePhase::Playing;
    // Only the step into Playing sets the start; a repeated Playing event does not restart the
    // countdown.
    if (playing && !_isPlaying) {
        _playStart = engine::Engine::Current().GetClock().time;
    }
    // Has to be set before UpdateCountdown below, which returns at once when not playing.
    _isPlaying = playing;
    if (engine::UiGroup* countdown = _countdownGroup.Get()) {
        countdown->SetAlpha(playing ? 1.0f : 0.0f);
    }
    // Refreshes bar and digits in the same call that makes them visible, so no stale value is
    // shown until the next update.
    UpdateCountdown();
    // A hint that is still up when the stage ends has nothing more to say.
    if (!drawing && !playing) {
        // Only the hint is cut short here; a running flash ends by its own timer.
        _hintAge = -1.0f;
        if (engine::UiGroup* hint = _hintGroup.Get()) {
            hint->SetAlpha(0.0f);
        }
    }
}

void HudPresenter::OnRefused(const StrokeRefusal& refusal)
{
    if (engine::Label* text = _hintText.Get()) {
        text->SetText(HintFor(refusal.reason));
    }
    engine::RectTransform* box = _hintBox.Get();
    if (engine::UiGroup* layer = _hintGroup.Get(); box && layer) {
        // At the spot, lifted above the finger and kept whole on the canvas.
        const engine::UiSpace space = engine::RectTransform::SpaceOf(layer->gameObject());
        const glm::vec2 size = space.ReferenceSize();
        glm::vec2 at = space.ToLocal(refusal.screen) + glm::vec2(0.0f, kHintLift);
        // On a canvas narrower than the band, half the canvas width is used instead.
        const float halfWidth = std::min(kHintSize.x, size.x) * 0.5f;
        // With a width of 1080, x stays within 490 to 590. std::clamp needs its lower bound not to
        // exceed the upper one, which the max ensures: a width of 960 would give 470 as the upper
        // bound, so x is fixed at 490.
        at.x = std::clamp(at.x, halfWidth + 20.0f, std::max(halfWidth + 20.0f, size.x - halfWidth - 20.0f));
        // With a height of 1920, y stays within 96 and 1600, which keeps the hint below the top
        // row.
        at.y = std::clamp(at.y, kHintSize.y, std::max(kHintSize.y, size.y - 320.0f));
        // The shake is added to this fixed point each frame, so its offsets never accumulate.
        _hintHome = at;
        box->SetAnchoredPosition(at);
    }
    if (engine::UiGroup* hint = _hintGroup.Get()) {
        hint->SetAlpha(1.0f);
    }
    // A refusal during a visible hint starts the shake and the hold time over.
    _hintAge = 0.0f;

    // The striped zone under the pointer flashes (a zone already flashing starts again).
    EndFlash();
    // The EndFlash above must come first: otherwise a zone that is already flashing would have its
    // flash material saved as the one to restore.
    if (engine::GameObject* area = refusal.area.Get()) {
        if (auto* renderer = area->GetComponent<engine::MeshRenderer>(); renderer && renderer->GetMaterial()) {
            _flashRenderer = engine::Handle<engine::MeshRenderer>(*renderer);
            _flashRestore = renderer->GetMaterial();
            // The colour is changed on a copy, so other renderers that share the original material
            // keep their look.
            _flashMaterial = std::make_shared<engine::Material>(*_flashRestore);
            _flashMaterial->name = _flashRestore->name + "Flash";
            // The flash is at least 0.85 opaque: a zone at alpha 0.3 flashes at 0.85, one at 1.0
            // stays at 1.0.
            _flashMaterial->color = glm::vec4(1.0f, 0.55f, 0.5f, std::max(0.85f, _flashRestore->color.a));
            _flashAge = 0.0f;
            renderer->SetMaterial(_flashMaterial);
        }
    }
}

void HudPresenter::OnUpdate()
{
    // Hint and flash use unscaled time, so a slowed or stopped game does not hold them; the
    // countdown reads the clock's time instead.
    const float dt = static_cast<float>(engine::Engine::Current().GetClock().unscaledDeltaTime);
    UpdateCountdown();
    UpdateHint(dt);
    UpdateFlash(dt);
}

void HudPresenter::UpdateCountdown()
{
    if (!_isPlaying) {
        return;
    }
    // Subtracted as double and narrowed afterwards, so the tenths stay exact however long the game
    // has been running.
    const double elapsed = engine::Engine::Current().GetClock().time - _playStart;
    // Holds at 0 if the phase lasts longer than the delay.
    const float left = std::clamp(StageManager::kClearDelay - static_cast<float>(elapsed), 0.0f, StageManager::kClearDelay);
    if (engine::RectTransform* fill = _countdownFill.Get()) {
        // The right anchor is the fraction of time left: at half the delay it is 0.5 and the fill
        // covers the left half of the track.
        fill->SetAnchors({0.0f, 0.0f}, {left / StageManager::kClearDelay, 1.0f});
    }
    if (engine::Label* text = _countdownText.Get()) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%.1f", static_cast<double>(left));
        text->SetText(digits);
    }
}

void HudPresenter::UpdateHint(float dt)
{
    if (_hintAge < 0.0f) {
        return;
    }
    _hintAge += dt;
    if (engine::RectTransform* box = _hintBox.Get()) {
        // The shake dies out linearly: at 0.2 s the factor is 0.5 and the swing at most 9 pixels,
        // and from 0.4 s on the band stands still.
        const float fade = std::max(0.0f, 1.0f - _hintAge / kShakeTime);
        const float shake = kShakeAmplitude * fade * std::sin(_hintAge * kShakeHz * 2.0f * std::numbers::pi_v<float>);
        box->SetAnchoredPosition(_hintHome + glm::vec2(shake, 0.0f));
    }
    float alpha = 1.0f;
    if (_hintAge > kHintHold) {
        // At 1.3 s the alpha is 0.5, and at 1.5 s it reaches 0.
        alpha = std::max(0.0f, 1.0f - (_hintAge - kHintHold) / kHintFade);
    }
    if (engine::UiGroup* hint = _hintGroup.Get()) {
        hint->SetAlpha(alpha);
    }
    if (alpha <= 0.0f) {
        // Back to idle, so later frames skip the hint until the next refusal.
        _hintAge = -1.0f;
    }
}

void HudPresenter::UpdateFlash(float dt)
{
    if (_flashAge < 0.0f) {
        return;
    }
    _flashAge += dt;
    engine::MeshRenderer* renderer = _flashRenderer.Get();
    const float period = kBlinkOn + kBlinkOff;
    // Ends after two periods of 0.2 s, or early if the zone's renderer is gone.
    if (!renderer || _flashAge >= 2.0f * period) {
        EndFlash();
        return;
    }
    // Lit from 0 to 0.12 s and from 0.20 to 0.32 s: an age of 0.25 leaves 0.05, which is lit, and
    // 0.15 is not.
    const bool lit = std::fmod(_flashAge, period) < kBlinkOn;
    renderer->SetMaterial(lit ? _flashMaterial : _flashRestore);
}

void HudPresenter::EndFlash()
{
    // Restores before the handle and materials are dropped. With no flash running the handle is
    // empty and nothing is touched, so callers need not check first.
    if (engine::MeshRenderer* renderer = _flashRenderer.Get(); renderer && _flashRestore) {
        renderer->SetMaterial(_flashRestore);
    }
    _flashRenderer = engine::Handle<engine::MeshRenderer>();
    _flashRestore.reset();
    _flashMaterial.reset();
    _flashAge = -1.0f;
}

// The zone can outlive the HUD and would otherwise keep the flash material.
void HudPresenter::OnDestroy() { EndFlash(); }

void HudPresenter::DumpState(nlohmann::json& out) const
{
    out["isPlaying"] = _isPlaying;
    out["hintShown"] = _hintAge >= 0.0f;
    out["flashing"] = _flashAge >= 0.0f;
}

HudPresenter& BuildHud(engine::Scene& scene, StageManager& stageManager, CreateDrawMesh& drawer, int sortOrder)
{
    engine::GameObject& canvas = UI::Canvas(scene, "Hud", sortOrder);
    canvas.GetComponent<engine::Canvas>()->SetFit(engine::CanvasFit::Expand);
    auto& hud = canvas.AddComponent<HudPresenter>();
    hud._stageManager = engine::Handle<StageManager>(stageManager);
    hud._createDrawMesh = engine::Handle<CreateDrawMesh>(drawer);

    // The stage's number and name, top centre between the corner buttons.
    engine::UiGroup& title = QuietLayer(canvas, "StageTitle", 0.0f);
    engine::Label& titleText = UI::Text(title.gameObject(), "Text", {0.5f, 1.0f}, {0.0f, -kTopRow}, {820.0f, 90.0f},
                                        "", 54.0f, {1.0f, 1.0f, 1.0f, 0.95f});
    titleText.SetWrap(false);
    // kTopRow measures to the row's centre, so the pivot must be central for the text to sit
    // there.
    titleText.gameObject().GetComponent<engine::RectTransform>()->SetPivot({0.5f, 0.5f});
    titleText.gameObject().AddComponent<SafeAreaInset>();
    hud._titleGroup = engine::Handle<engine::UiGroup>(title);
    hud._titleText = engine::Handle<engine::Label>(titleText);

    // The time left to survive: a bar that empties, and its seconds.
    engine::UiGroup& countdown = QuietLayer(canvas, "Countdown", 0.0f);
    // The track covers x -250 to 350 and the seconds -400 to -260, so a gap of 10 remains between
    // them.
    engine::GameObject& track = UI::Panel(countdown.gameObject(), "Track", {0.5f, 1.0f}, {50.0f, -kTopRow},
                                          kBarSize, {0.0f, 0.0f, 0.0f, 0.5f});
    engine::GameObject& fill = UI::Panel(track, "Fill", {0.0f, 0.5f}, {0.0f, 0.0f}, kBarSize, {1.0f, 0.78f, 0.22f, 1.0f});
    auto& fillRect = *fill.GetComponent<engine::RectTransform>();
    fillRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    fillRect.SetPivot({0.0f, 0.5f});
    // With no size of its own, the fill takes its width from the anchors alone, which is what
    // UpdateCountdown moves.
    fillRect.SetSizeDelta({0.0f, 0.0f});
    fillRect.SetAnchoredPosition({0.0f, 0.0f});
    engine::Label& seconds = UI::Text(countdown.gameObject(), "Seconds", {0.5f, 1.0f}, {-330.0f, -kTopRow},
                                      {140.0f, 90.0f}, "7.0", 60.0f, {1.0f, 1.0f, 1.0f, 1.0f},
                                      engine::HorizontalAlign::Right);
    track.GetComponent<engine::RectTransform>()->SetPivot({0.5f, 0.5f});
    seconds.gameObject().GetComponent<engine::RectTransform>()->SetPivot({0.5f, 0.5f});
    track.AddComponent<SafeAreaInset>();
    seconds.gameObject().AddComponent<SafeAreaInset>();
    hud._countdownGroup = engine::Handle<engine::UiGroup>(countdown);
    hud._countdownFill = engine::Handle<engine::RectTransform>(fillRect);
    hud._countdownText = engine::Handle<engine::Label>(seconds);

    // The hint at the spot of a refusal, on a dark band so it reads over any part of the stage.
    engine::UiGroup& hint = QuietLayer(canvas, "RefusalHint", 0.0f);
    // Anchored to the canvas's lower left corner, so OnRefused can use canvas coordinates directly
    // as the anchored position. The position given here only lasts until the first refusal.
    engine::GameObject& band = UI::Panel(hint.gameObject(), "Band", {0.0f, 0.0f}, {540.0f, 960.0f}, kHintSize,
                                         {0.05f, 0.03f, 0.08f, 0.72f});
    // The limits in OnRefused count half the width to either side, which needs a central pivot.
    band.GetComponent<engine::RectTransform>()->SetPivot({0.5f, 0.5f});
    engine::Label& hintText = UI::Text(band, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, kHintSize - glm::vec2(20.0f, 0.0f), "",
                                       52.0f, {1.0f, 0.93f, 0.85f, 1.0f});
    hud._hintGroup = engine::Handle<engine::UiGroup>(hint);
    hud._hintBox = engine::Handle<engine::RectTransform>(*band.GetComponent<engine::RectTransform>());
    hud._hintText = engine::Handle<engine::Label>(hintText);
    return hud;
}

} // namespace PEL::Presenter
