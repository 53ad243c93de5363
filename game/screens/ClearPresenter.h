#pragma once

#include "game/screens/ResultPresenterBase.h"

namespace PEL::Presenter {

class StageManager;

/// The clear overlay: shown on ShowResult, hidden on Ready; its button (named retry, but it goes
/// on) asks the scene's stage loop for the next stage.
class ClearPresenter final : public ResultPresenterBase {
public:
    /// Finds the stage loop among the loaded scenes, then subscribes (see ResultPresenterBase).
    void OnCreate() override;

private:
    void OnButton() override;

    StageManager* FindStageManager() const;

    engine::Handle<engine::Component> _stageManager;
};

} // namespace PEL::Presenter
