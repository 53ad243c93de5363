#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

/// Static calls into the app's platform plug-ins, the way a phone build calls into its Java or
/// Objective-C classes. A desktop build registers each plug-in method as a function. A call to a
/// class or method that is not there fails with PluginError, as a missing plug-in would.
class PluginBridge {
public:
    using StringMethod = std::function<std::string()>;

    /// Registers (or replaces) the static method `method` of the plug-in class `className`.
    static void RegisterStatic(const std::string& className, const std::string& method, StringMethod function);
    /// Removes every method of `className` (tests; an app whose plug-in is missing).
    static void Unregister(const std::string& className);

    /// A handle to a plug-in class; released when it goes (also when a call through it failed).
    class ClassHandle {
    public:
        explicit ClassHandle(std::string className);
        ~ClassHandle();
        ClassHandle(const ClassHandle&) = delete;
        ClassHandle& operator=(const ClassHandle&) = delete;

        /// Calls a static method with no arguments and a string result. Throws PluginError when
        /// the class or the method does not exist, and passes on what the method throws.
        std::string CallStaticString(const std::string& method) const;

    private:
        std::string _className;
    };

    /// Handles taken and not yet released (for tests of the release).
    static int OpenHandleCount();
};

/// A plug-in call that could not be made.
class PluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace engine
