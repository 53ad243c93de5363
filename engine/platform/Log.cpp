/*
 * Delivers each log line to stderr, if its level passes, and then to the registered sinks, all on
 * the caller's thread. The sinks, stderr settings and re-entry flag live in one process-wide
 * state. Write does not call Printable, so escaping is up to the caller.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine {

std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes of 0x80 and up would be negative and pass the < 0x20 test;
        // as unsigned they are copied unchanged, which keeps UTF-8 text whole.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool toStderr = true;
    LogLevel stderrLevel = LogLevel::Info;
    bool writing = false;
};

LogState& State()
{
    // Built on the first call, so logging works even from another file's static initialiser.
    static LogState state;
    return state;
}

} // namespace

std::string_view LogLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text)
{
    LogState& state = State();
    if (state.toStderr && level >= state.stderrLevel) {
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(LogLevelName(level).size()), LogLevelName(level).data(),
                     static_cast<int>(text.size()), text.data());
    }
    // A sink that logs would recurse forever; its lines only reach stderr.
    if (state.writing) {
        return;
    }
    state.writing = true;
    // Iterate by index: a sink may remove itself.
    for (std::size_t i = 0; i < state.sinks.size(); ++i) {
        // The copy keeps the callable alive while it runs, even if it removes its own entry.
        Sink sink = state.sinks[i].sink;
        sink(level, text);
    }
    state.writing = false;
}

int Log::AddSink(Sink sink)
{
    LogState& state = State();
    // Ids count up from 1 and a removed one is not handed out again, so a stale id cannot remove a
    // newer sink.
    const int id = state.nextId++;
    state.sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id)
{
    auto& sinks = State().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->id == id) {
            sinks.erase(it);
            return;
        }
    }
}

void Log::SetStderr(bool on) { State().toStderr = on; }

void Log::SetStderrLevel(LogLevel level) { State().stderrLevel = level; }

LogLevel Log::StderrLevel() { return State().stderrLevel; }

} // namespace engine
