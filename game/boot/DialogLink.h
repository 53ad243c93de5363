#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace QV::QVL {

/// Makes the links of the rich-text label on its object clickable: a click on a link opens the
/// link's identifier (a URL) with the system's URL opener; a click beside the links opens nothing.
class DialogLink : public engine::Component {
public:
    void OnCreate() override;

    /// The link was clicked (also for tests): opens it if it is an http or https URL.
    void OnLinkClicked(const std::string& link);
    /// The links opened so far, for the dump.
    int OpenedCount() const { return _openedCount; }

    void DumpState(nlohmann::json& out) const override;

private:
    int _openedCount = 0;
};

} // namespace QV::QVL
