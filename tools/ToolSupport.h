// Shared helpers of the asset generators: source-line errors, text splitting, child processes.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A fault in a source file. what() is the complete "file:line: reason" line.
class SourceError : public std::runtime_error {
  public:
    SourceError(const std::string& file, int line, const std::string& reason);
};

// A fault that belongs to no source line (missing font, unwritable folder, failed program).
class ToolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One line of a line-oriented source file with its 1-based number.
struct SourceLine {
    int number = 0;
    std::string text;
};

// Reads a text file line by line (CR of CRLF endings dropped); throws ToolError if unreadable.
std::vector<SourceLine> ReadLines(const std::filesystem::path& file);

// True for a blank line or one whose first non-blank character is '#'.
bool IsCommentOrBlank(std::string_view line);

std::vector<std::string> SplitTabs(std::string_view line);
std::vector<std::string> SplitWhitespace(std::string_view text);
std::string_view Trim(std::string_view text);

// Strict number parsing: the whole text must be the number.
bool ParseInt(std::string_view text, long& out);
bool ParseDouble(std::string_view text, double& out);

// A resource name: segments of [A-Za-z0-9_-] separated by '/', no empty, '.' or '..' segment.
bool IsResourceName(std::string_view name);

// Runs a program with an argument vector (no shell; the program is looked up in PATH).
// Returns its exit status (128 + signal when killed); stdout is captured into *out when
// given, otherwise inherited; stderr is captured into *err when given. Throws ToolError
// when the program cannot be started.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr,
               std::string* err = nullptr);

// Writes a whole file through a temporary sibling and a rename; throws ToolError on failure.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view content);

// Runs main-like work and turns the errors above into one stderr line and exit status 1.
template <typename Fn>
int RunTool(const char* tool, Fn&& fn);

}  // namespace tools

#include <iostream>

template <typename Fn>
int tools::RunTool(const char* tool, Fn&& fn) {
    try {
        return fn();
    } catch (const SourceError& e) {
        std::cerr << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << tool << ": " << e.what() << "\n";
    }
    return 1;
}
