// Diagnostics log and trace output.
#include "engine/Log.h"

#include <cstdio>
#include <map>

#include "engine/Time.h"

namespace engine {
namespace {

struct LogState {
    bool trace = false;
    bool quiet = false;
    int nextId = 1;
    std::map<int, Log::Observer> observers;
    std::vector<std::string> lines;
};

thread_local std::vector<std::string>* tCapture = nullptr;

LogState& State() {
    static LogState s;
    return s;
}

void Emit(std::string_view kind, std::string_view text) {
    auto& s = State();
    if (s.trace) {
        if (text.empty()) {
            std::printf("%.2f %.*s\n", Time::time(), static_cast<int>(kind.size()), kind.data());
        } else {
            std::printf("%.2f %.*s %.*s\n", Time::time(), static_cast<int>(kind.size()),
                        kind.data(), static_cast<int>(text.size()), text.data());
        }
        std::fflush(stdout);
    }
    auto observers = s.observers;  // an observer may remove itself
    for (auto& [id, fn] : observers) fn(kind, text);
}

}  // namespace

void Log::Info(std::string_view line) {
    if (tCapture) {
        tCapture->emplace_back(line);
        return;
    }
    auto& s = State();
    s.lines.emplace_back(line);
    if (!s.quiet && !s.trace) {
        std::fprintf(stderr, "pinyin-pets: %.*s\n", static_cast<int>(line.size()), line.data());
    }
    Emit("log", line);
}

void Log::CaptureOnThisThread(std::vector<std::string>* sink) {
    tCapture = sink;
}

void Log::Trace(std::string_view kind, std::string_view text) {
    Emit(kind, text);
}
void Log::SetTraceEnabled(bool on) {
    State().trace = on;
}
bool Log::TraceEnabled() {
    return State().trace;
}
void Log::SetQuiet(bool quiet) {
    State().quiet = quiet;
}

int Log::AddObserver(Observer fn) {
    auto& s = State();
    int id = s.nextId++;
    s.observers[id] = std::move(fn);
    return id;
}

void Log::RemoveObserver(int id) {
    State().observers.erase(id);
}
const std::vector<std::string>& Log::Lines() {
    return State().lines;
}
void Log::ClearLines() {
    State().lines.clear();
}

}  // namespace engine
