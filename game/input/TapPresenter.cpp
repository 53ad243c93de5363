/*
 * Connects the tap streams to three member handlers; OnInject has to come before OnCreate, which
 * subscribes to what it resolved.
 */
#include "game/input/TapPresenter.h"

#include "engine/di/Container.h"

namespace PEL::Presenter {

void TapPresenter::OnInject(engine::Container& container)
{
    _tap = container.Resolve<Domain::ITap>();
}

void TapPresenter::OnCreate()
{
    // Without resolved streams the component stays idle.
    if (!_tap) {
        return;
    }
    // The handlers use a raw this, so no subscription may outlive the component.
    _tap->ObservableStartTap().Subscribe([this](const glm::vec3& position) { StartTap(position); }).AddTo(*this);
    _tap->ObservableMoveTap().Subscribe([this](const glm::vec3& position) { MoveTap(position); }).AddTo(*this);
    _tap->ObservableFinishTap().Subscribe([this](const glm::vec3& position) { FinishTap(position); }).AddTo(*this);
}

void TapPresenter::StartTap(const glm::vec3& position)
{
    (void)position;
}

void TapPresenter::MoveTap(const glm::vec3& position)
{
    (void)position;
}

void TapPresenter::FinishTap(const glm::vec3& position)
{
    (void)position;
}

} // namespace PEL::Presenter
