// Diagnostics log and trace output.
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "engine/Json.h"
#include "engine/Time.h"

namespace engine {
namespace {

// Cleans diagnostics and trace events to one line each and hands them to the terminal and to
// observers. Info either stores the raw text in the calling thread's sink or cleans it, keeps it
// in lines and passes it to Emit; Trace goes to Emit without being kept. The state is shared by
// the whole process and has no lock, so a worker thread's Info lines belong in a sink until its
// owner logs them.
struct LogState {
    bool trace = false;
    bool quiet = false;
    int nextId = 1;
    std::map<int, Log::Observer> observers;
    std::vector<std::string> lines;
};

// Not owned: the sink must outlive the capture, which ends when the thread sets null.
thread_local std::vector<std::string>* tCapture = nullptr;

LogState& State() {
    // Built on first use, so logging also works while other static objects are being constructed.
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
        // Output to a pipe is buffered in blocks; the flush lets a reader see each event at once.
        std::fflush(stdout);
    }
    auto observers = s.observers;  // an observer may remove itself
    // Runs over the copy in order of id: an observer added during the loop first sees the next
    // event, and one removed by another still gets this one.
    for (auto& [id, fn] : observers) fn(kind, text);
}

}  // namespace

std::string Log::OneLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Short printable ASCII is returned unchanged; bytes from 0x80 up fail the test whether char
    // is signed or not.
    if (text.size() <= kMaxLineBytes &&
        std::all_of(text.begin(), text.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; })) {
        return std::string(text);
    }
    std::string out;
    out.reserve(std::min(text.size(), kMaxLineBytes) + 8);
    size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        const size_t len = Utf8SequenceLength(rest);
        std::string piece;
        const auto c = static_cast<unsigned char>(rest[0]);
        if (len == 0) {
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        } else if (len == 1 && (c < 0x20 || c == 0x7F)) {
            switch (c) {
                case '\n':
                    piece = "\\n";
                    break;
                case '\r':
                    piece = "\\r";
                    break;
                case '\t':
                    piece = "\\t";
                    break;
                default:
                    piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            }
        } else if (len == 2 && c == 0xC2 && static_cast<unsigned char>(rest[1]) < 0xA0) {
            const auto d = static_cast<unsigned char>(rest[1]);  // C1 control U+0080..U+009F
            piece = {'\\', 'u', '0', '0', kHex[d >> 4], kHex[d & 15]};
        } else {
            piece = std::string(rest.substr(0, len));
        }
        // The limit applies to the escaped text, while the note counts source bytes and comes on
        // top: of 1000 newlines 512 fit as \n, and 488 are reported as cut.
        if (out.size() + piece.size() > kMaxLineBytes) {
            out += " ... (" + std::to_string(text.size() - i) + " more bytes cut)";
            return out;
        }
        out += piece;
        i += len == 0 ? 1 : len;
    }
    return out;
}

void Log::Info(std::string_view raw) {
    if (tCapture) {
        tCapture->emplace_back(raw);  // cleaned when the owner logs it
        return;
    }
    auto& s = State();
    const std::string clean = OneLine(raw);
    const std::string_view line = clean;
    s.lines.emplace_back(line);
    // With tracing on, Emit prints the line to stdout, so the stderr copy is left out.
    if (!s.quiet && !s.trace) {
        std::fprintf(stderr, "pinyin-pets: %.*s\n", static_cast<int>(line.size()), line.data());
    }
    Emit("log", line);
}

void Log::CaptureOnThisThread(std::vector<std::string>* sink) {
    tCapture = sink;
}

void Log::Trace(std::string_view kind, std::string_view text) {
    Emit(OneLine(kind), OneLine(text));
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
    // Ids are not reused, so an old id cannot remove a later observer.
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
