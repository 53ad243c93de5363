#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class RichLabel;
}

namespace QV::QVL {

/// Makes the links of the rich-text label on its object clickable: a click on a link opens the
/// link's identifier (a URL) with the system's URL opener; a click beside the links opens nothing.
class DialogLink : public engine::Component {
public:
    void OnCreate() override;
    void OnDestroy() override;

    /// The link was clicked (also for tests): opens it if it is an http or https URL.
    void OnLinkClicked(const std::string& link);
    /// The links opened so far, for the dump.
    int OpenedCount() const { return _openedCount; }

    void DumpState(nlohmann::json& out) const override;

private:
    engine::Handle<engine::RichLabel> _label;
    int _subscription = 0;
    int _openedCount = 0;
};

} // namespace QV::QVL
