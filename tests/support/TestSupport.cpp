#include "tests/support/TestSupport.h"

#include <algorithm>

namespace test {

std::vector<std::string> CallRecorder::Matching(std::string_view prefix) const
{
    std::vector<std::string> found;
    for (const auto& call : _calls) {
        if (call.starts_with(prefix)) {
            found.push_back(call);
        }
    }
    return found;
}

LogCapture::LogCapture()
{
    engine::Log::SetStderr(false);
    _sinkId = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
        _lines.emplace_back(level, std::string(text));
    });
}

LogCapture::~LogCapture()
{
    engine::Log::RemoveSink(_sinkId);
    engine::Log::SetStderr(true);
}

bool LogCapture::Contains(std::string_view text) const
{
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const auto& line) { return line.second.find(text) != std::string::npos; });
}

std::size_t LogCapture::Count(engine::LogLevel level) const
{
    return static_cast<std::size_t>(
        std::count_if(_lines.begin(), _lines.end(), [&](const auto& line) { return line.first == level; }));
}

} // namespace test
