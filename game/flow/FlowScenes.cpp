#include "game/flow/FlowScenes.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "game/flow/SceneFadePresenter.h"
#include "game/flow/SceneManageDomain.h"

namespace game {
namespace {

/// Above every canvas of the content scenes, so that the cover hides them while it is shown.
constexpr int kCoverSortOrder = 1000;

void BuildRoot(engine::Scene& scene)
{
    engine::GameObject& canvas = engine::UiFactory::Canvas(scene, "SceneFadeCanvas", kCoverSortOrder);
    engine::GameObject& cover = scene.CreateObject("SceneFadeCover", &canvas.transform());
    cover.AddComponent<engine::RectTransform>().SetStretch();
    auto& image = cover.AddComponent<engine::Image>();
    // Hidden and letting the pointer through until the fade service asks for the cover.
    image.SetColor({0.0f, 0.0f, 0.0f, 0.0f});
    image.SetPointerTarget(false);
    cover.AddComponent<Core::Presenter::SceneFadePresenter>()._image = engine::Handle<engine::Image>(image);
}

void BuildChallengeStageMenu(engine::Scene& scene)
{
    engine::GameObject& canvas = engine::UiFactory::Canvas(scene, "ChallengeStageMenuCanvas");
    engine::GameObject& panel = engine::UiFactory::Panel(canvas, "Background", {0.5f, 0.5f}, {0.0f, 0.0f},
                                                         {1080.0f, 1920.0f}, {0.12f, 0.12f, 0.16f, 1.0f});
    engine::UiFactory::Text(panel, "Title", {0.5f, 0.75f}, {0.0f, 0.0f}, {900.0f, 160.0f}, "Challenge Stage", 96.0f);
}

} // namespace

void RegisterFlowScenes(engine::SceneManager& scenes)
{
    scenes.Register(GSM::SceneManageDomain::RootSceneName, BuildRoot);
    scenes.Register(GSM::SceneManageDomain::ChallengeStageMenuSceneName, BuildChallengeStageMenu);
}

} // namespace game
