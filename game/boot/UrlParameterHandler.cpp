#include "game/boot/UrlParameterHandler.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/tasks/TaskState.h"
#include "game/boot/AndroidUrlParameterHandler.h"
#include "game/boot/PrivacyTrackingConsentPrefs.h"

namespace QV::PTT {
namespace {

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

bool IsBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

} // namespace

void UrlParameterHandler::OnCreate() { engine::DontDestroyOnLoad(gameObject()); }

void UrlParameterHandler::OnPause(bool paused)
{
    if (paused) {
        return;
    }
    try {
        CheckUrlParameter();
    } catch (...) {
        engine::Log::Warning("#QVL: the launch URL could not be read on resume (" +
                             engine::DescribeException(std::current_exception()) + "); the stored consent is unchanged");
    }
}

std::map<std::string, std::string> UrlParameterHandler::ParsePairs(const std::string& text)
{
    std::map<std::string, std::string> pairs;
    for (const std::string& piece : Split(text, '&')) {
        const std::vector<std::string> parts = Split(piece, '=');
        if (parts.size() == 2) {
            pairs[parts[0]] = parts[1];
        }
    }
    return pairs;
}

void UrlParameterHandler::CheckUrlParameter()
{
    ++_checkCount;
    const std::string text = AndroidUrlParameterHandler::GetUrlParameter();
    if (IsBlank(text)) {
        return;
    }
    engine::Log::Info("#QVL: URLスキーム起動 : " + text);
    const std::map<std::string, std::string> pairs = ParsePairs(text);
    const auto optout = pairs.find(OptoutKey);
    if (optout == pairs.end()) {
        return;
    }
    if (optout->second == "1") {
        engine::Log::Info("#QVL: Optout");
        PrivacyTrackingConsentPrefs::DisapproveTracking();
    } else {
        engine::Log::Info("#QVL: Optin");
        PrivacyTrackingConsentPrefs::ApproveTracking();
    }
    PrivacyTrackingConsentPrefs::ActivateConsentDialogShown();
}

void UrlParameterHandler::DumpState(nlohmann::json& out) const { out["checkCount"] = _checkCount; }

} // namespace QV::PTT
