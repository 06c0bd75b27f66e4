// Diagnostics log and the event trace (--trace): one plain line per event.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
  public:
    // Writes one diagnostics line (stderr; with tracing also "<t> log <line>" on stdout).
    // The text goes through OneLine first, so whatever it carries it stays one line.
    static void Info(std::string_view line);

    // Trace events: "<t> scene <name>", "<t> sound <name>", "<t> save". Kind and text go
    // through OneLine like Info's line.
    static void Trace(std::string_view kind, std::string_view text = {});

    // The text made safe for one line of a terminal or a trace: control characters (C0,
    // DEL, C1) and bytes that are not UTF-8 are written as escapes (\n, \t, \r, \xNN,
    // \u0085), and a text longer than kMaxLineBytes is cut at a character boundary with a
    // note of how much was left out.
    static std::string OneLine(std::string_view text);
    static constexpr size_t kMaxLineBytes = 1024;

    static void SetTraceEnabled(bool on);
    static bool TraceEnabled();
    static void SetQuiet(bool quiet);  // no stderr copy (tests)

    // Observers see every line (kind, text); tests use them to check what was logged.
    using Observer = std::function<void(std::string_view kind, std::string_view text)>;
    static int AddObserver(Observer fn);
    static void RemoveObserver(int id);

    // While set on a thread, that thread's diagnostics lines go into sink instead of out (a
    // worker thread collects them so that its owner logs them on the main thread). Null ends it.
    static void CaptureOnThisThread(std::vector<std::string>* sink);

    // Every "log" line since the last Clear (for tests).
    static const std::vector<std::string>& Lines();
    static void ClearLines();
};

}  // namespace engine
