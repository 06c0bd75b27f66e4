// Speaks the speech manifest with espeak-ng into audio/{name}.wav, in parallel, and checks
// that every letter (in every tone) and every word of the content has a line in it.
//
// Manifest lines: name<TAB>voice<TAB>text[<TAB>options]; '#' comments and blank lines are
// skipped. Options are extra espeak-ng settings from a fixed list (-p pitch, -s speed,
// -a amplitude, -g word gap). A clip is rendered again only when its line changed.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/ToolSupport.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    int line = 0;
    std::string name;
    std::string voice;
    std::string text;
    std::vector<std::string> options;

    // What the clip depends on; a clip is kept while its key stays the same.
    std::string Key() const {
        std::string k = voice + "\t";
        for (const std::string& o : options) k += o + " ";
        return k + "\t" + text;
    }
};

const std::set<std::string> kVoices = {"cmn", "cmn-latn-pinyin"};

struct OptionRange {
    const char* flag;
    long lo, hi;
};
constexpr OptionRange kOptions[] = {{"-p", 0, 99}, {"-s", 80, 450}, {"-a", 0, 200}, {"-g", 0, 100}};

std::vector<Entry> ParseManifest(const fs::path& path) {
    std::vector<Entry> entries;
    std::map<std::string, int> seen;
    const std::string file = path.string();
    for (const tools::SourceLine& line : tools::ReadLines(path)) {
        if (tools::IsCommentOrBlank(line.text)) continue;
        auto fail = [&](const std::string& reason) {
            throw tools::SourceError(file, line.number, reason);
        };
        std::vector<std::string> f = tools::SplitTabs(line.text);
        if (f.size() < 3 || f.size() > 4)
            fail("expected name<TAB>voice<TAB>text[<TAB>options], found " +
                 std::to_string(f.size()) + " tab-separated field(s)");
        Entry e;
        e.line = line.number;
        e.name = std::string(tools::Trim(f[0]));
        e.voice = std::string(tools::Trim(f[1]));
        e.text = std::string(tools::Trim(f[2]));
        if (!tools::IsResourceName(e.name))
            fail("'" + e.name +
                 "' is not a sound name (letters, digits, _ and - in parts "
                 "separated by /)");
        if (!kVoices.count(e.voice))
            fail("unknown voice '" + e.voice + "' (use cmn-latn-pinyin or cmn)");
        if (e.text.empty()) fail("the text of " + e.name + " is empty");
        for (unsigned char c : e.text)
            if (c < 0x20) fail("the text of " + e.name + " holds a control character");
        if (f.size() == 4) {
            std::vector<std::string> o = tools::SplitWhitespace(f[3]);
            for (size_t i = 0; i < o.size(); i += 2) {
                const OptionRange* opt = nullptr;
                for (const OptionRange& r : kOptions)
                    if (o[i] == r.flag) opt = &r;
                if (!opt) fail("option '" + o[i] + "' is not one of -p -s -a -g");
                long v = 0;
                if (i + 1 >= o.size() || !tools::ParseInt(o[i + 1], v) || v < opt->lo ||
                    v > opt->hi)
                    fail("option " + o[i] + " needs a number from " + std::to_string(opt->lo) +
                         " to " + std::to_string(opt->hi));
                e.options.push_back(o[i]);
                e.options.push_back(o[i + 1]);
            }
        }
        auto [it, fresh] = seen.emplace(e.name, line.number);
        if (!fresh)
            fail("duplicate name " + e.name + " (first on line " + std::to_string(it->second) +
                 ")");
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<fs::path> JsonFiles(const fs::path& dir) {
    if (!fs::is_directory(dir)) throw tools::ToolError("no content folder " + dir.string());
    std::vector<fs::path> files;
    for (const auto& de : fs::directory_iterator(dir))
        if (de.is_regular_file() && de.path().extension() == ".json") files.push_back(de.path());
    std::sort(files.begin(), files.end());
    return files;
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw tools::ToolError("cannot read " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::exception& e) {
        throw tools::SourceError(file.string(), 1, std::string("not valid JSON: ") + e.what());
    }
}

// Every sound name the content asks for must be spoken by the manifest.
void CheckContent(const std::vector<Entry>& entries, const fs::path& manifest,
                  const fs::path& letters, const fs::path& words) {
    std::set<std::string> names;
    for (const Entry& e : entries) names.insert(e.name);
    auto require = [&](const fs::path& file, const std::string& name) {
        if (!names.count(name))
            throw tools::SourceError(file.string(), 1,
                                     "sound " + name + " has no line in " + manifest.string());
    };
    if (!letters.empty()) {
        for (const fs::path& file : JsonFiles(letters)) {
            nlohmann::json j = ReadJson(file);
            if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer())
                throw tools::SourceError(file.string(), 1, "a letter needs an integer \"id\"");
            long id = j["id"].get<long>();
            for (int tone = 0; tone <= 4; ++tone)
                require(file, std::to_string(id) + "-" + std::to_string(tone));
        }
    }
    if (!words.empty()) {
        for (const fs::path& file : JsonFiles(words)) {
            nlohmann::json j = ReadJson(file);
            if (!j.is_object() || !j.contains("audio") || !j["audio"].is_string())
                throw tools::SourceError(file.string(), 1, "a word needs a string \"audio\"");
            require(file, j["audio"].get<std::string>());
        }
    }
}

// Syllables a text should be spoken as: one per Chinese character, one per tone number of
// its pinyin.
int ExpectedSyllables(const std::string& text) {
    int n = 0;
    bool inDigits = false;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool digit = c >= '0' && c <= '9';
        if (digit && !inDigits) ++n;
        inDigits = digit;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char32_t cp = 0;
        if (len == 3 && i + 2 < text.size())
            cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
        if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF)) ++n;
        i += len;
    }
    return n;
}

// espeak-ng prints the phonemes it spoke; every Mandarin syllable carries one tone contour
// (a run of digits). A "(en)" switch, or a count of contours other than the text's
// syllables, means the text was read as English, spelled letter by letter (as "v3" is) or
// with a syllable doubled (as some dictionary words are).
std::string MandarinProblem(const std::string& text, const std::string& phonemes) {
    std::string shown(tools::Trim(phonemes.substr(0, 160)));
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    if (phonemes.find("(en)") != std::string::npos)
        return "is read as English (phonemes: " + shown + ")";
    int spoken = 0;
    bool inDigits = false;
    for (char c : phonemes) {
        bool digit = c >= '0' && c <= '9';
        if (digit && !inDigits) ++spoken;
        inDigits = digit;
    }
    int expected = ExpectedSyllables(text);
    if (spoken != expected)
        return "is read as " + std::to_string(spoken) + " syllable(s), not " +
               std::to_string(expected) + " (phonemes: " + shown + ")";
    return {};
}

constexpr const char* kCacheHeader = "# speech_gen clips v1";

std::map<std::string, std::string> LoadCache(const fs::path& file) {
    std::map<std::string, std::string> cache;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != kCacheHeader) return cache;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos) cache[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return cache;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::RunTool("speech_gen", [&] {
        fs::path manifest, out, letters, words;
        bool checkOnly = false;
        unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw tools::ToolError(a + " needs a value");
                return argv[++i];
            };
            if (a == "--manifest")
                manifest = value();
            else if (a == "--out")
                out = value();
            else if (a == "--letters")
                letters = value();
            else if (a == "--words")
                words = value();
            else if (a == "--check")
                checkOnly = true;
            else if (a == "--jobs") {
                long n = 0;
                if (!tools::ParseInt(value(), n) || n < 1 || n > 256)
                    throw tools::ToolError("--jobs needs a number from 1 to 256");
                jobs = static_cast<unsigned>(n);
            } else {
                throw tools::ToolError("unknown option " + a);
            }
        }
        if (manifest.empty() || (out.empty() && !checkOnly))
            throw tools::ToolError(
                "usage: speech_gen --manifest FILE --out DIR [--letters DIR] [--words DIR] "
                "[--jobs N] [--check]");

        std::vector<Entry> entries = ParseManifest(manifest);
        CheckContent(entries, manifest, letters, words);
        if (checkOnly) return 0;

        fs::create_directories(out);
        const fs::path cacheFile = out / ".speech-clips";
        std::map<std::string, std::string> cache = LoadCache(cacheFile);
        std::vector<const Entry*> todo;
        std::set<std::string> live;
        for (const Entry& e : entries) {
            live.insert(e.name);
            fs::path wav = out / (e.name + ".wav");
            auto it = cache.find(e.name);
            if (it == cache.end() || it->second != e.Key() || !fs::exists(wav)) {
                todo.push_back(&e);
                fs::create_directories(wav.parent_path());
            }
        }
        // Clips of lines that left the manifest go too, so nothing stale passes for content.
        for (const auto& [name, key] : cache)
            if (!live.count(name)) fs::remove(out / (name + ".wav"));

        std::atomic<size_t> next{0};
        std::mutex mu;
        std::map<int, std::string> failures;
        std::set<std::string> rendered;
        auto worker = [&] {
            while (true) {
                size_t i = next.fetch_add(1);
                if (i >= todo.size()) return;
                const Entry& e = *todo[i];
                fs::path wav = out / (e.name + ".wav");
                fs::path tmp = wav;
                tmp += ".part";
                std::vector<std::string> cmd = {"espeak-ng", "-v", e.voice};
                cmd.insert(cmd.end(), e.options.begin(), e.options.end());
                cmd.insert(cmd.end(), {"-x", "-w", tmp.string(), "--", e.text});
                std::string phonemes, err, problem;
                try {
                    int rc = tools::RunProgram(cmd, &phonemes, &err);
                    std::error_code ec;
                    if (rc != 0)
                        problem = "espeak-ng failed (" + std::to_string(rc) + "): " + err;
                    else if (std::string m = MandarinProblem(e.text, phonemes); !m.empty())
                        problem = "espeak-ng voice " + e.voice + ": '" + e.text + "' " + m;
                    else if (!fs::exists(tmp) || fs::file_size(tmp) <= 44)
                        problem = "espeak-ng wrote no sound";
                    else
                        fs::rename(tmp, wav, ec);
                    if (problem.empty() && ec) problem = "cannot write " + wav.string();
                } catch (const std::exception& ex) {
                    problem = ex.what();
                }
                std::error_code ignore;
                fs::remove(tmp, ignore);
                std::lock_guard<std::mutex> lock(mu);
                if (problem.empty()) {
                    rendered.insert(e.name);
                } else {
                    while (!problem.empty() && (problem.back() == '\n' || problem.back() == ' '))
                        problem.pop_back();
                    failures[e.line] = problem;
                }
            }
        };
        std::vector<std::thread> pool;
        for (unsigned k = 0; k < std::min<size_t>(jobs, todo.size()); ++k)
            pool.emplace_back(worker);
        for (std::thread& t : pool) t.join();

        std::ostringstream cacheText;
        cacheText << kCacheHeader << "\n";
        for (const Entry& e : entries) {
            bool ok =
                rendered.count(e.name) || (cache.count(e.name) && cache[e.name] == e.Key() &&
                                           std::find(todo.begin(), todo.end(), &e) == todo.end());
            if (ok) cacheText << e.name << "\t" << e.Key() << "\n";
        }
        tools::WriteFileAtomically(cacheFile, cacheText.str());
        for (const auto& [line, problem] : failures)
            std::cerr << manifest.string() << ":" << line << ": " << problem << "\n";
        return failures.empty() ? 0 : 1;
    });
}
