// Writing and reading the saved progress document.
#include "game/save/SaveDocument.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

#include "engine/Json.h"
#include "engine/Portability.h"
#include "game/content/GameDefine.h"

namespace SaveDocument {

// ---------------------------------------------------------------- writing

namespace {

// Runs work(from, to) over [0, n) in up to four parts side by side (one part without threads,
// or for fewer than `least` items).
template <typename Work>
void InParts(size_t n, size_t least, Work&& work) {
    size_t parts = 1;
    if constexpr (engine::kHasThreads) {
        // hardware_concurrency may return 0 when the count is unknown; the max keeps parts at 1 or
        // more, and parts is a divisor below.
        const size_t cores = std::max(1u, std::thread::hardware_concurrency());
        if (n >= least) parts = std::min<size_t>({4, cores, n});
    }
    std::vector<std::thread> helpers;
    // Each part ends where the next begins, so no item is missed or done twice. With n = 18 and 4
    // parts the ranges are 0-4, 4-9, 9-13 and 13-18, the end not included. The calling thread
    // takes the first range itself.
    for (size_t p = 1; p < parts; ++p)
        helpers.emplace_back(work, n * p / parts, n * (p + 1) / parts);
    work(size_t{0}, n / parts);
    // The work refers to variables of the caller, so no helper may still be running when this
    // returns. The join also makes what the helpers wrote visible to the caller.
    for (std::thread& t : helpers) t.join();
}

// Reports below this many are read and written on one thread.
constexpr size_t kReportsForParts = 16;

void WriteIntArray(engine::JsonWriter& w, const std::vector<int32_t>& list) {
    w.BeginArray();
    for (int32_t v : list) w.Int(v);
    w.EndArray();
}

void WriteStringArray(engine::JsonWriter& w, const std::vector<std::string>& list) {
    w.BeginArray();
    for (const std::string& s : list) w.String(s);
    w.EndArray();
}

// The three optional members are written as null when unset, which is not the same as an empty
// string or an empty list. NullableString and NullableList turn null back into unset, so the
// difference survives a save and a load.
void WriteSlot(engine::JsonWriter& w, const BaseData& slot) {
    w.BeginObject();
    w.Key("bi").Int(slot.bi);
    w.Key("bs");
    if (slot.bs) {
        w.String(*slot.bs);
    } else {
        w.Null();
    }
    w.Key("arrayInt");
    if (slot.arrayInt) {
        WriteIntArray(w, *slot.arrayInt);
    } else {
        w.Null();
    }
    w.Key("arrayStr");
    if (slot.arrayStr) {
        WriteStringArray(w, *slot.arrayStr);
    } else {
        w.Null();
    }
    w.Key("version").Int(slot.version);
    w.Key("version_int").Int(slot.version_int);
    w.EndObject();
}

// Unset letters and words are written as null, also inside the two lists, so the other entries of
// a list keep their positions when Question reads it back.
void WriteQuestion(engine::JsonWriter& w, const ExamData& q) {
    w.BeginObject();
    w.Key("examType").Int(q.examType);
    w.Key("letter");
    WriteLetter(w, q.letter.get());
    w.Key("word");
    WriteWord(w, q.word.get());
    w.Key("wordTip");
    WriteLetter(w, q.wordTip.get());
    w.Key("pitch").Int(q.pitch);
    w.Key("answerLetter");
    WriteLetter(w, q.answerLetter.get());
    w.Key("answerWord");
    WriteWord(w, q.answerWord.get());
    w.Key("answerPitch").Int(q.answerPitch);
    w.Key("paramLetter").BeginArray();
    for (const LetterPtr& l : q.paramLetter) WriteLetter(w, l.get());
    w.EndArray();
    w.Key("paramWord").BeginArray();
    for (const WordPtr& word : q.paramWord) WriteWord(w, word.get());
    w.EndArray();
    w.Key("result").Int(q.result);
    w.EndObject();
}

void WriteReportText(engine::JsonWriter& w, const ExamReportData& r) {
    w.BeginObject();
    w.Key("examTime").String(r.examTime);
    w.Key("grade").Int(r.grade);
    w.Key("exam").BeginArray();
    for (const ExamData& q : r.exam) WriteQuestion(w, q);
    w.EndArray();
    w.EndObject();
}

// The report's text, from its kept copy when that still matches the report.
const std::string& ReportText(const ExamReportData& r) {
    // Three things decide whether the kept text is current: the grade, the number of questions and
    // the exam time. The contents of the questions are not compared.
    const auto& kept = r.savedText;
    if (!kept || kept->grade != r.grade || kept->questions != r.exam.size() ||
        kept->examTime != r.examTime) {
        engine::JsonWriter one;
        WriteReportText(one, r);
        auto text = std::make_shared<ExamReportData::SavedText>();
        text->examTime = r.examTime;
        text->grade = r.grade;
        text->questions = r.exam.size();
        text->json = one.Take();
        // A new object takes the place of the old one, whose text is not edited, so a list filled
        // earlier by GatherReportTexts still has the text it took. The report is const here, yet
        // its kept copy changes: two threads must not do this for the same report.
        r.savedText = std::move(text);
    }
    return r.savedText->json;
}

}  // namespace

// A null pointer gives JSON null, which LetterValue reads back as an empty pointer. The member
// names here must stay the same as those LetterValue looks up, since it passes over a missing name
// without an error.
void WriteLetter(engine::JsonWriter& w, const Letter* letter) {
    if (!letter) {
        w.Null();
        return;
    }
    w.BeginObject();
    w.Key("letterType");
    const std::string_view typeName = GameDefine::ToName(letter->letterType);
    if (typeName.empty()) {
        w.Int(static_cast<int32_t>(letter->letterType));  // not a member: keep the number
    } else {
        w.String(typeName);
    }
    w.Key("id").Int(letter->id);
    w.Key("letter").String(letter->letter);
    w.Key("sprite");
    WriteStringArray(w, letter->sprite);
    w.Key("audio").String(letter->audio);
    w.Key("pitch").Int(letter->pitch);
    w.Key("pitchPos").Int(letter->pitchPos);
    w.Key("offsetIndex").Int(letter->offsetIndex);
    w.Key("offsetPos").Int(letter->offsetPos);
    w.Key("isAnswer").Int(letter->isAnswer);
    w.Key("selectAnswer").Int(letter->selectAnswer);
    w.EndObject();
}

void WriteWord(engine::JsonWriter& w, const Word* word) {
    if (!word) {
        w.Null();
        return;
    }
    w.BeginObject();
    w.Key("id").Int(word->id);
    w.Key("word").String(word->word);
    w.Key("letter");
    WriteStringArray(w, word->letter);
    w.Key("audio").String(word->audio);
    w.Key("pitch").Int(word->pitch);
    w.Key("isAnswer").Int(word->isAnswer);
    w.Key("selectAnswer").Int(word->selectAnswer);
    w.EndObject();
}

// Renders the missing or outdated texts ahead of time, so that a later GatherReportTexts finds
// them ready and only collects them. The reports must not be changed by others while this runs.
void KeepReportTexts(const AllGameData& data) {
    // Each report's text is its own: the parts touch different reports.
    InParts(data.ReportList.size(), kReportsForParts, [&data](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) ReportText(data.ReportList[i]);
    });
}

// The result stops right after the opening bracket of the report list and is not valid JSON by
// itself. Join adds the reports and the closing "]}", so ReportList has to stay the last member
// written here.
std::string WriteHead(const AllGameData& data) {
    engine::JsonWriter w;
    w.Reserve(4096);
    w.BeginObject();
    for (int i = 0; i < AllGameData::kSlotCount; ++i) {
        w.Key(AllGameData::kSlotNames[i]);
        WriteSlot(w, data.Slot(i));
    }
    w.Key("ReportList").BeginArray();
    return w.Take();
}

void GatherReportTexts(const AllGameData& data, ReportTexts& out) {
    out.clear();
    out.reserve(data.ReportList.size());
    for (const ExamReportData& r : data.ReportList) {
        // Called for its effect: it renews savedText when needed, so the pointer stored on the
        // next line is not null.
        ReportText(r);
        out.push_back(r.savedText);
    }
}

std::string Join(std::string_view head, const ReportTexts& reports) {
    // Two bytes for the closing "]}" and one per report for a comma. A head of 100 bytes with
    // reports of 50 and 60 reserves 214 and uses 213, because the first report has no comma before
    // it. The text therefore grows without a second allocation.
    size_t bytes = head.size() + 2;
    for (const auto& r : reports) bytes += r->json.size() + 1;
    std::string text;
    text.reserve(bytes);
    text += head;
    for (size_t i = 0; i < reports.size(); ++i) {
        if (i > 0) text += ',';
        text += reports[i]->json;
    }
    text += "]}";
    return text;
}

// Tells whether text is exactly what Join would return for the same head and reports, without
// building that string. It must follow Join's layout step by step: a change to the separators or
// the ending there has to be made here too.
bool JoinEquals(std::string_view text, std::string_view head, const ReportTexts& reports) {
    if (!text.starts_with(head)) return false;
    // Each matched piece is cut from the front of the view, so the next comparison starts where
    // the last one ended. The characters themselves are not copied.
    text.remove_prefix(head.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        if (i > 0) {
            if (!text.starts_with(',')) return false;
            text.remove_prefix(1);
        }
        if (!text.starts_with(reports[i]->json)) return false;
        text.remove_prefix(reports[i]->json.size());
    }
    // Compared as a whole and not as a prefix, so extra characters after the closing brackets make
    // the texts differ.
    return text == "]}";
}

std::string Write(const AllGameData& data) {
    ReportTexts reports;
    GatherReportTexts(data, reports);
    return Join(WriteHead(data), reports);
}

// ---------------------------------------------------------------- reading

namespace {

using Json = nlohmann::json;

// Reads members of one object; the first fault is kept and later reads do nothing.
class Reader {
  public:
    // Holds a reference to the caller's string, which must outlive the reader. The string is
    // written only when a fault is found.
    explicit Reader(std::string& error) : error_(error) {}

    bool failed() const { return failed_; }

    // Returns false in every case, so a reading method can report a fault and leave in one
    // statement. Faults after the first do not replace its message.
    bool Fail(const std::string& path, const std::string& what) {
        if (!failed_) {
            failed_ = true;
            error_ = path + ": " + what;
        }
        return false;
    }

    // Member name of obj, or null when it is absent (the target keeps its value).
    static const Json* Member(const Json& obj, const char* name) {
        // An absent member and a null one are treated differently: absent gives no pointer and the
        // target is left alone, while null goes on to the typed reader, which accepts or refuses
        // it. The pointer leads into obj and is valid only as long as obj is.
        auto it = obj.find(name);
        return it == obj.end() ? nullptr : &*it;
    }

    bool Int(const Json& v, const std::string& path, int32_t& out) {
        if (failed_) return false;
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // kind has its own range check, made in 64 bits before the value is narrowed. 2147483647
        // is accepted and 2147483648 is refused; 3.0 counts as a floating-point number and is
        // refused as not an integer.
        if (v.is_number_integer()) {
            if (v.is_number_unsigned()) {
                const auto u = v.get<uint64_t>();
                if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                    out = static_cast<int32_t>(u);
                    return true;
                }
            } else {
                const auto s = v.get<int64_t>();
                if (s >= std::numeric_limits<int32_t>::min() &&
                    s <= std::numeric_limits<int32_t>::max()) {
                    out = static_cast<int32_t>(s);
                    return true;
                }
            }
            return Fail(path, "integer outside the 32-bit range");
        }
        return Fail(path, std::string("expected an integer, found ") + v.type_name());
    }

    bool String(const Json& v, const std::string& path, std::string& out) {
        if (failed_) return false;
        if (!v.is_string()) {
            return Fail(path, std::string("expected a string, found ") + v.type_name());
        }
        out = v.get<std::string>();
        return true;
    }

    // Null clears the target here, whereas String refuses null. Any other value goes through
    // String and so gives the same error text.
    bool NullableString(const Json& v, const std::string& path, std::optional<std::string>& out) {
        if (failed_) return false;
        if (v.is_null()) {
            out.reset();
            return true;
        }
        std::string s;
        if (!String(v, path, s)) return false;
        out = std::move(s);
        return true;
    }

    bool Array(const Json& v, const std::string& path) {
        if (failed_) return false;
        if (v.is_array()) return true;
        return Fail(path, std::string("expected an array, found ") + v.type_name());
    }

    bool Object(const Json& v, const std::string& path) {
        if (failed_) return false;
        if (v.is_object()) return true;
        return Fail(path, std::string("expected an object, found ") + v.type_name());
    }

    // Replaces the contents of out. At a fault it stops and leaves the entries read so far in out;
    // the error names the place, such as "path[2]" for the third entry.
    bool IntList(const Json& v, const std::string& path, std::vector<int32_t>& out) {
        if (!Array(v, path)) return false;
        out.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            int32_t n = 0;
            if (!Int(v[i], Index(path, i), n)) return false;
            out.push_back(n);
        }
        return true;
    }

    bool StringList(const Json& v, const std::string& path, std::vector<std::string>& out) {
        if (!Array(v, path)) return false;
        out.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            std::string s;
            if (!String(v[i], Index(path, i), s)) return false;
            out.push_back(std::move(s));
        }
        return true;
    }

    template <typename T, typename Fn>
    bool NullableList(const Json& v, const std::string& path, std::optional<std::vector<T>>& out,
                      Fn readList) {
        if (failed_) return false;
        if (v.is_null()) {
            out.reset();
            return true;
        }
        // Read into a local list first, so a fault inside the list leaves out as it was. readList
        // is a method of this same reader, which means its fault also stops the later reads.
        std::vector<T> list;
        if (!(this->*readList)(v, path, list)) return false;
        out = std::move(list);
        return true;
    }

    bool LetterTypeValue(const Json& v, const std::string& path, GameDefine::LetterType& out) {
        if (failed_) return false;
        if (v.is_string()) {
            const auto name = v.get<std::string>();
            if (auto t = GameDefine::LetterTypeFromName(name)) {
                out = *t;
                return true;
            }
            return Fail(path, "\"" + name + "\" is not a letter type");
        }
        if (v.is_number_integer()) {
            int32_t n = 0;
            if (!Int(v, path, n)) return false;
            // Checked before the cast, so a number outside the enumeration never becomes a
            // LetterType. With a count of 5, for example, 0 to 4 would pass and 5 would be
            // refused.
            if (n < 0 || n >= GameDefine::kLetterTypeCount) {
                return Fail(path, std::to_string(n) + " is not a letter type");
            }
            out = static_cast<GameDefine::LetterType>(n);
            return true;
        }
        return Fail(path,
                    std::string("expected a letter type name or number, found ") + v.type_name());
    }

    // The results of the single reads are not looked at: once one fails, failed_ makes the rest do
    // nothing, and the last line reports it. Members read before the fault have already been
    // stored in slot.
    bool Slot(const Json& v, const std::string& path, BaseData& slot) {
        if (!Object(v, path)) return false;
        if (const Json* m = Member(v, "bi")) Int(*m, path + ".bi", slot.bi);
        if (const Json* m = Member(v, "bs")) NullableString(*m, path + ".bs", slot.bs);
        if (const Json* m = Member(v, "arrayInt")) {
            NullableList(*m, path + ".arrayInt", slot.arrayInt, &Reader::IntList);
        }
        if (const Json* m = Member(v, "arrayStr")) {
            NullableList(*m, path + ".arrayStr", slot.arrayStr, &Reader::StringList);
        }
        if (const Json* m = Member(v, "version")) Int(*m, path + ".version", slot.version);
        if (const Json* m = Member(v, "version_int")) {
            Int(*m, path + ".version_int", slot.version_int);
        }
        return !failed_;
    }

    bool LetterValue(const Json& v, const std::string& path, LetterPtr& out) {
        if (failed_) return false;
        if (v.is_null()) {
            out.reset();
            return true;
        }
        if (!Object(v, path)) return false;
        // Filled as a new object and handed to out only when every member was read, so a fault
        // leaves out untouched. Members absent from the document keep the defaults of a new
        // Letter.
        auto l = std::make_shared<Letter>();
        if (const Json* m = Member(v, "letterType")) {
            LetterTypeValue(*m, path + ".letterType", l->letterType);
        }
        if (const Json* m = Member(v, "id")) Int(*m, path + ".id", l->id);
        if (const Json* m = Member(v, "letter")) String(*m, path + ".letter", l->letter);
        if (const Json* m = Member(v, "sprite")) StringList(*m, path + ".sprite", l->sprite);
        if (const Json* m = Member(v, "audio")) String(*m, path + ".audio", l->audio);
        if (const Json* m = Member(v, "pitch")) Int(*m, path + ".pitch", l->pitch);
        if (const Json* m = Member(v, "pitchPos")) Int(*m, path + ".pitchPos", l->pitchPos);
        if (const Json* m = Member(v, "offsetIndex")) {
            Int(*m, path + ".offsetIndex", l->offsetIndex);
        }
        if (const Json* m = Member(v, "offsetPos")) Int(*m, path + ".offsetPos", l->offsetPos);
        if (const Json* m = Member(v, "isAnswer")) Int(*m, path + ".isAnswer", l->isAnswer);
        if (const Json* m = Member(v, "selectAnswer")) {
            Int(*m, path + ".selectAnswer", l->selectAnswer);
        }
        if (failed_) return false;
        out = std::move(l);
        return true;
    }

    bool WordValue(const Json& v, const std::string& path, WordPtr& out) {
        if (failed_) return false;
        if (v.is_null()) {
            out.reset();
            return true;
        }
        if (!Object(v, path)) return false;
        // Same scheme as LetterValue: a fresh Word, given to out only after a reading without
        // faults.
        auto w = std::make_shared<Word>();
        if (const Json* m = Member(v, "id")) Int(*m, path + ".id", w->id);
        if (const Json* m = Member(v, "word")) String(*m, path + ".word", w->word);
        if (const Json* m = Member(v, "letter")) StringList(*m, path + ".letter", w->letter);
        if (const Json* m = Member(v, "audio")) String(*m, path + ".audio", w->audio);
        if (const Json* m = Member(v, "pitch")) Int(*m, path + ".pitch", w->pitch);
        if (const Json* m = Member(v, "isAnswer")) Int(*m, path + ".isAnswer", w->isAnswer);
        if (const Json* m = Member(v, "selectAnswer")) {
            Int(*m, path + ".selectAnswer", w->selectAnswer);
        }
        if (failed_) return false;
        out = std::move(w);
        return true;
    }

    // Writes straight into q, which may be half filled after a fault. Report therefore appends a
    // question only when this returns true.
    bool Question(const Json& v, const std::string& path, ExamData& q) {
        if (!Object(v, path)) return false;
        if (const Json* m = Member(v, "examType")) Int(*m, path + ".examType", q.examType);
        if (const Json* m = Member(v, "letter")) LetterValue(*m, path + ".letter", q.letter);
        if (const Json* m = Member(v, "word")) WordValue(*m, path + ".word", q.word);
        if (const Json* m = Member(v, "wordTip")) LetterValue(*m, path + ".wordTip", q.wordTip);
        if (const Json* m = Member(v, "pitch")) Int(*m, path + ".pitch", q.pitch);
        if (const Json* m = Member(v, "answerLetter")) {
            LetterValue(*m, path + ".answerLetter", q.answerLetter);
        }
        if (const Json* m = Member(v, "answerWord")) {
            WordValue(*m, path + ".answerWord", q.answerWord);
        }
        if (const Json* m = Member(v, "answerPitch")) {
            Int(*m, path + ".answerPitch", q.answerPitch);
        }
        if (const Json* m = Member(v, "paramLetter")) {
            const std::string p = path + ".paramLetter";
            if (Array(*m, p)) {
                q.paramLetter.clear();
                for (size_t i = 0; i < m->size() && !failed_; ++i) {
                    LetterPtr l;
                    // A null entry counts as a success and is appended as an empty pointer,
                    // matching what WriteQuestion writes for it.
                    if (LetterValue((*m)[i], Index(p, i), l)) q.paramLetter.push_back(std::move(l));
                }
            }
        }
        if (const Json* m = Member(v, "paramWord")) {
            const std::string p = path + ".paramWord";
            if (Array(*m, p)) {
                q.paramWord.clear();
                for (size_t i = 0; i < m->size() && !failed_; ++i) {
                    WordPtr w;
                    if (WordValue((*m)[i], Index(p, i), w)) q.paramWord.push_back(std::move(w));
                }
            }
        }
        if (const Json* m = Member(v, "result")) Int(*m, path + ".result", q.result);
        return !failed_;
    }

    bool Report(const Json& v, const std::string& path, ExamReportData& r) {
        if (!Object(v, path)) return false;
        if (const Json* m = Member(v, "examTime")) String(*m, path + ".examTime", r.examTime);
        if (const Json* m = Member(v, "grade")) Int(*m, path + ".grade", r.grade);
        if (const Json* m = Member(v, "exam")) {
            const std::string p = path + ".exam";
            if (Array(*m, p)) {
                r.exam.clear();
                for (size_t i = 0; i < m->size() && !failed_; ++i) {
                    ExamData q;
                    if (Question((*m)[i], Index(p, i), q)) r.exam.push_back(std::move(q));
                }
            }
        }
        return !failed_;
    }

    // Builds the same path as Root does, so a fault in a report is named alike whether the reports
    // are read in parts or in one pass.
    bool ReportAt(const Json& v, size_t i, ExamReportData& r) {
        return Report(v, Index("ReportList", i), r);
    }

    bool Root(const Json& v, AllGameData& data) {
        if (!v.is_object()) {
            return Fail("document", std::string("expected an object, found ") + v.type_name());
        }
        // Slots are read before the reports whatever their order in the text, so with faults in
        // both it is the slot's that is reported. ReadInParts keeps to the same order.
        for (int i = 0; i < AllGameData::kSlotCount; ++i) {
            const char* name = AllGameData::kSlotNames[i];
            if (const Json* m = Member(v, name)) Slot(*m, name, data.Slot(i));
        }
        if (const Json* m = Member(v, "ReportList")) {
            if (Array(*m, "ReportList")) {
                // Cleared only once the member is known to be an array. Without a ReportList in
                // the document, data keeps the list it came with.
                data.ReportList.clear();
                for (size_t i = 0; i < m->size() && !failed_; ++i) {
                    ExamReportData r;
                    if (Report((*m)[i], Index("ReportList", i), r)) {
                        data.ReportList.push_back(std::move(r));
                    }
                }
            }
        }
        return !failed_;
    }

  private:
    static std::string Index(const std::string& path, size_t i) {
        return path + "[" + std::to_string(i) + "]";
    }

    std::string& error_;
    bool failed_ = false;
};

// Where the root object's "ReportList" array and its items lie in a document.
struct ReportSpans {
    size_t open = 0, close = 0;  // the array's brackets
    // Offsets into the text, from the first character of an item up to but not including its end.
    std::vector<std::pair<size_t, size_t>> items;
};

// Finds the report list by the document's structure alone (strings skipped, brackets counted).
// False unless the text is one object holding exactly one member so named whose value is an
// array; the whole-document reader then takes the text, and gives the errors.
bool FindReports(std::string_view t, ReportSpans& out) {
    // Depth is 1 inside the root object and 2 directly inside the report list, so only separators
    // seen at depth 2 divide reports. Commas within a report lie deeper and are ignored.
    int depth = 0;
    bool found = false, inList = false;
    size_t stringStart = 0, stringEnd = 0, itemStart = std::string_view::npos;
    bool keyIsList = false;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            // Brackets, commas and colons inside a string must not count, so the whole string is
            // passed over here. A backslash skips the next character too, which keeps an escaped
            // quote from ending the string. The bounds are remembered because a colon may follow
            // and make this string a key.
            stringStart = i;
            for (++i; i < t.size() && t[i] != '"'; ++i) {
                if (t[i] == '\\') ++i;
            }
            if (i >= t.size()) return false;
            stringEnd = i + 1;
            if (inList && depth == 2 && itemStart == std::string_view::npos)
                itemStart = stringStart;
            continue;
        }
        if (isSpace(c)) continue;
        if (inList && depth == 2 && itemStart == std::string_view::npos && c != ',' && c != ']') {
            itemStart = i;
        }
        switch (c) {
            case '{':
            case '[':
                // Tested before depth is raised, so the bracket that opens the list is still seen
                // at depth 1. An object in place of the array, or a second list, ends the scan
                // with false.
                if (depth == 1 && keyIsList) {
                    if (c != '[' || found) return false;
                    found = inList = true;
                    out.open = i;
                    keyIsList = false;
                }
                ++depth;
                break;
            case '}':
            case ']':
                if (inList && depth == 2) {
                    if (c != ']') return false;
                    // The last item has no comma after it and is closed by the bracket. In an
                    // empty list no item has started, so nothing is added.
                    if (itemStart != std::string_view::npos) out.items.emplace_back(itemStart, i);
                    itemStart = std::string_view::npos;
                    inList = false;
                    out.close = i;
                }
                if (--depth < 0) return false;
                break;
            case ':':
                if (depth == 1)
                    keyIsList = t.substr(stringStart, stringEnd - stringStart) == "\"ReportList\"";
                break;
            case ',':
                if (inList && depth == 2) {
                    // Two commas with only blanks between them, as in [1,,2], leave no item to
                    // record.
                    if (itemStart == std::string_view::npos) return false;
                    out.items.emplace_back(itemStart, i);
                    itemStart = std::string_view::npos;
                }
                // A string value after the key does not reach the switch, so the mark is still set
                // at this comma. Left set, it would make the next member's value pass for the
                // report list.
                if (depth == 1) keyIsList = false;
                break;
            default:
                if (depth == 1 && keyIsList) return false;  // not an array
                break;
        }
    }
    if (!found || depth != 0) return false;
    // Items end where their separator is: trailing blanks are trimmed.
    for (auto& [from, to] : out.items) {
        while (to > from && isSpace(t[to - 1])) --to;
    }
    return true;
}

// Reads a document with many reports in parts: the document without its reports first, then the
// reports side by side. Nothing when anything in it does not parse or the shape is not the usual
// one (the whole-document reader then reads it, with its own error).
std::optional<bool> ReadInParts(std::string_view text, AllGameData& out, std::string& error) {
    ReportSpans spans;
    if (!FindReports(text, spans) || spans.items.size() < kReportsForParts) return std::nullopt;
    const size_t n = spans.items.size();
    // The document with its reports taken out: {"a":1,"ReportList":[{},{}],"b":2} becomes
    // {"a":1,"ReportList":[],"b":2}. Members after the list are kept as well, so the list may
    // stand anywhere in the root.
    std::string headText;
    headText.reserve(text.size() - (spans.close - spans.open) + 2);
    headText.append(text.substr(0, spans.open)).append("[]").append(text.substr(spans.close + 1));
    Json head;
    std::vector<Json> items(n);
    // Chars and not bool, because vector<bool> packs its entries into shared bits and threads
    // writing neighbouring entries would disturb each other.
    std::vector<char> parsed(n, 0);
    InParts(n, kReportsForParts, [&](size_t from, size_t to) {
        // Caught inside the part, since an exception that leaves a thread's function ends the
        // program.
        try {
            for (size_t i = from; i < to; ++i) {
                const auto [b, e] = spans.items[i];
                // With exceptions turned off, a syntax error gives a discarded value. Its entry in
                // parsed stays 0, and the check after the join then gives the text up to the
                // whole-document reader.
                Json v = Json::parse(text.begin() + static_cast<std::ptrdiff_t>(b),
                                     text.begin() + static_cast<std::ptrdiff_t>(e), nullptr, false);
                if (v.is_discarded()) return;  // the rest of this part is not needed
                items[i] = std::move(v);
                parsed[i] = 1;
            }
        } catch (const std::exception&) {
            // Left unparsed: the whole-document reader reads the text again.
        }
    });
    head = Json::parse(headText, nullptr, false);
    if (head.is_discarded() ||
        !std::all_of(parsed.begin(), parsed.end(), [](char p) { return p; })) {
        return std::nullopt;
    }
    Reader reader(error);
    // From here on out is being written. False is a final answer with error filled in, while an
    // empty optional means that Read starts again with the whole document.
    if (!reader.Root(head, out)) return false;
    // The list read in the head must be the one emptied here (no second list by another spelling).
    const auto list = head.find("ReportList");
    if (list == head.end() || !list->is_array() || !list->empty()) return std::nullopt;
    std::vector<ExamReportData> reports(n);
    std::vector<std::string> errors(n);
    std::vector<char> ok(n, 0);
    // Atomic because several parts may set it at the same time.
    std::atomic<bool> threw = false;
    InParts(n, kReportsForParts, [&](size_t from, size_t to) {
        try {
            for (size_t i = from; i < to; ++i) {
                // Each report has its own reader, error text and target, so the parts share
                // nothing they write except threw.
                Reader one(errors[i]);
                ok[i] = one.ReportAt(items[i], i, reports[i]) ? 1 : 0;
                // Frees the parsed form as soon as it has been read, so that not all reports stay
                // in memory in both forms.
                items[i] = Json();
                // Stops only this part. With 16 reports in 4 parts and faults at 5 and 9, reports
                // 6 and 7 stay unread with an empty error, but the loop below meets 5 first and
                // returns its message.
                if (!ok[i]) return;  // the first fault in order is the one reported
            }
        } catch (const std::exception&) {
            threw = true;
        }
    });
    if (threw) return std::nullopt;
    out.ReportList.clear();
    out.ReportList.reserve(n);
    // Goes in document order, so the reports are appended as they stood in the text, however the
    // threads finished. At a fault, out keeps the reports before it.
    for (size_t i = 0; i < n; ++i) {
        if (!ok[i]) {
            error = errors[i];
            return false;
        }
        out.ReportList.push_back(std::move(reports[i]));
    }
    return true;
}

}  // namespace

bool Read(std::string_view text, AllGameData& out, std::string& error) {
    error.clear();
    try {
        // An optional that holds a value settles the matter, success or fault. An empty one falls
        // through to the reading in one pass, which also handles short lists and texts with syntax
        // errors.
        if (std::optional<bool> read = ReadInParts(text, out, error)) return *read;
    } catch (const std::exception&) {
        // Whatever went wrong is found again, and reported, by the whole-document reader.
    }
    // Removes any message left by the attempt in parts, so that a success below ends with an empty
    // error.
    error.clear();
    Json doc;
    try {
        // Parsed with exceptions on this time, because their text says where the syntax error is.
        // Json::exception derives from std::exception, so its handler has to come first.
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        error = std::string("not a JSON document: ") + e.what();
        return false;
    } catch (const std::exception& e) {
        error = std::string("unreadable document: ") + e.what();
        return false;
    }
    try {
        Reader reader(error);
        // On false, out may be partly overwritten, so a caller must check the result before using
        // it.
        return reader.Root(doc, out);
    } catch (const std::exception& e) {
        error = std::string("unreadable document: ") + e.what();
        return false;
    }
}

}  // namespace SaveDocument
