#pragma once

#include "game/screens/ResultPresenterBase.h"

namespace PEL::Presenter {

/// The failed overlay: shown on ShowResultGameOver, hidden on Ready; its button plays the stage
/// again by reloading the active scene (the stored stage number is unchanged; the time scale is
/// left as it is).
class FailedPresenter final : public ResultPresenterBase {
public:
    void OnCreate() override;

private:
    void OnButton() override { Retry(); }
    void Retry();
};

} // namespace PEL::Presenter
