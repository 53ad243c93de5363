// The region answer read into a TrackingResponse, on its own so that the fuzz target "region"
// builds it without the consent flow's tasks.

#include <nlohmann/json.hpp>

#include "engine/ui/Utf8.h"
#include "game/boot/PrivacyTrackingConsent.h"

namespace QV::QVL {

bool PrivacyTrackingConsent::TrackingResponse::HasMessage() const
{
    // Judged as the dialog would show it: a message of Unicode spaces alone is no message.
    return message && !engine::IsBlankText(*message);
}

std::optional<PrivacyTrackingConsent::TrackingResponse>
PrivacyTrackingConsent::TrackingResponse::FromJson(const std::string& body, std::string* error)
{
    auto fail = [error](std::string why) -> std::optional<TrackingResponse> {
        if (error) {
            *error = std::move(why);
        }
        return std::nullopt;
    };
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded()) {
        return fail("the answer is not JSON");
    }
    if (!json.is_object()) {
        return fail("the answer is not a JSON object");
    }
    TrackingResponse response;
    const std::pair<const char*, std::optional<std::string> TrackingResponse::*> fields[] = {
        {"country_code", &TrackingResponse::country_code}, {"state_name", &TrackingResponse::state_name},
        {"city_name", &TrackingResponse::city_name},       {"postal_code", &TrackingResponse::postal_code},
        {"message", &TrackingResponse::message},
    };
    for (const auto& [key, member] : fields) {
        const auto found = json.find(key);
        if (found == json.end() || found->is_null()) {
            continue;
        }
        if (!found->is_string()) {
            return fail(std::string("\"") + key + "\" is not a string");
        }
        response.*member = found->get<std::string>();
    }
    return response;
}

} // namespace QV::QVL
