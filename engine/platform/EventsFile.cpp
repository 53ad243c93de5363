/*
 * Turns events and log lines into JSON lines through one path: Open registers a log sink that
 * calls Write, and Write stamps, serialises, flushes and passes the text on. The current file and
 * the line copy are shared by all instances, while the stream, stamp source and sink belong to
 * each one.
 */
#include "engine/platform/EventsFile.h"

#include "engine/platform/Log.h"

namespace engine {
namespace {
EventsFile* g_current = nullptr;
std::function<void(const std::string&)> g_lineCopy;
}

EventsFile::~EventsFile() { Close(); }

bool EventsFile::Open(const std::string& path, StampSource stamp)
{
    // Reopening must drop the earlier sink first, or each log line would be written twice.
    Close();
    _out.open(path, std::ios::out | std::ios::trunc);
    if (!_out.is_open()) {
        return false;
    }
    _stamp = std::move(stamp);
    _sinkId = Log::AddSink([this](LogLevel level, std::string_view text) {
        Write("log", {{"level", std::string(LogLevelName(level))}, {"text", std::string(text)}});
    });
    return true;
}

void EventsFile::Close()
{
    // The sink captures this object, so it must be gone before the object is; 0 means none is
    // registered.
    if (_sinkId != 0) {
        Log::RemoveSink(_sinkId);
        _sinkId = 0;
    }
    if (_out.is_open()) {
        _out.close();
    }
    // Closing another file leaves the current one in place.
    if (g_current == this) {
        g_current = nullptr;
    }
}

void EventsFile::Write(const std::string& type, nlohmann::json fields)
{
    if (!_out.is_open()) {
        return;
    }
    const Stamp stamp = _stamp ? _stamp() : Stamp{};
    nlohmann::json line = nlohmann::json::object();
    line["frame"] = stamp.frame;
    line["time"] = stamp.time;
    line["type"] = type;
    // Copied after the stamp, so a field named "frame", "time" or "type" replaces the value set
    // above.
    for (auto& [key, value] : fields.items()) {
        line[key] = value;
    }
    // Replace invalid UTF-8 rather than throwing: a log line must never stop the game.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    _out << text << '\n';
    _out.flush();
    if (g_lineCopy) {
        g_lineCopy(text);
    }
}

EventsFile* EventsFile::Current() { return g_current; }
void EventsFile::SetCurrent(EventsFile* file) { g_current = file; }
void EventsFile::SetLineCopy(std::function<void(const std::string&)> copy) { g_lineCopy = std::move(copy); }

} // namespace engine
