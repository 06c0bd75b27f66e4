// Tests of the saved progress document: its exact text, and reading it back.
#include "game/save/SaveDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/save/AllGameData.h"

namespace {

// Holds SaveDocument to its exact text: what Write gives for a record, and what Read makes of that
// text, of one laid out differently and of broken ones. The Make functions and the JSON constants
// go in pairs, MakeLetter with kLetterJson, MakeWord with kWordJson and MakeReport with
// kReportJson, so a change to one side needs the same change to the other. A typical test fills a
// record through AddAllData, changes it, calls Save and compares the written text, in which the
// order of members, the escapes and the version counters all count. kBlankSlot is a slot nobody
// has changed.
const std::string kBlankSlot =
    R"({"bi":0,"bs":null,"arrayInt":null,"arrayStr":null,"version":0,"version_int":0})";

// The order of the names is the order in the document, so it is part of what is compared. Each
// slot may end in a comma because ReportList always follows.
std::string BlankDocument() {
    std::string doc = "{";
    for (const char* name : {"PetName", "PetExp", "StarNum", "AlphabetLearn", "AlphabetLearnType",
                             "LastLearnLetter", "ExamReport", "GameData", "LetterSprite"}) {
        doc += "\"" + std::string(name) + "\":" + kBlankSlot + ",";
    }
    return doc + "\"ReportList\":[]}";
}

// offsetIndex and offsetPos are left at their defaults, which kLetterJson expects as 0.
LetterPtr MakeLetter() {
    auto l = std::make_shared<Letter>();
    l->letterType = GameDefine::LetterType::复韵母;
    l->id = 30;
    l->letter = "ai";
    l->sprite = {"1", "9"};
    l->audio = "ai";
    l->pitch = 2;
    l->pitchPos = 1;
    l->isAnswer = 1;
    l->selectAnswer = 1;
    return l;
}

WordPtr MakeWord() {
    auto w = std::make_shared<Word>();
    w->id = 5;
    w->word = "\xE7\x88\xB1";  // 爱
    w->letter = {"30"};
    w->audio = "ai4";
    w->pitch = 4;
    return w;
}

// One letter object stands in three places, and the text must spell it out in full at each. word
// and wordTip stay unset and paramLetter holds a null entry, so that null is covered both as a
// member and inside a list.
ExamReportData MakeReport() {
    ExamData q;
    q.examType = 1;
    q.letter = MakeLetter();
    q.pitch = 2;
    q.answerLetter = q.letter;
    q.answerWord = MakeWord();
    q.answerPitch = 2;
    q.paramLetter = {q.letter, nullptr};
    q.paramWord = {q.answerWord};
    q.result = 1;
    ExamReportData r;
    r.examTime = "2024/05/01 09:30";
    r.grade = 10;
    r.exam = {q};
    return r;
}

const std::string kLetterJson =
    R"({"letterType":"\u590D\u97F5\u6BCD","id":30,"letter":"ai","sprite":["1","9"],"audio":"ai",)"
    R"("pitch":2,"pitchPos":1,"offsetIndex":0,"offsetPos":0,"isAnswer":1,"selectAnswer":1})";
const std::string kWordJson =
    R"({"id":5,"word":"\u7231","letter":["30"],"audio":"ai4","pitch":4,"isAnswer":0,"selectAnswer":0})";
const std::string kReportJson =
    R"({"examTime":"2024/05/01 09:30","grade":10,"exam":[{"examType":1,"letter":)" + kLetterJson +
    R"(,"word":null,"wordTip":null,"pitch":2,"answerLetter":)" + kLetterJson + R"(,"answerWord":)" +
    kWordJson + R"(,"answerPitch":2,"paramLetter":[)" + kLetterJson + R"(,null],"paramWord":[)" +
    kWordJson + R"(],"result":1}]})";

TEST(SaveDocumentTest, NewRecordWritesTheBlankDocument) {
    AllGameData data;
    // A record on which AddAllData was not yet called has to write the same text as one with all
    // its slots added.
    EXPECT_EQ(SaveDocument::Write(data), BlankDocument());
    data.AddAllData();
    data.Save();  // nothing changed: still blank
    EXPECT_EQ(SaveDocument::Write(data), BlankDocument());
}

TEST(SaveDocumentTest, OneStarGivesTheChangedSlotObject) {
    AllGameData data;
    data.AddAllData();
    data.StarNum.ChangeValue(1);
    data.Save();
    std::string expected = BlankDocument();
    const std::string star = R"("StarNum":)";
    // find plus the length of the key gives the first byte after the colon, and the length of
    // kBlankSlot covers exactly the old slot. Besides the value and both versions, the two lists
    // go from null to empty, while bs stays null.
    expected.replace(
        expected.find(star) + star.size(), kBlankSlot.size(),
        R"({"bi":1,"bs":null,"arrayInt":[],"arrayStr":[],"version":1,"version_int":1})");
    EXPECT_EQ(SaveDocument::Write(data), expected);
}

TEST(SaveDocumentTest, WritesReportsLettersWordsAndEscapedText) {
    AllGameData data;
    data.AddAllData();
    data.PetName.ChangeValue(std::string("dog"));
    data.PetName.AddKeyValue("dog", 1);
    data.AlphabetLearnType.AddKeyValue("\xE5\xA3\xB0\xE6\xAF\x8D", 80);  // 声母
    data.LetterSprite.StringListAdd("a<b\"c\\\n\xF0\x9F\x90\xB6");       // and U+1F436
    data.ReportList.push_back(MakeReport());
    data.Save();
    const std::string doc = SaveDocument::Write(data);
    // The text and the key are two changes, so version is 2, while version_int stays 0; in the
    // star test above an integer value moved both counters.
    EXPECT_NE(
        doc.find(
            R"("PetName":{"bi":0,"bs":"dog","arrayInt":[1],"arrayStr":["dog"],"version":2,"version_int":0})"),
        std::string::npos)
        << doc;
    EXPECT_NE(
        doc.find(
            R"("AlphabetLearnType":{"bi":0,"bs":null,"arrayInt":[80],"arrayStr":["\u58F0\u6BCD"],"version":1,"version_int":0})"),
        std::string::npos)
        << doc;
    EXPECT_NE(doc.find(R"("arrayStr":["a\u003Cb\"c\\\u000A\uD83D\uDC36"])"), std::string::npos)
        << doc;
    const std::string tail = R"("ReportList":[)" + kReportJson + "]}";
    // The reports close the document, so its end is compared. Without this check a shorter text
    // would make the subtraction wrap around and substr throw.
    ASSERT_GE(doc.size(), tail.size());
    EXPECT_EQ(doc.substr(doc.size() - tail.size()), tail);
}

TEST(SaveDocumentTest, ReadingWhatWasWrittenGivesTheSameText) {
    AllGameData data;
    data.AddAllData();
    data.StarNum.ChangeValue(-7);
    data.PetName.ChangeValue(std::string(""));  // empty, not null
    data.LetterSprite.StringListAdd("\xE5\xB0\x8F\xE7\x8B\x97 \xF0\x9F\x90\xB6 <");
    data.ExamReport.AddKeyValue("\xE5\xA3\xB0\xE6\xAF\x8D", 100);
    data.ReportList.push_back(MakeReport());
    // A report with nothing set has to survive the round trip as well.
    data.ReportList.push_back(ExamReportData{});
    data.Save();
    const std::string first = SaveDocument::Write(data);

    AllGameData back;
    std::string error;
    ASSERT_TRUE(SaveDocument::Read(first, back, error)) << error;
    // Comparing the second text with the first covers all that is written, the version counters
    // included; the checks below look at the values themselves, in case writing and reading shared
    // a mistake.
    EXPECT_EQ(SaveDocument::Write(back), first);
    ASSERT_EQ(back.ReportList.size(), 2u);
    const ExamData& q = back.ReportList[0].exam.at(0);
    ASSERT_TRUE(q.letter && q.answerWord);
    EXPECT_EQ(q.letter->letterType, GameDefine::LetterType::复韵母);
    EXPECT_EQ(q.answerWord->word, "\xE7\x88\xB1");
    EXPECT_EQ(q.word, nullptr);
    ASSERT_EQ(q.paramLetter.size(), 2u);
    EXPECT_EQ(q.paramLetter[1], nullptr);
    // bs is optional, and an empty text must not come back as null, nor null as an empty text.
    EXPECT_EQ(back.PetName.bs, "");
    EXPECT_EQ(back.LetterSprite.arrayStr,
              (std::vector<std::string>{"\xE5\xB0\x8F\xE7\x8B\x97 \xF0\x9F\x90\xB6 <"}));
}

TEST(SaveDocumentTest, AReportsKeptTextIsReusedUntilItsTimeGradeOrQuestionsChange) {
    AllGameData data;
    data.AddAllData();
    data.ReportList.push_back(MakeReport());
    const std::string tail = R"("ReportList":[)" + kReportJson + "]}";
    const std::string first = SaveDocument::Write(data);
    // Write leaves the text of a report in savedText, even though its caller only asked for the
    // document.
    ASSERT_TRUE(data.ReportList[0].savedText);
    EXPECT_EQ(first.substr(first.size() - tail.size()), tail);
    // A copy of the record shares the kept text and writes the same document.
    AllGameData copy = data;
    EXPECT_EQ(copy.ReportList[0].savedText, data.ReportList[0].savedText);
    EXPECT_EQ(SaveDocument::Write(copy), first);

    struct Change {
        const char* what;
        std::function<void(ExamReportData&)> apply;
        const char* expect;
    };
    const std::vector<Change> changes = {
        {"grade", [](ExamReportData& r) { r.grade = 40; }, R"("grade":40)"},
        {"time", [](ExamReportData& r) { r.examTime = "2025/01/02 03:04"; },
         R"("examTime":"2025/01/02 03:04")"},
        {"questions", [](ExamReportData& r) { r.exam.clear(); }, R"("exam":[])"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // The copy brings along the text kept for the old values, so Write has to notice that it
        // no longer fits. data itself stays unchanged for the next case.
        AllGameData changed = data;
        c.apply(changed.ReportList[0]);
        EXPECT_NE(SaveDocument::Write(changed).find(c.expect), std::string::npos);
    }
}

TEST(SaveDocumentTest, TheDocumentInPiecesJoinsToTheWholeAndIsRecognisedInAText) {
    // No report, one and three: the list without entries, without a comma and with commas between
    // its entries.
    for (int reports : {0, 1, 3}) {
        SCOPED_TRACE(reports);
        AllGameData data;
        data.AddAllData();
        data.StarNum.ChangeValue(2);
        for (int i = 0; i < reports; ++i) data.ReportList.push_back(MakeReport());
        data.Save();
        const std::string head = SaveDocument::WriteHead(data);
        SaveDocument::ReportTexts texts;
        // Head and report texts are taken before Write is called, so they cannot lean on anything
        // it leaves behind.
        SaveDocument::GatherReportTexts(data, texts);
        ASSERT_EQ(texts.size(), static_cast<size_t>(reports));
        const std::string whole = SaveDocument::Write(data);
        EXPECT_EQ(SaveDocument::Join(head, texts), whole);
        EXPECT_TRUE(SaveDocument::JoinEquals(whole, head, texts));
        // A byte more, less or changed anywhere is another document.
        EXPECT_FALSE(SaveDocument::JoinEquals(whole + " ", head, texts));
        EXPECT_FALSE(SaveDocument::JoinEquals(whole.substr(0, whole.size() - 1), head, texts));
        std::string other = whole;
        // The choice makes sure that the byte really changes whatever it was: with reports the
        // third from the end is a closing brace, without them the opening bracket of the list, and
        // both become 1.
        other[other.size() - 3] = other[other.size() - 3] == '1' ? '2' : '1';
        EXPECT_FALSE(SaveDocument::JoinEquals(other, head, texts));
    }
}

TEST(SaveDocumentTest, ReadingMatchesByNameAndKeepsNewValuesForMissingMembers) {
    // The list comes before StarNum, the members of StarNum are out of their usual order, and
    // extra and unknown are names the record does not have; none of this may stop the reading or
    // shift a value.
    const std::string doc =
        R"({"extra":[1,{"x":null}],"ReportList":[{"grade":70,"exam":[{"letter":{"letterType":5,"id":3},)"
        R"("paramLetter":[{"letterType":"\u58F0\u6BCD"}]}]}],)"
        R"("StarNum":{"version_int":2,"version":3,"bi":12,"unknown":true}})";
    AllGameData data;
    std::string error;
    ASSERT_TRUE(SaveDocument::Read(doc, data, error)) << error;
    EXPECT_EQ(data.StarNum.bi, 12);
    EXPECT_EQ(data.StarNum.version, 3);
    EXPECT_EQ(data.StarNum.version_int, 2);
    EXPECT_FALSE(data.StarNum.bs.has_value());
    // Missing members keep what a new record has, which for the optional ones is no value and not
    // an empty list.
    EXPECT_FALSE(data.StarNum.arrayInt.has_value());
    EXPECT_EQ(data.PetName.version, 0);
    ASSERT_EQ(data.ReportList.size(), 1u);
    EXPECT_EQ(data.ReportList[0].grade, 70);
    EXPECT_EQ(data.ReportList[0].examTime, "");
    const ExamData& q = data.ReportList[0].exam.at(0);
    ASSERT_TRUE(q.letter);
    // letterType is accepted as a number or as a name. 5 is valid here, while 6 is refused among
    // the bad documents below.
    EXPECT_EQ(q.letter->letterType, GameDefine::LetterType::整体认读音节);  // by number
    EXPECT_EQ(q.letter->id, 3);
    EXPECT_TRUE(q.letter->sprite.empty());
    ASSERT_EQ(q.paramLetter.size(), 1u);
    EXPECT_EQ(q.paramLetter[0]->letterType, GameDefine::LetterType::声母);  // by name
    EXPECT_TRUE(q.paramWord.empty());
    EXPECT_EQ(q.answerLetter, nullptr);
}

// Many reports are read in parts side by side: the result and the errors are those of a
// reading in one.
TEST(SaveDocumentTest, ManyReportsReadAsOneReadingWouldAndFaultsNameTheFirstPlace) {
    AllGameData data;
    data.AddAllData();
    data.StarNum.ChangeValue(3);
    // Time and grade carry the number of the report, so a part put back in the wrong place would
    // show in the text, and a fault can be planted in a chosen report.
    for (int i = 0; i < 40; ++i) {
        ExamReportData r = MakeReport();
        r.examTime = "T" + std::to_string(i);
        r.grade = i;
        data.ReportList.push_back(std::move(r));
    }
    data.Save();
    const std::string text = SaveDocument::Write(data);
    // Gives the error text, or an empty string when the reading succeeded, so one comparison
    // covers both.
    auto read = [](const std::string& t, AllGameData& out) {
        std::string error;
        return SaveDocument::Read(t, out, error) ? std::string() : error;
    };
    {
        AllGameData back;
        ASSERT_EQ(read(text, back), "");
        EXPECT_EQ(SaveDocument::Write(back), text);
        // Blanks between the parts, as another writer may leave them.
        std::string spaced = text;
        // Widens each joint between two reports. The three characters },{ become six, and at skips
        // those six so that the search goes on after them.
        for (size_t at = 0; (at = spaced.find("},{\"examTime\"", at)) != std::string::npos;) {
            spaced.replace(at, 3, "} ,\n {");
            at += 6;
        }
        // 14 is the length of the name with its quotes, the colon and the bracket.
        spaced.replace(spaced.find("\"ReportList\":["), 14, "\"ReportList\" : [ ");
        AllGameData backSpaced;
        ASSERT_EQ(read(spaced, backSpaced), "");
        EXPECT_EQ(SaveDocument::Write(backSpaced), text);
    }
    // Edits are made one after the other, each at the first place where its text occurs. That text
    // must be present, since replace throws when find came back empty-handed.
    auto with = [&text](std::vector<std::pair<std::string, std::string>> edits) {
        std::string t = text;
        for (const auto& [from, to] : edits) t.replace(t.find(from), from.size(), to);
        return t;
    };
    // Report 25 is found by its time, and the match stops just before its number. Putting "x","g":
    // there leaves "grade":"x","g":25, still valid JSON with the old number under an unknown name.
    const std::string grade25 = "\"T25\",\"grade\":";
    struct Case {
        std::string text;
        std::string errorStart;
    };
    // With two faults the earlier in the text must be named: report 10 before report 25, and
    // StarNum before any report. A doubled colon breaks the JSON itself, so no member is named at
    // all.
    const Case cases[] = {
        {with({{grade25, grade25 + "\"x\",\"g\":"}}), "ReportList[25].grade: expected an integer"},
        {with({{"\"T10\",\"grade\":", "\"T10\",\"grade\":null,\"g\":"},
               {grade25, grade25 + "\"x\",\"g\":"}}),
         "ReportList[10].grade: expected an integer"},
        {with({{grade25, "\"T25\",\"grade\"::"}}), "not a JSON document"},
        {with({{"\"StarNum\":{\"bi\":3", "\"StarNum\":{\"bi\":\"3\""},
               {grade25, grade25 + "\"x\",\"g\":"}}),
         "StarNum.bi: expected an integer"},
    };
    for (const Case& c : cases) {
        AllGameData back;
        // Only the start is compared, so the rest of the wording may change. A reading that
        // succeeded gives an empty text, which cannot start with errorStart, and fails here too.
        EXPECT_EQ(read(c.text, back).rfind(c.errorStart, 0), 0u) << c.errorStart;
    }
    // A second list under the same name: the later one counts, as in one reading.
    AllGameData twice;
    // Cuts the closing brace, adds the second list and closes again. The result has to be 1
    // report, not 41 and not 40.
    ASSERT_EQ(
        read(text.substr(0, text.size() - 1) + ",\"ReportList\":[" + kReportJson + "]}", twice),
        "");
    EXPECT_EQ(twice.ReportList.size(), 1u);
}

// name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores, as GoogleTest demands.
struct BadDocument {
    const char* name;
    std::string text;
    std::string errorStart;  // the error names the place that was wrong
};

class SaveDocumentBadTest : public ::testing::TestWithParam<BadDocument> {};

TEST_P(SaveDocumentBadTest, RefusesWithAnErrorNamingThePlace) {
    AllGameData data;
    std::string error;
    // Starts as true, so that a Read that throws before giving a result also fails the next check.
    bool ok = true;
    EXPECT_NO_THROW(ok = SaveDocument::Read(GetParam().text, data, error));
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.rfind(GetParam().errorStart, 0), 0u) << error;
}

// The integer cases sit one step outside 32 bits, 2147483648 and -2147483649. List places count
// from 0, so exam[1] is the second question. In InvalidUtf8 the byte C3 announces a second byte
// but a quote follows, and in LoneSurrogate the first half of a pair has no second. Add a case
// here for each new kind of refusal, with the path as Read reports it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveDocumentBadTest,
    ::testing::Values(
        BadDocument{"Empty", "", "not a JSON document"},
        BadDocument{"Truncated", R"({"StarNum":{"bi":1)", "not a JSON document"},
        BadDocument{"TrailingGarbage", "{} x", "not a JSON document"},
        BadDocument{"InvalidUtf8", "{\"PetName\":{\"bs\":\"\xC3\"}}", "not a JSON document"},
        BadDocument{"LoneSurrogate", R"({"PetName":{"bs":"\uD800"}})", "not a JSON document"},
        BadDocument{"RootArray", "[]", "document: expected an object"},
        BadDocument{"SlotNull", R"({"PetExp":null})", "PetExp: expected an object"},
        BadDocument{"IntAsString", R"({"StarNum":{"bi":"3"}})", "StarNum.bi: expected an integer"},
        BadDocument{"IntAsFloat", R"({"StarNum":{"version":1.5}})",
                    "StarNum.version: expected an integer"},
        BadDocument{"IntTooLarge", R"({"StarNum":{"bi":2147483648}})",
                    "StarNum.bi: integer outside"},
        BadDocument{"IntTooSmall", R"({"StarNum":{"bi":-2147483649}})",
                    "StarNum.bi: integer outside"},
        BadDocument{"StringAsNumber", R"({"PetName":{"bs":5}})", "PetName.bs: expected a string"},
        BadDocument{"ListAsObject", R"({"PetName":{"arrayInt":{}}})",
                    "PetName.arrayInt: expected an array"},
        BadDocument{"ListEntry", R"({"PetName":{"arrayStr":["a",null]}})",
                    "PetName.arrayStr[1]: expected a string"},
        BadDocument{"ReportsNull", R"({"ReportList":null})", "ReportList: expected an array"},
        BadDocument{"QuestionField", R"({"ReportList":[{"exam":[{},{"result":true}]}]})",
                    "ReportList[0].exam[1].result: expected an integer"},
        BadDocument{"LetterTypeName",
                    R"({"ReportList":[{"exam":[{"letter":{"letterType":"vowel"}}]}]})",
                    "ReportList[0].exam[0].letter.letterType: \"vowel\" is not a letter type"},
        BadDocument{"LetterTypeNumber",
                    R"({"ReportList":[{"exam":[{"paramLetter":[{"letterType":6}]}]}]})",
                    "ReportList[0].exam[0].paramLetter[0].letterType: 6 is not a letter type"},
        BadDocument{"WordAsArray", R"({"ReportList":[{"exam":[{"answerWord":[]}]}]})",
                    "ReportList[0].exam[0].answerWord: expected an object"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
