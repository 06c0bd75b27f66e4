// The saved progress document: exact compact JSON of the progress record, and its reader.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/save/AllGameData.h"

namespace engine {
class JsonWriter;
}

namespace SaveDocument {

// The document of data: compact, members in record order, saved copies of the slots
// (as they stand; call AllGameData::Save first), letter types as member names, null for
// null, text escaped to printable ASCII. A report's text is written once and kept on the report
// (ExamReportData::savedText) for the next writes.
std::string Write(const AllGameData& data);

// The same document in pieces, so that a save can hand it on without joining it: the head is the
// text up to the report list's opening bracket, followed by the kept text of every report.
// Write(data) is Join(WriteHead(data), the gathered texts).
using ReportTexts = std::vector<std::shared_ptr<const ExamReportData::SavedText>>;
std::string WriteHead(const AllGameData& data);
// The kept text of every report, in order (written and kept first where there is none yet).
void GatherReportTexts(const AllGameData& data, ReportTexts& out);
std::string Join(std::string_view head, const ReportTexts& reports);
// Whether text is exactly what Join(head, reports) gives, without joining.
bool JoinEquals(std::string_view text, std::string_view head, const ReportTexts& reports);

// Writes and keeps the text of every report that has none yet, so that the next Write only
// joins them (the store does this once after loading).
void KeepReportTexts(const AllGameData& data);

// Pieces of the document, for writers of records that embed them.
void WriteLetter(engine::JsonWriter& w, const Letter* letter);
void WriteWord(engine::JsonWriter& w, const Word* word);

// Reads a document into out, which should be a new record: members are matched by name,
// unknown members are ignored, a missing member keeps out's value, a letter type is taken
// as its member name or its number. Returns false on malformed text or a member of the
// wrong type, with error naming the place ("ReportList[0].exam[2].pitch: ..."); out is then
// partly filled and should be dropped. Never throws.
bool Read(std::string_view text, AllGameData& out, std::string& error);

}  // namespace SaveDocument
