/*
 * Asks the launch-URL plug-in's static method for its text, through a class handle held only for
 * the call.
 */
#include "game/boot/AndroidUrlParameterHandler.h"

#include "engine/platform/PluginBridge.h"

namespace QV::PTT {

std::string AndroidUrlParameterHandler::GetUrlParameter()
{
    const engine::PluginBridge::ClassHandle plugin(PluginClassName);
    return plugin.CallStaticString(PluginMethodName);
}

} // namespace QV::PTT
