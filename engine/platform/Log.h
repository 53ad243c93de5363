#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// How much a line matters. Debug lines are for developers (what the stand-in services were asked,
/// how the platform started): they reach every sink but stderr only when asked for (SetStderrLevel).
enum class LogLevel { Debug, Info, Warning, Error };

/// Name of a level as it appears in log output and in the events file ("debug", "info", "warning",
/// "error").
std::string_view LogLevelName(LogLevel level);

/// `text` with its control characters written as JSON escapes ("\n", "\t", "\r", "\u001b"), so that
/// outside text (a launch URL, a field name from a file) stays on one log line and cannot fake
/// another. Other bytes are kept as they are.
std::string Printable(std::string_view text);

/// The process-wide log. Every line goes to every sink, in the order the sinks were added, and to
/// stderr unless it is muted or the line is below the stderr level (Info: no debug lines). Sinks are called synchronously inside the write; a sink must not log.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    /// Adds a sink; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    /// Turns the stderr copy on or off (tests mute it to keep their output readable).
    static void SetStderr(bool on);
    /// The least level stderr shows (Info unless changed; the game's --verbose sets Debug).
    static void SetStderrLevel(LogLevel level);
    static LogLevel StderrLevel();
};

/// Adds a sink for as long as it lives.
class ScopedLogSink {
public:
    explicit ScopedLogSink(Log::Sink sink) : _id(Log::AddSink(std::move(sink))) {}
    ~ScopedLogSink() { Log::RemoveSink(_id); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    int _id;
};

} // namespace engine
