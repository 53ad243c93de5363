#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace QV::QVL {

/// The tracking switch of the settings screen: hidden until a consent answer exists, then showing
/// the stored approval; a click flips the stored approval and every tracking service together.
class ApproveTrackingButton : public engine::Component {
public:
    /// The looks of the on and off states and the whole switch (set by the screen's builder).
    void SetObjects(engine::GameObject* btnOnObject, engine::GameObject* btnOffObject, engine::GameObject* toggleObject)
    {
        _btnOnObject = btnOnObject;
        _btnOffObject = btnOffObject;
        _toggleObject = toggleObject;
    }

    void OnFirstFrame() override { OnCheckDisplay(); }
    /// Pause and resume both redraw: the answer may have changed meanwhile (a launch URL).
    void OnPause(bool paused) override
    {
        (void)paused;
        OnCheckDisplay();
    }

    /// Shows the switch only where a consent answer exists, and draws it then.
    void OnCheckDisplay();
    /// On look for approved tracking, off look otherwise.
    void DrawToggle();
    /// The switch's click: flips the stored approval, switches every service, redraws.
    void OnClick();

private:
    engine::Handle<engine::GameObject> _btnOnObject;
    engine::Handle<engine::GameObject> _btnOffObject;
    engine::Handle<engine::GameObject> _toggleObject;
};

} // namespace QV::QVL
