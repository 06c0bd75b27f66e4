// The practice kind write: a tracing round of a learned letter as one question.
#include "game/practice/WriteKind.h"

#include <string>

#include "game/widgets/LetterPicture.h"
#include "game/widgets/StrokeBook.h"

namespace practice {
namespace {

constexpr const char* kWriteClip = "trace/write";  // 写一写

bool Traceable(const Letter& letter) {
    if (letter.sprite.empty()) return false;
    for (const std::string& entry : letter.sprite) {
        int number = 0;
        if (!letter_picture::ParseNumber(entry, number)) return false;
        const trace::GlyphStrokes* g = trace::StrokeBook::Shared().Find(number);
        if (!g || g->strokes.empty()) return false;
    }
    return true;
}

}  // namespace

WriteQuestion::WriteQuestion(LetterPtr letter) : _letter(std::move(letter)) {
    if (_letter) item = {_letter->id, 0};
}

WriteQuestion::~WriteQuestion() {
    // The round's object goes with the stage a moment later; it reports nothing more here.
    if (TraceRound* r = _round.get()) {
        r->onPass = nullptr;
        r->onEnd = nullptr;
        r->onBack = nullptr;
    }
}

std::vector<std::string> WriteQuestion::Prompt() const {
    if (!_letter) return {kWriteClip};
    return {kWriteClip, std::to_string(_letter->id) + "-0"};
}

void WriteQuestion::Show(QuestionHost& host) {
    _host = &host;
    engine::GameObject* stage = host.Stage();
    if (!stage || !_letter) return;
    TraceRound* round = TraceRound::Open(stage, _letter, {.fullScreen = false, .speakName = false});
    _round = round;
    QuestionHost* h = _host;
    // A star for each finished pass (within the day's cap); the answer then pays none.
    round->onPass = [h](const TraceRound::PassResult&) { return h->PayStar(); };
    round->onEnd = [h](const TraceRound::Summary& s) {
        h->Answered({.right = true, .misses = s.misses});
    };
}

bool WriteQuestion::Answerable() const {
    TraceRound* r = _round.get();
    return r && r->phase() != TraceRound::Phase::Done;
}

std::vector<ItemKey> WriteKind::Items(const PracticeContext& ctx) const {
    std::vector<ItemKey> out;
    for (const LetterPtr& l : ctx.learned) {
        if (l && Traceable(*l)) out.push_back({l->id, 0});
    }
    return out;
}

std::unique_ptr<Question> WriteKind::Make(ItemKey item, const PracticeContext& ctx) const {
    auto it = ctx.letters.find(item.id);
    if (it == ctx.letters.end() || !it->second || !Traceable(*it->second)) return nullptr;
    return std::make_unique<WriteQuestion>(it->second);
}

void RegisterWriteKind() {
    RegisterBuiltInKinds();
    if (KindIndex("write") < 0) RegisterKind(std::make_unique<WriteKind>());
}

}  // namespace practice
