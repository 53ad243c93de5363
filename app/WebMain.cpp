// The browser build's entry: the page's query string stands for the command line.
//   ?replay=content/replays/04-clear.json   play a shipped replay (fixed 1/60 s frames)
//   ?scene=Game                             start in another registered scene
//   ?frames=N                               end the run after N frames (then the screenshot)
//   ?screenshot=1                           keep the last frame and write it to /screenshot.png
// Every events-file line is printed to the page's console as "pelorin-event {...}", and the whole
// query is the launch URL's parameter text (so ?optout=1 works as a launch link's does).
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "engine/platform/Browser.h"
#include "engine/platform/EventsFile.h"

namespace {

/// "%41b+c" -> "Ab c".
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

/// The run the page asked for; null (with the reason printed) when the query is bad.
app::Application* MakeApplication()
{
    const std::string query = engine::Browser::QueryString();
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start <= query.size() && !query.empty()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        const std::string key = pair.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : Unescape(pair.substr(equals + 1));
        if (key == "replay" || key == "scene" || key == "frames" || key == "seconds") {
            arguments.push_back("--" + key);
            arguments.push_back(value);
        } else if (key == "screenshot" && value != "0") {
            arguments.push_back("--screenshot");
            arguments.push_back("/screenshot.png");
        }
        start = end + 1;
    }
    arguments.push_back("--data-dir");
    arguments.push_back("/data");
    arguments.push_back("--events");
    arguments.push_back("/events.jsonl");
    arguments.push_back("--url");
    arguments.push_back(query);

    app::ParseResult parsed = app::ParseCommandLine(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "pelorin: bad page address: %s\n", parsed.error.c_str());
        return nullptr;
    }
    engine::EventsFile::SetLineCopy([](const std::string& line) {
        std::printf("pelorin-event %s\n", line.c_str());
        std::fflush(stdout);
    });
    return new app::Application(parsed.options);
}

} // namespace

int main()
{
    // The run outlives main: its state waits for the page's frames, and main returns to the page
    // (the runtime stays up for them).
    app::Application* const application = MakeApplication();
    if (application == nullptr) {
        return 2;
    }
    const int status = application->Run();
    if (status == app::Application::kRunsInPage) {
        return 0;
    }
    std::printf("pelorin-exit %d\n", status);
    std::fflush(stdout);
    return status;
}
