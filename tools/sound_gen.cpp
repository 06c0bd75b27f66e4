// Synthesises the sound effects and background music of the app with sox from the effects
// source into audio/{name}.wav, several clips at a time. sox runs with an argument vector,
// never through a shell.
//
// Source lines ('#' comments and blank lines skipped), fields separated by tabs:
//   effect  NAME  sox effects          -> sox -n -r 44100 -c 1 -b 16 NAME.wav <effects>
//   music   NAME  BEAT  WAVE  GAIN  NOTES
// A music piece is one or more consecutive music lines of the same name (its voices), mixed
// together. BEAT is the length of one note step in seconds; WAVE a sox synth type; GAIN the
// voice's level in dB; NOTES one step each: a note (C4, F#5, Bb3), '.' to hold the note
// before, '-' for silence. All voices of a piece have the same steps; a piece lasts 8 to 16 s
// and ends where it began, so it loops.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/ToolSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMinLoop = 8.0, kMaxLoop = 16.0;
const std::vector<std::string> kSoxOutput = {"-r", "44100", "-c", "1", "-b", "16"};
const std::set<std::string> kWaves = {"sine",     "square",    "triangle",
                                      "sawtooth", "trapezium", "pluck"};
// Effects that read or write files of their own, or split the output.
const std::set<std::string> kRefused = {"noiseprof", "noisered", "newfile", "restart"};

struct Voice {
    int line = 0;
    double beat = 0;
    std::string wave;
    double gain = 0;
    std::vector<std::string> steps;
};

struct Clip {
    int line = 0;
    std::string name;
    bool music = false;
    std::vector<std::string> effects;  // effect clips
    std::vector<Voice> voices;         // music clips
};

// MIDI number of a note name such as C4, F#5 or Bb3; -1 when it is not one.
int NoteNumber(const std::string& s) {
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                             {'G', 7}, {'A', 9}, {'B', 11}};
    if (s.size() < 2 || !base.count(s[0])) return -1;
    int n = base.at(s[0]);
    size_t i = 1;
    if (s[i] == '#')
        ++n, ++i;
    else if (s[i] == 'b')
        --n, ++i;
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '8') return -1;
    return n + 12 * (s[i] - '0' + 1);
}

bool IsSoxToken(const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == ':' || c == '%' || c == '+' || c == '-';
    });
}

std::vector<Clip> ParseSource(const fs::path& path) {
    const std::string file = path.string();
    std::vector<Clip> clips;
    std::map<std::string, int> seen;
    for (const tools::SourceLine& line : tools::ReadLines(path)) {
        if (tools::IsCommentOrBlank(line.text)) continue;
        auto fail = [&](const std::string& reason) {
            throw tools::SourceError(file, line.number, reason);
        };
        std::vector<std::string> f = tools::SplitTabs(line.text);
        for (std::string& s : f) s = std::string(tools::Trim(s));
        const std::string kind = f[0];
        if (kind != "effect" && kind != "music")
            fail("a line starts with effect or music, not '" + kind + "'");
        if (f.size() < 2 || !tools::IsResourceName(f[1]))
            fail("the second field must be a sound name");
        const std::string& name = f[1];
        bool continuesPiece =
            kind == "music" && !clips.empty() && clips.back().music && clips.back().name == name;
        if (!continuesPiece) {
            auto [it, fresh] = seen.emplace(name, line.number);
            if (!fresh)
                fail("duplicate name " + name + " (first on line " + std::to_string(it->second) +
                     ")");
            clips.push_back(Clip{line.number, name, kind == "music", {}, {}});
        }
        Clip& clip = clips.back();
        if (kind == "effect") {
            if (f.size() != 3) fail("expected effect<TAB>name<TAB>sox effects");
            clip.effects = tools::SplitWhitespace(f[2]);
            if (clip.effects.empty() || clip.effects[0] != "synth")
                fail("an effect starts with the synth effect");
            for (const std::string& t : clip.effects) {
                if (!IsSoxToken(t)) fail("'" + t + "' is not a plain sox argument");
                if (kRefused.count(t)) fail("the sox effect " + t + " is not allowed here");
            }
            continue;
        }
        if (f.size() != 6) fail("expected music<TAB>name<TAB>beat<TAB>wave<TAB>gain<TAB>notes");
        Voice v;
        v.line = line.number;
        if (!tools::ParseDouble(f[2], v.beat) || v.beat < 0.05 || v.beat > 2)
            fail("the beat must be seconds from 0.05 to 2, got '" + f[2] + "'");
        if (!kWaves.count(f[3])) fail("unknown wave '" + f[3] + "'");
        v.wave = f[3];
        if (!tools::ParseDouble(f[4], v.gain) || v.gain < -60 || v.gain > 0)
            fail("the gain must be dB from -60 to 0, got '" + f[4] + "'");
        v.steps = tools::SplitWhitespace(f[5]);
        if (v.steps.empty()) fail("a voice needs notes");
        for (const std::string& s : v.steps)
            if (s != "." && s != "-" && NoteNumber(s) < 0) fail("'" + s + "' is not a note");
        if (v.steps[0] == ".") fail("a voice cannot start by holding a note");
        if (!clip.voices.empty()) {
            const Voice& first = clip.voices.front();
            if (v.beat != first.beat || v.steps.size() != first.steps.size())
                fail("every voice of " + name +
                     " needs the beat and step count of its first "
                     "voice (" +
                     std::to_string(first.steps.size()) + " steps of " + f[2] + " s)");
        } else {
            double length = v.beat * static_cast<double>(v.steps.size());
            if (length < kMinLoop - 1e-9 || length > kMaxLoop + 1e-9)
                fail(name + " lasts " + std::to_string(length) + " s; a loop lasts 8 to 16 s");
        }
        clip.voices.push_back(std::move(v));
    }
    return clips;
}

std::string Num(double v) {
    std::ostringstream o;
    o.precision(6);
    o << v;
    return o.str();
}

void Sox(std::vector<std::string> args) {
    args.insert(args.begin(), "sox");
    std::string err;
    int rc = tools::RunProgram(args, nullptr, &err);
    if (rc != 0) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        throw tools::ToolError("sox failed (" + std::to_string(rc) + "): " + err);
    }
}

// One voice as a chain of sox effect chains, one per note: each note sounds for its steps
// and fades out at its end, so consecutive notes and the loop's seam do not click.
void RenderVoice(const Voice& v, const fs::path& wav) {
    std::vector<std::string> args = {"-n"};
    args.insert(args.end(), kSoxOutput.begin(), kSoxOutput.end());
    args.push_back(wav.string());
    bool first = true;
    for (size_t i = 0; i < v.steps.size();) {
        size_t len = 1;
        while (i + len < v.steps.size() && v.steps[i + len] == ".") ++len;
        double dur = v.beat * static_cast<double>(len);
        if (!first) args.push_back(":");
        first = false;
        int note = NoteNumber(v.steps[i]);
        if (note < 0) {
            args.insert(args.end(), {"synth", Num(dur), "sine", "440", "vol", "0"});
        } else {
            double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
            double attack = v.wave == "pluck" ? 0.002 : 0.02;
            double release = std::min(dur * 0.4, v.wave == "pluck" ? 0.05 : 0.12);
            args.insert(args.end(), {"synth", Num(dur), v.wave, Num(hz), "fade", "q", Num(attack),
                                     Num(dur), Num(release)});
        }
        i += len;
    }
    Sox(args);
}

void RenderClip(const Clip& clip, const fs::path& out) {
    fs::path wav = out / (clip.name + ".wav");
    fs::path part = wav;
    part += ".part.wav";
    if (!clip.music) {
        std::vector<std::string> args = {"-n"};
        args.insert(args.end(), kSoxOutput.begin(), kSoxOutput.end());
        args.push_back(part.string());
        args.insert(args.end(), clip.effects.begin(), clip.effects.end());
        Sox(args);
    } else {
        std::vector<fs::path> voices;
        for (size_t k = 0; k < clip.voices.size(); ++k) {
            fs::path v = wav;
            v += ".voice" + std::to_string(k) + ".wav";
            RenderVoice(clip.voices[k], v);
            voices.push_back(v);
        }
        // Mix at each voice's level, soften the pluck attacks, then bring the whole loop to a
        // quiet common peak.
        std::vector<std::string> args;
        if (voices.size() > 1) args.push_back("-m");
        for (size_t k = 0; k < voices.size(); ++k) {
            args.push_back("-v");
            args.push_back(Num(std::pow(10.0, clip.voices[k].gain / 20.0)));
            args.push_back(voices[k].string());
        }
        args.push_back(part.string());
        args.insert(args.end(), {"lowpass", "5000", "gain", "-n", "-9"});
        Sox(args);
        for (const fs::path& v : voices) fs::remove(v);
    }
    fs::rename(part, wav);
}

}  // namespace

int main(int argc, char** argv) {
    return tools::RunTool("sound_gen", [&] {
        fs::path source, out;
        bool checkOnly = false;
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            if (a == "--check") {
                checkOnly = true;
            } else if ((a == "--source" || a == "--out") && i + 1 < argc) {
                (a == "--source" ? source : out) = argv[++i];
            } else {
                throw tools::ToolError("unknown option " + a);
            }
        }
        if (source.empty() || (out.empty() && !checkOnly))
            throw tools::ToolError("usage: sound_gen --source FILE --out DIR [--check]");
        std::vector<Clip> clips = ParseSource(source);
        if (checkOnly) return 0;
        for (const Clip& c : clips) fs::create_directories((out / c.name).parent_path());

        std::atomic<size_t> next{0};
        std::mutex mu;
        std::map<int, std::string> failures;
        auto worker = [&] {
            while (true) {
                size_t i = next.fetch_add(1);
                if (i >= clips.size()) return;
                try {
                    RenderClip(clips[i], out);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(mu);
                    failures[clips[i].line] = e.what();
                }
            }
        };
        unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> pool;
        for (unsigned k = 0; k < std::min<size_t>(jobs, clips.size()); ++k)
            pool.emplace_back(worker);
        for (std::thread& t : pool) t.join();
        for (const auto& [line, problem] : failures)
            std::cerr << source.string() << ":" << line << ": " << problem << "\n";
        return failures.empty() ? 0 : 1;
    });
}
