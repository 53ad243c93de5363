/*
 * Ties a component to the object that holds it: transform and activity are read from the
 * GameObject, while enabling and routines go through its scene's SceneManager, so _gameObject must
 * be set before these calls.
 */
#include "engine/scene/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {
std::size_t g_liveComponents = 0;
} // namespace

Component::Component() { ++g_liveComponents; }

Component::~Component() { --g_liveComponents; }

std::size_t Component::LiveCount() { return g_liveComponents; }

std::string Component::TypeName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the buffer has to be released with free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Keep the class name: drop namespaces (but not inside template arguments).
    const std::size_t angle = name.find('<');
    // Searching backwards from the '<' turns engine::Pool<game::Item> into Pool<game::Item>, not
    // Item>.
    const std::size_t colon = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

Transform& Component::transform() const { return _gameObject->transform(); }

bool Component::IsActiveAndEnabled() const { return _enabled && _gameObject->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled)
{
    if (_enabled == enabled) {
        return;
    }
    // Stored before the manager is called, so IsActiveAndEnabled already reflects the change
    // inside Awaken or Sleep.
    _enabled = enabled;
    SceneManager& manager = _gameObject->GetScene().Manager();
    if (enabled) {
        manager.Awaken(*this);
    } else {
        manager.Sleep(*this);
    }
}

void Component::StartRoutine(Routine routine)
{
    _gameObject->GetScene().Manager().Routines().Start(*this, std::move(routine));
}

} // namespace engine
