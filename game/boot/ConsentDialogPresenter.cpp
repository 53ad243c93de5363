/*
 * Builds the consent dialog in the active scene, finds its IDialog and hands back the answer that
 * dialog gives. Nothing is cached, so each call builds another dialog.
 */
#include "game/boot/ConsentDialogPresenter.h"

#include <stdexcept>

#include "engine/scene/SceneManager.h"
#include "game/boot/IDialog.h"

namespace QV::QVL {

engine::Task<bool> ConsentDialogPresenter::ShowDialog(std::string text, std::string developerText)
{
    if (!_consentDialogTemplate) {
        throw std::logic_error("ConsentDialogPresenter: there is no consent dialog template to show");
    }
    engine::SceneManager* scenes = engine::SceneManager::Current();
    engine::Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
    if (scene == nullptr) {
        throw std::logic_error("ConsentDialogPresenter: there is no active scene to show the consent dialog in");
    }
    IDialog* dialog = nullptr;
    {
        // The batch ends with this block, before the texts are set and the wait begins, so it is
        // not held while the coroutine is suspended.
        engine::CreationBatch batch(*scenes, scenes->InjectorFor(*scene));
        engine::GameObject& root = _consentDialogTemplate(*scene);
        // Only the root's own components are searched, and the first IDialog wins; one on a child
        // object is not found.
        for (const auto& component : root.Components()) {
            if (auto* found = dynamic_cast<IDialog*>(component.get())) {
                dialog = found;
                break;
            }
        }
    }
    if (dialog == nullptr) {
        throw std::logic_error("ConsentDialogPresenter: the consent dialog template has no IDialog on its root");
    }
    dialog->SetText(text, developerText);
    co_return co_await dialog->WaitConsent();
}

} // namespace QV::QVL
