#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// Writes the events file: one JSON object per line, each with "frame", "time" (scaled game time in
/// seconds) and "type", flushed line by line so that a crash keeps every line written before it.
/// While open it records every log line as {"type": "log", "level": ..., "text": ...}.
class EventsFile {
public:
    struct Stamp {
        std::int64_t frame = 0;
        double time = 0.0;
    };
    using StampSource = std::function<Stamp()>;

    EventsFile() = default;
    ~EventsFile();
    EventsFile(const EventsFile&) = delete;
    EventsFile& operator=(const EventsFile&) = delete;

    /// Opens (truncates) the file; returns false if it cannot be written.
    bool Open(const std::string& path, StampSource stamp);
    bool IsOpen() const { return _out.is_open(); }
    void Close();

    /// Writes one line: `fields` (an object) plus frame, time and type.
    void Write(const std::string& type, nlohmann::json fields = nlohmann::json::object());

    /// The file the engine's own events go to while one is open (set by the application).
    static EventsFile* Current();
    static void SetCurrent(EventsFile* file);

    /// Every line any events file writes is also handed to `copy` (the browser build prints them
    /// to the page's console); empty: none.
    static void SetLineCopy(std::function<void(const std::string& line)> copy);

private:
    std::ofstream _out;
    StampSource _stamp;
    int _sinkId = 0;
};

} // namespace engine
