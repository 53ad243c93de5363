#pragma once

#include <functional>
#include <string>

#include "engine/tasks/Task.h"

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace QV::QVL {

/// The template of the consent dialog: builds the dialog's root object (which carries the IDialog
/// component) at the root of the scene it is given.
using DialogTemplate = std::function<engine::GameObject&(engine::Scene& scene)>;

/// Shows the consent dialog made from its template and waits for the player's answer.
class ConsentDialogPresenter {
public:
    explicit ConsentDialogPresenter(DialogTemplate consentDialogTemplate)
        : _consentDialogTemplate(std::move(consentDialogTemplate))
    {
    }

    /// Instantiates the template at the root of the active scene, sets the texts of its dialog and
    /// completes with the answer (true: agree). The dialog stays until its scene goes. Fails when
    /// there is no template, no active scene, or the template's root has no IDialog.
    engine::Task<bool> ShowDialog(std::string text, std::string developerText);

private:
    DialogTemplate _consentDialogTemplate;
};

} // namespace QV::QVL
