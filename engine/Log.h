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
    static void Info(std::string_view line);

    // Trace events: "<t> scene <name>", "<t> sound <name>", "<t> save".
    static void Trace(std::string_view kind, std::string_view text = {});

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
