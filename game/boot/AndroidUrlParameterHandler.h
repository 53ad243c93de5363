#pragma once

#include <string>

namespace QV::PTT {

/// The bridge to the app's launch-URL plug-in.
class AndroidUrlParameterHandler {
public:
    static constexpr const char* PluginClassName = "qv.ptt.url.parameter.Handler";
    static constexpr const char* PluginMethodName = "GetUrlParameter";

    /// The parameter text of the URL that launched or resumed the app ("key=value&..."), or an
    /// empty text. The plug-in's class handle is released also when the call fails; the failure
    /// (engine::PluginError, or what the plug-in threw) reaches the caller.
    static std::string GetUrlParameter();
};

} // namespace QV::PTT
