// Fuzz target "region": the body of the region server's answer, as the consent flow reads it
// (any server, or anything in between, may send it). Whatever the bytes, reading gives either an
// answer or the reason there is none; a message becomes dialog text with the developer's name and
// links filled in, and that text parses as rich text the dialog can show.

#include <algorithm>
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/RichText.h"
#include "fuzz/FuzzTarget.h"
#include "game/boot/PrivacyTrackingConsent.h"
#include "game/boot/PrivacyTrackingDeveloperInfo.h"

namespace {

using QV::PTT::PrivacyTrackingDeveloperInfo;
using TrackingResponse = QV::QVL::PrivacyTrackingConsent::TrackingResponse;

// The shipped developer info (content/boot/consent.json).
const PrivacyTrackingDeveloperInfo& DeveloperInfo()
{
    static const PrivacyTrackingDeveloperInfo info("Vantrel Games", "region.vantrel-games.example",
                                                   "https://vantrel-games.example/privacy",
                                                   "https://vantrel-games.example/terms");
    return info;
}

std::size_t RichTextBytes(const std::string& markup)
{
    std::size_t bytes = 0;
    for (const engine::TextRun& run : engine::RichText::Parse(markup)) {
        FUZZ_CHECK(!run.text.empty(), "no empty runs");
        bytes += run.text.size();
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > QV::QVL::PrivacyTrackingConsent::TrackingResponseMaxBytes) {
        return 0; // The request refuses a larger answer before it is read.
    }
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<TrackingResponse> response = TrackingResponse::FromJson(body, &error);
    if (!response) {
        FUZZ_CHECK(!error.empty(), "a refused answer says why");
        return 0;
    }
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    FUZZ_CHECK(json.is_object(), "only a JSON object is an answer");
    const auto message = json.find("message");
    if (message == json.end() || message->is_null()) {
        FUZZ_CHECK(!response->message && !response->HasMessage(), "no message without a \"message\" text");
        return 0;
    }
    FUZZ_CHECK(response->message && *response->message == message->get<std::string>(), "the message is kept as sent");
    bool visible = false;
    for (const char c : *response->message) {
        visible = visible || !std::isspace(static_cast<unsigned char>(c));
    }
    FUZZ_CHECK(response->HasMessage() == visible, "a message asks for the dialog when it has visible text");
    if (!response->HasMessage()) {
        return 0;
    }
    const PrivacyTrackingDeveloperInfo& info = DeveloperInfo();
    const std::string text = info.ApplyDeveloperInfoToDialogFormatText(*response->message);
    if (response->message->find('%') == std::string::npos) {
        FUZZ_CHECK(text == *response->message, "a message without placeholders is shown as sent");
    }
    // A placeholder is 8 bytes and becomes one value (which holds no placeholder itself).
    const std::size_t longest = std::max({info.Name().size(), info.PrivacyPolicyUrl().size(),
                                          info.TermsOfServiceUrl().size()});
    FUZZ_CHECK(text.size() <= response->message->size() * (longest / 8 + 1), "the dialog text stays bounded");
    FUZZ_CHECK(RichTextBytes(text) <= text.size(), "the dialog text lays out");
    return 0;
}
