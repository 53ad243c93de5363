#include "game/input/InputSandbox.h"

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/di/Container.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/rx/ListenUntilDestroyed.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "game/core/IGamePhaseController.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/core/PelorinGamePhase.h"
#include "game/core/PelorinInstaller.h"
#include "game/input/FingerSprite.h"
#include "game/input/ITap.h"
#include "game/input/InputPointer.h"
#include "game/input/TapPresenter.h"

namespace PEL::Presenter {

namespace {

using Definition::PelorinGamePhase;

/// Shows the phase and counts the taps of the scene, with the last tap's position.
class InputSandboxReadout final : public engine::Component {
public:
    engine::Handle<engine::Label> _label;

    void OnInject(engine::Container& container) override
    {
        _tap = container.Resolve<Domain::ITap>();
        _phase = container.Resolve<GPM::IGamePhasePresenter>();
    }

    void OnCreate() override
    {
        if (_phase) {
            _phase->ObservablePhase<PelorinGamePhase>()
                .Subscribe([this](const PelorinGamePhase& phase) {
                    _phaseName = std::string(Definition::PhaseName(phase));
                    Show();
                })
                .AddTo(*this);
        }
        if (_tap) {
            _tap->ObservableStartTap().Subscribe([this](const glm::vec3& p) { Count(_starts, p); }).AddTo(*this);
            _tap->ObservableMoveTap().Subscribe([this](const glm::vec3& p) { Count(_moves, p); }).AddTo(*this);
            _tap->ObservableFinishTap().Subscribe([this](const glm::vec3& p) { Count(_finishes, p); }).AddTo(*this);
        }
    }

private:
    void Count(int& counter, const glm::vec3& position)
    {
        ++counter;
        _last = position;
        Show();
    }

    void Show()
    {
        if (!_label) {
            return;
        }
        _label->SetText("Phase: " + _phaseName + "\nstart " + std::to_string(_starts) + "   move " +
                        std::to_string(_moves) + "   finish " + std::to_string(_finishes) + "\nlast tap " +
                        std::to_string(static_cast<int>(_last.x)) + ", " + std::to_string(static_cast<int>(_last.y)));
    }

    std::shared_ptr<Domain::ITap> _tap;
    std::shared_ptr<GPM::IGamePhasePresenter> _phase;
    std::string _phaseName;
    int _starts = 0;
    int _moves = 0;
    int _finishes = 0;
    glm::vec3 _last{0.0f};
};

} // namespace

void RegisterInputSandbox(engine::SceneManager& scenes)
{
    scenes.Register(std::string(kInputSandboxSceneName), [](engine::Scene& scene) {
        // The game scene's own composition root: the sandbox's input is wired as the game's.
        const std::shared_ptr<engine::Container> container = PEL::Installer::PelorinInstaller::InstallOn(scene);

        engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
        cameraObject.SetTag("MainCamera");
        cameraObject.transform().SetPosition({0.0f, 0.0f, -10.0f});
        cameraObject.AddComponent<engine::Camera>().backgroundColor = {0.16f, 0.20f, 0.28f, 1.0f};

        // The finger: the object the pointer moves, and its sprite as a child.
        engine::GameObject& finger = scene.CreateObject("Finger");
        engine::GameObject& sprite = scene.CreateObject("FingerSprite", &finger.transform());
        auto& renderer = sprite.AddComponent<engine::SpriteRenderer>(CreateFingerSprite(engine::Renderer::Current() != nullptr));
        renderer.sortingOrder = 10;
        scene.CreateObject("InputPointer").AddComponent<InputPointer>(&finger, &renderer, 0.6f);
        scene.CreateObject("TapPresenter").AddComponent<TapPresenter>();

        engine::GameObject& canvas = engine::UiFactory::Canvas(scene, "Canvas");
        engine::UiFactory::Text(canvas, "Title", {0.5f, 1.0f}, {0.0f, -140.0f}, {1000.0f, 120.0f},
                                "Press beside the button to play", 56.0f);
        engine::Label& readout = engine::UiFactory::Text(canvas, "Readout", {0.5f, 1.0f}, {0.0f, -330.0f},
                                                         {1000.0f, 220.0f}, "", 48.0f, {0.85f, 0.90f, 1.0f, 1.0f});
        engine::Button& ready = engine::UiFactory::TextButton(canvas, "ReadyButton", {0.5f, 0.0f}, {0.0f, 220.0f},
                                                              {520.0f, 150.0f}, "Ready", 64.0f,
                                                              {0.95f, 0.45f, 0.20f, 1.0f});
        auto& readoutPresenter = scene.CreateObject("InputReadout").AddComponent<InputSandboxReadout>();
        readoutPresenter._label = engine::Handle<engine::Label>(readout);

        const auto phase = container->Resolve<GPM::IGamePhaseController>();
        (void)engine::ListenUntilDestroyed(readoutPresenter, ready, &engine::Button::OnClick, [phase] {
            if (phase) {
                phase->SetPhase(PelorinGamePhase::Ready);
            }
        });
        if (phase) {
            phase->SetPhase(PelorinGamePhase::Ready);
        }
    });
}

} // namespace PEL::Presenter
