/*
 * Keeps a process-wide table of functions keyed by class and method name, and calls them through
 * handles that hold only the class name. The table is searched at each call, so a method
 * registered or removed after a handle was made counts from the next call on.
 */
#include "engine/platform/PluginBridge.h"

#include <map>
#include <utility>

namespace engine {
namespace {

std::map<std::pair<std::string, std::string>, PluginBridge::StringMethod>& Methods()
{
    static std::map<std::pair<std::string, std::string>, PluginBridge::StringMethod> methods;
    return methods;
}

int& OpenHandles()
{
    static int count = 0;
    return count;
}

} // namespace

void PluginBridge::RegisterStatic(const std::string& className, const std::string& method, StringMethod function)
{
    Methods()[{className, method}] = std::move(function);
}

void PluginBridge::Unregister(const std::string& className)
{
    auto& methods = Methods();
    for (auto it = methods.begin(); it != methods.end();) {
        // erase returns the entry after the removed one; the erased iterator itself could not be
        // advanced.
        it = it->first.first == className ? methods.erase(it) : std::next(it);
    }
}

int PluginBridge::OpenHandleCount() { return OpenHandles(); }

PluginBridge::ClassHandle::ClassHandle(std::string className) : _className(std::move(className)) { ++OpenHandles(); }

PluginBridge::ClassHandle::~ClassHandle() { --OpenHandles(); }

std::string PluginBridge::ClassHandle::CallStaticString(const std::string& method) const
{
    const auto found = Methods().find({_className, method});
    // An empty function counts as missing; calling it would throw std::bad_function_call instead
    // of PluginError.
    if (found == Methods().end() || !found->second) {
        throw PluginError("the plug-in class \"" + _className + "\" has no static method \"" + method + "\"");
    }
    return found->second();
}

} // namespace engine
