#include "game/boot/SettingsScreen.h"

#include "engine/rx/ListenUntilDestroyed.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "game/boot/ApproveTrackingButton.h"
#include "game/sound/SoundSwitches.h"
#include "game/screens/SafeAreaInset.h"

namespace Boot {
namespace {

constexpr glm::vec4 kPanel{0.10f, 0.11f, 0.15f, 1.0f};
// Under the games RELOAD button at the top right, in the same look.
constexpr glm::vec4 kCornerButton{0.0f, 0.0f, 0.0f, 0.45f};
constexpr glm::vec4 kButton{0.22f, 0.26f, 0.36f, 1.0f};
constexpr glm::vec4 kOn{0.16f, 0.62f, 0.38f, 1.0f};
constexpr glm::vec4 kOff{0.45f, 0.47f, 0.52f, 1.0f};

/// On the panel: the line about the missing answer stands where the switch would, whenever the
/// switch is hidden (an answer can arrive while the panel is up: a launch URL on resume).
class TrackingNote final : public engine::Component {
public:
    TrackingNote(engine::GameObject& toggle, engine::GameObject& note) : _toggle(toggle), _note(note) {}
    void OnEnable() override { Follow(); }
    void OnUpdate() override { Follow(); }

    void Follow()
    {
        engine::GameObject* toggle = _toggle.Get();
        if (engine::GameObject* note = _note.Get()) {
            const bool noAnswer = !toggle || !toggle->ActiveSelf();
            if (note->ActiveSelf() != noAnswer) {
                note->SetActive(noAnswer);
            }
        }
    }

private:
    engine::Handle<engine::GameObject> _toggle;
    engine::Handle<engine::GameObject> _note;
};

engine::GameObject& Look(engine::GameObject& toggle, const char* name, const char* caption, glm::vec4 color)
{
    engine::GameObject& look =
        engine::UiFactory::Panel(toggle, name, {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 120.0f}, color);
    look.GetComponent<engine::Image>()->SetPointerTarget(false);
    look.GetComponent<engine::Image>()->SetCornerRadius(28.0f);
    engine::UiFactory::Text(look, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 120.0f}, caption, 48.0f);
    return look;
}

/// A switch of the panel with its caption on the left, at `y` from the panel's centre: shows "ON"
/// or "OFF" as `get` says, and a click hands the other value to `set`.
void AddSwitch(engine::GameObject& panel, const char* name, const char* caption, float y, bool (*get)(),
               void (*set)(bool))
{
    engine::GameObject& toggle =
        engine::UiFactory::Panel(panel, name, {0.5f, 0.5f}, {220.0f, y}, {300.0f, 120.0f}, glm::vec4(0.0f));
    engine::UiFactory::Text(toggle, "Caption", {0.5f, 0.5f}, {-420.0f, 0.0f}, {420.0f, 120.0f}, caption, 48.0f,
                            glm::vec4(1.0f), engine::HorizontalAlign::Left);
    engine::Button& button = toggle.AddComponent<engine::Button>();
    engine::GameObject& on = Look(toggle, "On", "ON", kOn);
    engine::GameObject& off = Look(toggle, "Off", "OFF", kOff);
    const engine::Handle<engine::GameObject> onHandle(on);
    const engine::Handle<engine::GameObject> offHandle(off);
    auto show = [onHandle, offHandle](bool value) {
        if (engine::GameObject* look = onHandle.Get()) {
            look->SetActive(value);
        }
        if (engine::GameObject* look = offHandle.Get()) {
            look->SetActive(!value);
        }
    };
    show(get());
    button.OnClick().Add([get, set, show] {
        const bool value = !get();
        set(value);
        show(value);
    });
}

} // namespace

engine::GameObject& BuildSettingsScreen(engine::Scene& scene, std::function<void(bool shown)> onShown)
{
    engine::GameObject& canvas = engine::UiFactory::Canvas(scene, "SettingsCanvas", 50);
    // The whole screen: the button keeps to the corner under the game's RELOAD icon.
    canvas.GetComponent<engine::Canvas>()->SetFit(engine::CanvasFit::Expand);
    engine::Button& open = engine::UiFactory::TextButton(canvas, "SettingsButton", {1.0f, 1.0f}, {-8.0f, -136.0f},
                                                         {200.0f, 84.0f}, "SETTINGS", 34.0f, kCornerButton);

    open.gameObject().AddComponent<PEL::Presenter::SafeAreaInset>();

    engine::GameObject& panel =
        engine::UiFactory::Panel(canvas, "SettingsPanel", {0.5f, 0.5f}, {0.0f, 0.0f}, {960.0f, 900.0f}, kPanel);
    panel.GetComponent<engine::Image>()->SetCornerRadius(48.0f);
    panel.GetComponent<engine::Image>()->SetShadow({{0.0f, -16.0f}, 48.0f, 0.5f});
    auto& approve = panel.AddComponent<QV::QVL::ApproveTrackingButton>();
    engine::UiFactory::Text(panel, "Title", {0.5f, 1.0f}, {0.0f, -110.0f}, {860.0f, 120.0f}, "Settings", 64.0f);
    engine::GameObject& toggle =
        engine::UiFactory::Panel(panel, "TrackingToggle", {0.5f, 0.5f}, {220.0f, 120.0f}, {300.0f, 120.0f},
                                 glm::vec4(0.0f));
    // The caption belongs to the switch: both are hidden until the player has answered the consent.
    engine::UiFactory::Text(toggle, "TrackingCaption", {0.5f, 0.5f}, {-420.0f, 0.0f}, {420.0f, 120.0f},
                            "Tracking", 48.0f, glm::vec4(1.0f), engine::HorizontalAlign::Left);
    engine::Button& toggleButton = toggle.AddComponent<engine::Button>();
    engine::GameObject& on = Look(toggle, "On", "ON", kOn);
    engine::GameObject& off = Look(toggle, "Off", "OFF", kOff);
    approve.SetObjects(&on, &off, &toggle);
    // Until the player has answered the privacy question the switch has nothing to change; the
    // panel says so in its place.
    engine::Label& note = engine::UiFactory::Text(
        panel, "TrackingNote", {0.5f, 0.5f}, {0.0f, 150.0f}, {820.0f, 140.0f},
        "Tracking: no answer yet. You are asked at start where the law needs it, "
        "and can change your answer here afterwards.",
        34.0f, {1.0f, 1.0f, 1.0f, 0.9f});
    note.gameObject().SetActive(false);
    const engine::Handle<TrackingNote> noteFollows(panel.AddComponent<TrackingNote>(toggle, note.gameObject()));

    AddSwitch(panel, "SoundToggle", "Sound", -10.0f, &PEL::Sound::SoundSwitches::SoundOn,
              &PEL::Sound::SoundSwitches::SetSoundOn);
    AddSwitch(panel, "MusicToggle", "Music", -140.0f, &PEL::Sound::SoundSwitches::MusicOn,
              &PEL::Sound::SoundSwitches::SetMusicOn);

    engine::Button& close = engine::UiFactory::TextButton(panel, "Close", {0.5f, 0.0f}, {0.0f, 105.0f},
                                                          {360.0f, 120.0f}, "Close", 44.0f, kButton);

    // The switch's component lives on the panel: the panel's buttons end with it.
    (void)engine::ListenUntilDestroyed(approve, toggleButton, &engine::Button::OnClick, [&approve] { approve.OnClick(); });
    (void)engine::ListenUntilDestroyed(approve, open, &engine::Button::OnClick, [&panel, &approve, noteFollows, onShown] {
        if (panel.ActiveSelf()) {
            return;
        }
        panel.SetActive(true);
        if (onShown) {
            onShown(true);
        }
        approve.OnCheckDisplay();
        if (auto* note = noteFollows.Get()) {
            note->Follow();
        }
    });
    (void)engine::ListenUntilDestroyed(approve, close, &engine::Button::OnClick, [&panel, onShown] {
        if (!panel.ActiveSelf()) {
            return;
        }
        panel.SetActive(false);
        if (onShown) {
            onShown(false);
        }
    });
    panel.SetActive(false);
    return canvas;
}

} // namespace Boot
