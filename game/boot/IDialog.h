#pragma once

#include <string>

#include "engine/tasks/Task.h"

namespace QV::QVL {

/// The consent dialog, implemented by a component on the dialog's root object.
class IDialog {
public:
    virtual ~IDialog() = default;
    /// The message and the developer's links, both rich text.
    virtual void SetText(const std::string& messageText, const std::string& developerText) = 0;
    /// Completes with the player's answer: true for agree, false for disagree.
    virtual engine::Task<bool> WaitConsent() = 0;
};

} // namespace QV::QVL
