// The tracing round: layout, the finger's ink, judging, misses and help, passes and praise.
#include "game/widgets/TraceRound.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "game/core/LayoutKit.h"
#include "game/core/SoundManager.h"
#include "game/widgets/LetterPicture.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

const Color kSky = Color::Bytes(206, 232, 246);
const Color kCardEdge = Color::Bytes(236, 214, 170);
const Color kPaper = Color::Bytes(255, 252, 242);
const Color kLine = Color::Bytes(118, 166, 212);
const Color kBaseline = Color::Bytes(222, 112, 100);
const Color kGuide = Color::Bytes(196, 196, 200);
const Color kGuideDot = Color::Bytes(150, 156, 168);
const Color kInk = Color::Bytes(40, 90, 200);
const Color kHelpInk = Color::Bytes(226, 144, 40);
const Color kStartDot = Color::Bytes(60, 180, 90);
const Color kArrow = Color::Bytes(250, 130, 40, 220);
const Color kSlotEmpty = Color::Bytes(150, 150, 160, 90);
const Color kSlotNoStar = Color::Bytes(60, 180, 90);

constexpr float kCardY = -50;
constexpr float kMinCardWidth = 1000;
constexpr Vector2 kCardMargin{220, 90};
constexpr float kLineWidth = 6;      // canvas units
constexpr float kStartDotSize = 15;  // grid pixels
// Like the start dot's size, the guide and arrow sizes here are grid pixels, since their objects
// lie under the scaled letter node. At a scale of 3.8 a step of 8 shows as about 30 canvas units.
constexpr float kGuideDotStep = 8;
constexpr float kGuideDotSize = 4;
constexpr int kArrowShaft = 6;
constexpr float kArrowWidth = 4;
constexpr Vector2 kSlotSize{110, 110};
constexpr float kSlotGap = 150;
constexpr float kSlotY = 455;
constexpr float kStarFlight = 0.8f;

engine::Ref<TraceRound>& CurrentRef() {
    static engine::Ref<TraceRound> current;
    return current;
}

// A vector too short to have a direction gives (1, 0), which avoids a division by zero and still
// leaves the arrow head with a way to point.
Vector2 Normalised(Vector2 v) {
    float l = v.Length();
    return l > 1e-6f ? v * (1 / l) : Vector2(1, 0);
}

}  // namespace

TraceRound* TraceRound::Open(GameObject* parent, LetterPtr letter, Look look) {
    GameObject* root = GameObject::Create("TraceRound", parent);
    auto* bg = root->AddComponent<engine::Image>();
    bg->raycastTarget = true;  // the round takes every touch on it; nothing behind is reached
    if (look.fullScreen) {
        root->transform()->SetSizeDelta(
            {engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight});
        bg->color = kSky;
    } else {
        // On the parent's area, over the screen's own background.
        Vector2 area = parent ? parent->transform()->sizeDelta() : Vector2();
        root->transform()->SetSizeDelta(area);
        bg->color = Color::Clear();
    }
    // The order matters: Build reads the root's size, the letter and the look, so all three are
    // set before it runs. The callbacks are public fields that Build does not use, so the owner
    // can set them on the returned round.
    auto* round = root->AddComponent<TraceRound>();
    round->_letter = std::move(letter);
    round->_look = look;
    round->Build();
    CurrentRef() = round;
    return round;
}

TraceRound* TraceRound::Current() {
    return CurrentRef().get();
}

namespace {
// Outlives the rounds: OnDestroy writes the final counts here, and LastCounts falls back to them
// once no round is alive.
TraceRound::Counts& ClosedCounts() {
    static TraceRound::Counts counts;
    return counts;
}
}  // namespace

TraceRound::Counts TraceRound::LastCounts() {
    TraceRound* r = Current();
    return r ? r->CountsNow() : ClosedCounts();
}

TraceRound::Counts TraceRound::CountsNow() const {
    // Picture and stroke are counted from 1 here, though the fields count from 0. After the last
    // stroke of a pass _picture stands one past the end, so a finished letter of two pictures
    // reports picture 3, stroke 1.
    const TraceRound* r = this;
    return {r->_pass,          r->_picture + 1,   r->_stroke + 1,     r->_summary.misses,
            r->_summary.helps, r->_summary.stars, r->_summary.passes, r->_phase == Phase::Done};
}

void TraceRound::OnDestroy() {
    ClosedCounts() = CountsNow();
}

// The round's own back button and the row of three pass stars over the card.
void TraceRound::BuildFullScreenParts() {
    GameObject* root = gameObject();
    const Vector2 backPos{-layout::kHalfW + layout::kEdge + layout::kBackSize / 2,
                          layout::kHalfH - layout::kEdge - layout::kBackSize / 2};
    GameObject* back = layout::MakeButton(root, "TraceBackBtn", "", backPos,
                                          {layout::kBackSize, layout::kBackSize}, layout::kBlue,
                                          "ui/button/round");
    layout::MakePictureOrPanel(back, "Icon", "ui/back", {0, 0}, {120, 120}, layout::kBlue, 30);
    // The button's listener holds a Ref rather than a bare pointer, so a click that arrives after
    // the round is gone finds null and does nothing.
    engine::Ref<TraceRound> self(this);
    layout::ButtonOf(back)->AddListener([self] {
        TraceRound* r = self.get();
        if (!r) return;
        if (SoundManager::Instance) SoundManager::Instance->PlayClick();
        if (r->onBack) r->onBack();
    });
    // The slots stand at x -150, 0 and 150, in pass order. Without full screen they are not made,
    // and PassDone then finds a null slot and leaves the star to the owner.
    for (int k = 0; k < kPasses; ++k) {
        engine::Image* slot = layout::MakePictureOrPanel(
            root, "PassStar" + std::to_string(k), "ui/star",
            {(static_cast<float>(k) - 1) * kSlotGap, kSlotY}, kSlotSize, kSlotEmpty, 55);
        slot->color = kSlotEmpty;
        _passSlots[static_cast<size_t>(k)] = slot->gameObject();
    }
}

void TraceRound::Build() {
    GameObject* root = gameObject();
    _points.reserve(kMaxPoints);

    if (_look.fullScreen) BuildFullScreenParts();

    // The letter's pictures, side by side as the tile lays them out.
    float width = 0;
    // Pictures that cannot be written are skipped without leaving a gap, because width grows only
    // for those kept: widths 80 and 65 give left edges 0 and 80 and a total of 145. If none is
    // kept, _glyphs stays empty, CurrentStroke returns null and touches start nothing.
    if (_letter) {
        for (const std::string& entry : _letter->sprite) {
            int number = 0;
            if (!letter_picture::ParseNumber(entry, number)) continue;
            const trace::GlyphStrokes* strokes = trace::StrokeBook::Shared().Find(number);
            if (!strokes || strokes->strokes.empty()) {
                engine::Log::Info("trace: picture " + entry + " of letter " +
                                  std::to_string(_letter->id) + " has no strokes; left out");
                continue;
            }
            engine::SpritePtr sprite = engine::Resources::LoadSprite("glyph/" + entry);
            Glyph g;
            g.number = number;
            // Borrowed from the shared stroke book, not copied: the round reads strokes through
            // this pointer for as long as it lives.
            g.strokes = strokes;
            g.width = sprite ? sprite->size().x : trace::kBand;
            g.left = width;
            width += g.width;
            _glyphs.push_back(g);
        }
    }
    // At least one band wide, so that a letter with no usable picture does not make the division
    // for the scale one by zero.
    _letterWidth = std::max(width, trace::kBand);
    // Full screen: the letter fills most of the height. On an area: as much of it as fits.
    const Vector2 area = gameObject()->transform()->sizeDelta();
    const float maxScale = _look.fullScreen
                               ? kMaxScale
                               : std::min(kMaxScale, (area.y - kCardMargin.y) / trace::kGridHeight);
    const float maxWidth =
        _look.fullScreen ? kMaxLetterWidth : std::min(kMaxLetterWidth, area.x - kCardMargin.x);
    // The tighter of height and width decides, but not below 0.5. Full screen, the height limit of
    // 3.8 holds until the letter is wider than about 395 grid pixels (1500 / 3.8). In an area 600
    // high, the height allows (600 - 90) / 195, about 2.6.
    _scale = std::max(0.5f, std::min(maxScale, maxWidth / _letterWidth));
    const float cardY = _look.fullScreen ? kCardY : 0;
    // The tolerance is in grid pixels, so the finger's 70 canvas units are divided by the scale.
    // At 3.8 that is about 18 and the judge's own 24.4 wins; at 2 it is 35 and replaces it. Small
    // letters are thus judged more loosely in proportion to their size.
    _tolerance = std::max(trace::JudgeRules::kTolerance, kFingerTolerance / _scale);

    Vector2 cardSize{std::max(kMinCardWidth, _letterWidth * _scale + kCardMargin.x),
                     trace::kGridHeight * _scale + kCardMargin.y};
    if (!_look.fullScreen) cardSize.x = std::min(cardSize.x, std::max(area.x, 0.0f));
    GameObject* card = layout::MakePanel(root, "TraceCard", {0, cardY}, cardSize, kCardEdge, 48);
    layout::MakePanel(card, "Paper", {0, 0}, cardSize - Vector2(12, 12), kPaper, 42);
    for (int i = 0; i < 4; ++i) {
        // From the top of the frame: 0, 65, 130 (the baseline) and 195.
        float y = (trace::kGridHeight / 2 - trace::kBand * static_cast<float>(i)) * _scale;
        layout::MakePanel(card, "Line" + std::to_string(i), {0, y}, {cardSize.x - 40, kLineWidth},
                          i == 2 ? kBaseline : kLine, 0);
    }
    GameObject* letterNode =
        layout::MakeNode(card, "TraceLetter", {0, 0}, {_letterWidth, trace::kGridHeight});
    // Everything under this node is placed in grid pixels and scaled once here. Ink, dots and
    // arrow must not be multiplied by _scale again, while the card and its lines, outside the
    // node, have to be.
    letterNode->transform()->SetLocalScale({_scale, _scale, 1});
    _letterNode = letterNode;
    for (Glyph& g : _glyphs) BuildGlyph(g, letterNode);

    GameObject* ink = layout::MakeNode(letterNode, "Ink", {0, 0}, {0, 0});
    _inkLayer = ink;
    _inkImages.reserve(kInkPieces);
    _fadeImages.reserve(kInkPieces);
    for (size_t i = 0; i < kInkPieces; ++i) {
        GameObject* piece =
            layout::MakePanel(ink, "ink", {0, 0}, {kInkWidth, kInkWidth}, kInk, kInkWidth / 2);
        // Pieces not in use stay active but clear (a clear image is not drawn), so that
        // drawing changes no object's active state: the engine's lists of shown objects then
        // never grow while the child writes.
        piece->GetComponent<engine::Image>()->color = Color::Clear();
        _inkImages.push_back(piece->GetComponent<engine::Image>());
    }

    GameObject* arrow = layout::MakeNode(letterNode, "Arrow", {0, 0}, {0, 0});
    // The first kArrowShaft pieces form the shaft and the last two the head. ShowCue finds them by
    // child index, so the number and order of children here must match what it places.
    for (int i = 0; i < kArrowShaft + 2; ++i) {
        layout::MakePanel(arrow, "piece", {0, 0}, {kArrowWidth, kArrowWidth}, kArrow,
                          kArrowWidth / 2);
    }
    _arrow = arrow;
    GameObject* dot =
        layout::MakePanel(letterNode, "StartDot", {0, 0}, {kStartDotSize, kStartDotSize}, kStartDot,
                          kStartDotSize / 2);
    layout::MakePanel(dot, "Centre", {0, 0}, {kStartDotSize * 0.4f, kStartDotSize * 0.4f},
                      Color::White(), kStartDotSize * 0.2f);
    _startDot = dot;

    ShowGuides();
    ShowCue();
}

void TraceRound::BuildGlyph(Glyph& g, GameObject* letterNode) {
    const std::string number = std::to_string(g.number);
    // The letter node's origin is its centre, so half the whole width is taken off. With widths 80
    // and 65 the pictures are centred at -32.5 and 40.
    const float centreX = g.left + g.width / 2 - _letterWidth / 2;
    GameObject* guide = GameObject::Create("Guide" + number, letterNode);
    guide->transform()->SetAnchoredPosition({centreX, 0});
    auto addPicture = [](GameObject* go, const std::string& path) {
        auto* img = go->AddComponent<engine::Image>();
        img->sprite = engine::Resources::LoadSprite(path);
        img->fillWithoutSprite = false;
        img->raycastTarget = false;
        img->color = kGuide;
        go->transform()->SetSizeDelta(img->sprite ? img->sprite->size() : Vector2());
    };
    addPicture(guide, "glyph/" + number);
    if (letter_picture::HasInnerMark(g.number)) {
        addPicture(GameObject::Create("inner", guide), "glyph/" + number + "_mark");
    }
    g.guide = guide;

    GameObject* dots = layout::MakeNode(letterNode, "Dots" + number, {0, 0}, {0, 0});
    for (const trace::Stroke& s : g.strokes->strokes) {
        float step = s.dot() ? s.length() : kGuideDotStep;
        // The 0.01 keeps the last guide dot when rounding carries the sum slightly past the end: a
        // stroke 40 long gets dots at 0, 8 and so on up to 40. A dot stroke gets a single one at
        // its middle, and the break also ends the loop when its length, and so its step, is zero.
        for (float a = s.dot() ? s.length() / 2 : 0; a <= s.length() + 0.01f; a += step) {
            layout::MakePanel(dots, "dot", GlyphToLetter(g.left, s.At(a)),
                              {kGuideDotSize, kGuideDotSize}, kGuideDot, kGuideDotSize / 2);
            if (s.dot()) break;
        }
    }
    g.dots = dots;
}

Vector2 TraceRound::GlyphToLetter(float left, Vector2 frame) const {
    // Frame coordinates start at the picture's top left with y downwards; letter coordinates start
    // at the centre with y upwards. The frame's baseline at 130 becomes 97.5 - 130 = -32.5.
    // CanvasToFrame undoes this same mapping, so the two must change together.
    return {left + frame.x - _letterWidth / 2, trace::kGridHeight / 2 - frame.y};
}

float TraceRound::CurrentLeft() const {
    // The check is needed because _picture stands one past the last glyph once a pass is finished.
    return _picture < static_cast<int>(_glyphs.size()) ? _glyphs[static_cast<size_t>(_picture)].left
                                                       : 0;
}

Vector2 TraceRound::FrameToLetter(Vector2 frame) const {
    return GlyphToLetter(CurrentLeft(), frame);
}

Vector2 TraceRound::CanvasToFrame(Vector2 canvas) const {
    Vector2 local;
    GameObject* node = _letterNode.get();
    if (!node || !node->transform()->WorldToLocal(canvas, local)) return {};
    return {local.x + _letterWidth / 2 - CurrentLeft(), trace::kGridHeight / 2 - local.y};
}

Vector2 TraceRound::FrameToScreen(Vector2 frame) const {
    GameObject* node = _letterNode.get();
    if (!node) return {};
    return engine::Screen::CanvasToScreen(
        node->transform()->LocalToWorld().Apply(FrameToLetter(frame)));
}

std::vector<Vector2> TraceRound::StrokeOnScreen(float offset) const {
    std::vector<Vector2> out;
    const trace::Stroke* s = CurrentStroke();
    if (!s || s->points.size() < 2) return out;
    Vector2 chord = s->points.back() - s->points.front();
    // The ends of a closed loop nearly meet, so their chord has no useful direction; the first
    // segment gives it instead.
    if (chord.Length() < 1) chord = s->points[1] - s->points[0];
    const float len = chord.Length();
    const Vector2 side = len > 0 ? Vector2(chord.y / len, -chord.x / len) : Vector2(1, 0);
    const Vector2 shift = side * (offset * trace::kGridHeight);
    if (s->dot()) {
        out.push_back(FrameToScreen(s->At(s->length() / 2) + shift));
        return out;
    }
    // The end point is added after the loop, so the path reaches the stroke's end whatever its
    // length: 12 grid pixels give points at 0, 5, 10 and 12.
    for (float a = 0; a < s->length(); a += kDragStep)
        out.push_back(FrameToScreen(s->At(a) + shift));
    out.push_back(FrameToScreen(s->points.back() + shift));
    return out;
}

const trace::Stroke* TraceRound::CurrentStroke() const {
    if (_picture >= static_cast<int>(_glyphs.size())) return nullptr;
    const auto& strokes = _glyphs[static_cast<size_t>(_picture)].strokes->strokes;
    return _stroke < static_cast<int>(strokes.size()) ? &strokes[static_cast<size_t>(_stroke)]
                                                      : nullptr;
}

bool TraceRound::CanTrace(int n) const {
    return _phase == Phase::Waiting && CurrentStroke() && _stroke + 1 == n;
}

void TraceRound::ShowGuides() {
    for (Glyph& g : _glyphs) {
        if (GameObject* guide = g.guide.get()) guide->SetActive(_pass == 1);
        if (GameObject* dots = g.dots.get()) dots->SetActive(_pass == 2);
    }
}

void TraceRound::ShowCue() {
    const trace::Stroke* s = CurrentStroke();
    GameObject* dot = _startDot.get();
    GameObject* arrow = _arrow.get();
    if (!s || !dot || !arrow) return HideCue();
    Vector2 start = FrameToLetter(s->points.front());
    if (s->dot()) start = FrameToLetter(s->At(s->length() / 2));
    dot->transform()->SetAnchoredPosition(start);
    dot->SetActive(true);
    dot->transform()->SetAsLastSibling();
    // The arrow runs along the start of the stroke, beside the dot, to show the way; the last
    // pass, from memory, has the dot alone.
    bool showArrow = _pass < kPasses && !s->dot();
    arrow->SetActive(showArrow);
    if (!showArrow) return;
    // Both ends shrink with short strokes, and from stays below to. A stroke 100 long has its
    // arrow from 12 to 50; one 20 long, from 6 to 12.
    const float from = std::min(kStartDotSize * 0.8f, s->length() * 0.3f);
    const float to = std::min(s->length() * 0.6f, from + 38);
    auto place = [&](int i, Vector2 a, Vector2 b) {
        engine::Transform* t = arrow->transform()->GetChild(i);
        if (!t) return;
        Vector2 d = b - a;
        t->SetAnchoredPosition((a + b) * 0.5f);
        t->SetSizeDelta({d.Length() + kArrowWidth, kArrowWidth});
        t->SetLocalEulerAngles({0, 0, std::atan2(d.y, d.x) * engine::kRad2Deg});
    };
    // The shaft is laid in short pieces between points of the stroke itself, so the arrow bends
    // along a curved start.
    for (int i = 0; i < kArrowShaft; ++i) {
        float a = from + (to - from) * static_cast<float>(i) / kArrowShaft;
        float b = from + (to - from) * static_cast<float>(i + 1) / kArrowShaft;
        place(i, FrameToLetter(s->At(a)), FrameToLetter(s->At(b)));
    }
    Vector2 tip = FrameToLetter(s->At(to));
    Vector2 dir = Normalised(tip - FrameToLetter(s->At(std::max(from, to - 6))));
    // Turning the direction by 2.5 radians, about 143 degrees, to either side makes the two head
    // pieces run back from the tip.
    const float head = 9, c = std::cos(2.5f), sn = std::sin(2.5f);
    Vector2 left{dir.x * c - dir.y * sn, dir.x * sn + dir.y * c};
    Vector2 right{dir.x * c + dir.y * sn, -dir.x * sn + dir.y * c};
    place(kArrowShaft, tip, tip + left * head);
    place(kArrowShaft + 1, tip, tip + right * head);
}

void TraceRound::HideCue() {
    if (GameObject* dot = _startDot.get()) dot->SetActive(false);
    if (GameObject* arrow = _arrow.get()) arrow->SetActive(false);
}

void TraceRound::Start() {
    if (_letter && _look.speakName) Play(std::to_string(_letter->id) + "-0");
}

void TraceRound::Play(const std::string& name, std::function<void()> done) {
    // Without a sound manager done runs at once, inside this call, so a round without sound still
    // moves on after the praise.
    if (SoundManager* sm = SoundManager::Instance.get()) {
        sm->PlayAudio(name, false, std::move(done));
    } else if (done) {
        done();
    }
}

void TraceRound::PlaceInk(size_t piece, Vector2 a, Vector2 b, Color c) {
    engine::Image* img = _inkImages[piece];
    engine::Transform* t = img->transform();
    Vector2 d = b - a;
    t->SetAnchoredPosition((a + b) * 0.5f);
    // The ink's width is added to the length so that neighbouring pieces overlap at their joints,
    // and a piece with a equal to b is still a full dot, 10 by 10.
    t->SetSizeDelta({d.Length() + kInkWidth, kInkWidth});
    t->SetLocalEulerAngles({0, 0, std::atan2(d.y, d.x) * engine::kRad2Deg});
    img->color = c;
}

void TraceRound::AddPoint(Vector2 frame) {
    // When the list is full the newest point replaces the last, so memory stays bounded and the
    // judge still sees where the finger ended.
    if (_points.size() < kMaxPoints) {
        _points.push_back(frame);
    } else {
        _points.back() = frame;
    }
    const Color c = _phase == Phase::Helping ? kHelpInk : kInk;
    Vector2 q = FrameToLetter(frame);
    // Equal indices mean the stroke has no ink yet. Whoever begins a stroke must therefore set
    // _strokeInk to _inkUsed before its first point, or the ink would be joined to the previous
    // stroke's. With the pool used up, points are still collected for judging but nothing is
    // drawn.
    if (_inkUsed == _strokeInk) {
        if (_inkUsed >= kInkPieces) return;
        _inkFrom = q;
        PlaceInk(_inkUsed++, q, q, c);
        return;
    }
    // The last piece runs from where it began to the finger; once long enough it stays and
    // the next piece begins at the finger.
    PlaceInk(_inkUsed - 1, _inkFrom, q, c);
    // With points at x 0, 2 and 4, the first piece stretches to 2, then to 4, where it is fixed
    // and the next one begins. Once the pool is empty the last piece simply keeps stretching to
    // the finger.
    if ((q - _inkFrom).Length() >= kInkStep && _inkUsed < kInkPieces) {
        _inkFrom = q;
        PlaceInk(_inkUsed++, q, q, c);
    }
}

void TraceRound::OnPointerDown(engine::PointerEventData& e) {
    // A touch begins a stroke only while one waits, so touches during drawing, fading, help or
    // praise leave the ink and the points alone.
    if (_phase != Phase::Waiting || !CurrentStroke()) return;
    _tracking = true;
    _phase = Phase::Drawing;
    _points.clear();
    _strokeInk = _inkUsed;
    AddPoint(CanvasToFrame(e.canvasPosition));
}

void TraceRound::OnBeginDrag(engine::PointerEventData& e) {
    if (_tracking && !gameObject()->heldInHierarchy()) AddPoint(CanvasToFrame(e.canvasPosition));
}

void TraceRound::OnDrag(engine::PointerEventData& e) {
    if (_tracking && !gameObject()->heldInHierarchy()) AddPoint(CanvasToFrame(e.canvasPosition));
}

void TraceRound::OnPointerUp(engine::PointerEventData& e) {
    if (!_tracking) return;
    _tracking = false;
    // A finger lifted while a dialog holds the screen was not writing: the stroke is
    // forgotten, neither judged nor missed, and waits for the finger again.
    if (gameObject()->heldInHierarchy()) {
        for (size_t i = _strokeInk; i < _inkUsed; ++i) _inkImages[i]->color = Color::Clear();
        _inkUsed = _strokeInk;
        _points.clear();
        _phase = Phase::Waiting;
        return;
    }
    AddPoint(CanvasToFrame(e.canvasPosition));
    Judge();
}

void TraceRound::Judge() {
    const trace::Stroke* s = CurrentStroke();
    if (!s) return;
    _lastJudgement = trace::JudgeStroke(*s, _points, _tolerance);
    if (_lastJudgement.verdict == trace::Verdict::Pass) {
        StrokeDone();
    } else {
        Miss();
    }
}

// Reached both from a passed judgement and from the end of a help stroke, so a stroke drawn for
// the child counts as done. Past the last stroke it moves to the next picture, and past the last
// picture it ends the pass. Finished ink stays until NextPass clears it.
void TraceRound::StrokeDone() {
    _strokeMisses = 0;
    ++_stroke;
    if (_stroke >=
        static_cast<int>(_glyphs[static_cast<size_t>(_picture)].strokes->strokes.size())) {
        _stroke = 0;
        ++_picture;
    }
    if (_picture >= static_cast<int>(_glyphs.size())) {
        PassDone();
        return;
    }
    _phase = Phase::Waiting;
    _strokeInk = _inkUsed;
    ShowCue();
}

void TraceRound::Miss() {
    // The three counts live for different spans: the stroke's until StrokeDone, the pass's until
    // NextPass, and the summary's for the whole round.
    ++_strokeMisses;
    ++_passMisses;
    ++_summary.misses;
    Play("game/trace_miss");
    _phase = Phase::Fading;
    _clock = 0;
    _fadeImages.clear();
    for (size_t i = _strokeInk; i < _inkUsed; ++i) _fadeImages.push_back(_inkImages[i]);
}

void TraceRound::StartHelp() {
    const trace::Stroke* s = CurrentStroke();
    if (!s) return;
    HideCue();
    ++_passHelps;
    ++_summary.helps;
    // Set before AddPoint, which picks the help colour by the phase.
    _phase = Phase::Helping;
    _clock = 0;
    _helpLength = s->length();
    // A stroke of 180 grid pixels takes 180 / 90 = 2 seconds; one of 60 would take 0.67 and is
    // slowed to 1.2.
    _helpSeconds = std::max(kHelpMinSeconds, _helpLength / kHelpSpeed);
    _strokeInk = _inkUsed;
    _points.clear();
    AddPoint(s->points.front());
    Play("game/write1");
}

void TraceRound::PassDone() {
    _phase = Phase::Praising;
    _clock = 0;
    HideCue();
    ++_summary.passes;
    PassResult r{_letter, _pass, _passMisses, _passHelps, _summary.misses};
    // With no onPass set, the pass counts as unpaid.
    const bool paid = onPass ? onPass(r) : false;
    GameObject* slot = _passSlots[static_cast<size_t>(_pass - 1)].get();
    if (paid) {
        ++_summary.stars;
        // On a screen of its own the round flies the star to its pass star; on another
        // screen's area that screen shows the star.
        if (slot) {
            Play("game/Gold");
            engine::Image* star = layout::MakePictureOrPanel(
                gameObject(), "TraceStar", "ui/star", {0, kCardY}, {140, 140}, layout::kYellow, 70);
            // The tween may finish after the round's objects are gone, so its callback holds Refs
            // and checks each one. The slot turns white on arrival, not when the star sets off.
            engine::Ref<GameObject> target(slot);
            engine::Ref<GameObject> flying(star->gameObject());
            Vector2 to = slot->transform()->anchoredPosition();
            engine::Tweens::LocalMove(star->transform(), {to.x, to.y, 0}, kStarFlight)
                ->OnComplete([target, flying] {
                    if (GameObject* s = target.get()) {
                        if (auto* img = s->GetComponent<engine::Image>())
                            img->color = Color::White();
                    }
                    if (GameObject* f = flying.get()) GameObject::Destroy(f);
                });
        }
    } else if (slot) {
        // The pass is done though the day's stars are used up: a green mark, no star.
        if (auto* img = slot->GetComponent<engine::Image>()) img->color = kSlotNoStar;
    }
    engine::Ref<TraceRound> self(this);
    // Cleared before Play, because the callback may run inside that call; clearing it afterwards
    // would wipe out the signal and the round would stay in Praising.
    _praiseEnded = false;
    Play("trace/praise" + std::to_string(_pass), [self] {
        if (TraceRound* r = self.get()) {
            r->_praiseEnded = true;
            r->_clock = 0;
        }
    });
}

void TraceRound::NextPass() {
    if (_pass >= kPasses) {
        // The phase changes before onEnd is called, so Update does not come back here and the
        // owner is told once.
        _phase = Phase::Done;
        if (onEnd) onEnd(_summary);
        return;
    }
    ++_pass;
    for (size_t i = 0; i < _inkUsed; ++i) _inkImages[i]->color = Color::Clear();
    // The whole pool is free again: the next pass draws from piece 0, and the 900 pieces have to
    // last for all the strokes of one pass.
    _inkUsed = _strokeInk = 0;
    _picture = _stroke = 0;
    _strokeMisses = _passMisses = _passHelps = 0;
    _phase = Phase::Waiting;
    _pulseFrom = static_cast<float>(engine::Time::time());
    ShowGuides();
    ShowCue();
}

void TraceRound::Update() {
    const float dt = engine::Time::deltaTime();
    // The clock runs in every phase; those that measure time with it set it to 0 when they begin.
    _clock += dt;
    const float now = static_cast<float>(engine::Time::time());
    if (GameObject* dot = _startDot.get(); dot && dot->activeSelf()) {
        float pulse = 1 + 0.12f * std::sin(now * 6.0f);
        float since = now - _pulseFrom;
        // For 1.2 seconds after _pulseFrom a stronger beat, fading out, is added to the steady one
        // to draw the eye to the dot. The field's initial -10 keeps it from showing when the round
        // opens.
        if (since >= 0 && since < 1.2f)
            pulse += 0.5f * std::fabs(std::sin(since * 8.0f)) * (1 - since / 1.2f);
        dot->transform()->SetLocalScale({pulse, pulse, 1});
    }
    switch (_phase) {
        case Phase::Fading: {
            float a = std::clamp(1 - _clock / kFadeSeconds, 0.0f, 1.0f);
            for (engine::Image* img : _fadeImages) img->color.a = a;
            if (_clock < kFadeSeconds) break;
            for (engine::Image* img : _fadeImages) img->color = Color::Clear();
            _fadeImages.clear();
            // Gives the missed stroke's pieces back to the pool. It must come before StartHelp,
            // which begins its own ink at _inkUsed.
            _inkUsed = _strokeInk;
            if (_strokeMisses >= kMissesBeforeHelp) {
                StartHelp();
            } else {
                _phase = Phase::Waiting;
                _pulseFrom = now;
                ShowCue();
            }
            break;
        }
        case Phase::Helping: {
            const trace::Stroke* s = CurrentStroke();
            if (!s) break;
            // The help runs at an even pace: for 180 grid pixels in 2 seconds, half a second
            // reaches 45. Capping it at the full length draws the very end before StrokeDone moves
            // on to another stroke.
            float along = std::min(_helpLength, _clock / _helpSeconds * _helpLength);
            AddPoint(s->At(along));
            if (along >= _helpLength) StrokeDone();
            break;
        }
        case Phase::Praising:
            // The praise's callback sets the clock back to 0, so the pause is counted from the end
            // of the sound, however long it was.
            if (_praiseEnded && _clock >= kPassPause) NextPass();
            break;
        default:
            break;
    }
}
