// Shared helpers of the asset generators: source-line errors, text splitting, child processes.
#include "tools/ToolSupport.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

// Splits text files into numbered lines and fields, checks numbers and names, runs child programs
// and replaces files. The functions share no state. The text checks answer bad input with false,
// while file and process failures throw ToolError. Line numbers from ReadLines count from 1 and
// fit the line argument of SourceError. RunProgram hands the environ declared here to the child,
// so it inherits the caller's environment.
extern char** environ;

namespace tools {

SourceError::SourceError(const std::string& file, int line, const std::string& reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason) {}

// Blank and comment lines are kept, so each number matches the line's place in the file. A final
// newline adds no extra entry, and one trailing carriage return is dropped, so CRLF files read
// like LF ones.
std::vector<SourceLine> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ToolError("cannot read " + file.string());
    std::vector<SourceLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({number, text});
    }
    return lines;
}

bool IsCommentOrBlank(std::string_view line) {
    std::string_view t = Trim(line);
    return t.empty() || t.front() == '#';
}

// Empty fields are kept so columns hold their positions: "a", two tabs and "b" give "a", "" and
// "b". An empty line gives one empty field, never an empty list.
std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        parts.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return parts;
}

// Runs of blanks count as one separator and blanks at the ends yield nothing, so unlike SplitTabs
// this returns no empty parts.
std::vector<std::string> SplitWhitespace(std::string_view text) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) parts.emplace_back(text.substr(start, i - start));
    }
    return parts;
}

// The result is a view into the caller's text and must not outlive it. Text of only blanks gives
// an empty view.
std::string_view Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return text.substr(b, e - b);
}

// The whole text must be a number: "12x", " 12" and "+12" all fail, as does a value too large for
// long. Use out only after true, since "12x" still stores 12 before failing.
bool ParseInt(std::string_view text, long& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool IsResourceName(std::string_view name) {
    if (name.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        std::string_view seg =
            name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        // An empty segment means a leading, trailing or doubled slash. Dots fail the character
        // test below, so neither ".." nor a file extension gets through.
        if (seg.empty()) return false;
        for (char c : seg) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
            if (!ok) return false;
        }
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

namespace {

// Closes a descriptor once; used for the pipe ends of a child.
struct Fd {
    // -1 means nothing to close, which is also the state of a stream the caller did not ask for.
    int fd = -1;
    ~Fd() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

}  // namespace

// Starts the child, collects its output until both pipes end, then reaps it. A null out or err
// leaves that stream shared with the parent; otherwise output is appended to the string. The
// program is looked up on PATH.
int RunProgram(const std::vector<std::string>& argv, std::string* out, std::string* err) {
    if (argv.empty()) throw ToolError("no program to run");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (out && ::pipe(outPipe) != 0) throw ToolError("pipe: " + std::string(strerror(errno)));
    Fd outRead{outPipe[0]}, outWrite{outPipe[1]};
    if (err && ::pipe(errPipe) != 0) throw ToolError("pipe: " + std::string(strerror(errno)));
    Fd errRead{errPipe[0]}, errWrite{errPipe[1]};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out) {
        // The actions run in the child in this order, so the pipe must be copied to descriptor 1
        // before its original ends are closed.
        posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
        posix_spawn_file_actions_addclose(&actions, outRead.fd);
        posix_spawn_file_actions_addclose(&actions, outWrite.fd);
    }
    if (err) {
        posix_spawn_file_actions_adddup2(&actions, errWrite.fd, 2);
        posix_spawn_file_actions_addclose(&actions, errRead.fd);
        posix_spawn_file_actions_addclose(&actions, errWrite.fd);
    }
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (rc != 0) throw ToolError("cannot start " + argv[0] + ": " + strerror(rc));
    // The parent must drop its write ends, or the reads below would never see end of file.
    outWrite.Close();
    errWrite.Close();

    // Drain both pipes together so a chatty child never blocks on a full pipe.
    std::string* sinks[2] = {out, err};
    Fd* reads[2] = {&outRead, &errRead};
    while (true) {
        pollfd fds[2];
        int n = 0;
        int which[2];
        for (int i = 0; i < 2; ++i) {
            if (reads[i]->fd >= 0) {
                fds[n] = {reads[i]->fd, POLLIN, 0};
                // Closed pipes are left out of fds, so which maps back to the stream: with stdout
                // finished, fds[0] is stderr and which[0] is 1.
                which[n++] = i;
            }
        }
        if (n == 0) break;
        if (::poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < n; ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t got = ::read(fds[k].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[which[k]]->append(buf, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // End of file or a real read error retires the pipe; an interrupted read leaves it
                // open for the next round.
                reads[which[k]]->Close();
            }
        }
    }

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw ToolError("waitpid: " + std::string(strerror(errno)));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell convention: a child killed by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// The content goes to a sibling ".tmp" file first, so a failed write leaves the old file
// untouched. The inner block closes the stream before the rename.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        if (!o) throw ToolError("cannot write " + tmp.string());
        o.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!o) throw ToolError("cannot write " + tmp.string());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) throw ToolError("cannot rename " + tmp.string() + ": " + ec.message());
}

}  // namespace tools
