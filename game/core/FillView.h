#pragma once

#include "engine/scene/Component.h"

namespace PEL::Presenter {

/// On a flat backdrop piece centred on x = 0 that spans `halfWidth` (and `halfHeight`) either
/// way: stretches it so that it reaches the view's edges on the main camera, whatever the screen's
/// shape, so that no edge of it ever shows. Height is stretched only where asked for (a piece
/// whose shape stands on its height keeps it).
class FillView final : public engine::Component {
public:
    FillView(float halfWidth, float halfHeight, bool stretchHeight)
        : _halfWidth(halfWidth), _halfHeight(halfHeight), _stretchHeight(stretchHeight)
    {
    }
    void OnCreate() override { Fit(); }
    /// Fits again when the screen changed shape (a resized window, a turned device).
    void OnUpdate() override { Fit(); }

private:
    void Fit();

    float _halfWidth;
    float _halfHeight;
    bool _stretchHeight;
    float _aspect = 0.0f;
};

} // namespace PEL::Presenter
