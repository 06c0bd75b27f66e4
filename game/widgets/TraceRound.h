// The tracing round: the child writes a letter with a finger on the four-line grid, stroke by
// stroke in the taught order, three times with the guide fading (the grey letter with arrows,
// then dots, then only the lines). Every pass keeps the start dot of the stroke that waits: the
// judge wants the stroke where the letter stands on the wide card, and a dot shows where to
// begin without showing the shape or the way. A stroke is judged when the finger lifts; the third
// miss of a stroke draws it for the child. Letters of several glyph pictures are written picture by
// picture, left to right. The owner pays the stars and records the passes.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"
#include "game/content/Letter.h"
#include "game/widgets/StrokeBook.h"
#include "game/widgets/TraceJudge.h"

class TraceRound : public engine::Component {
  public:
    static constexpr int kPasses = 3;
    static constexpr int kMissesBeforeHelp = 3;
    // The letter's height on screen: the grid's 195 pixels at most this scale.
    static constexpr float kMaxScale = 3.8f;
    static constexpr float kMaxLetterWidth = 1500;
    // The smallest path tolerance on screen, in canvas units, for small fingers.
    static constexpr float kFingerTolerance = 70;
    // How long a missed stroke's ink takes to fade, and how fast the help stroke is drawn
    // (grid pixels a second, at least kHelpMinSeconds a stroke).
    static constexpr float kFadeSeconds = 0.45f;
    static constexpr float kHelpSpeed = 90;
    static constexpr float kHelpMinSeconds = 1.2f;
    // The pause after a pass's praise before the next pass (or the end).
    static constexpr float kPassPause = 0.6f;
    // Ink: width and the step at which a new piece starts, in grid pixels; pieces in the pool.
    static constexpr float kInkWidth = 10;
    static constexpr float kInkStep = 3;
    static constexpr size_t kInkPieces = 900;
    // Touch points kept for judging one stroke.
    static constexpr size_t kMaxPoints = 1024;

    struct PassResult {
        LetterPtr letter;
        int pass = 0;         // 1 to kPasses
        int misses = 0;       // strokes missed in the pass (each miss counted)
        int helps = 0;        // strokes drawn for the child
        int roundMisses = 0;  // misses of the round so far, this pass's included
    };
    struct Summary {
        LetterPtr letter;
        int passes = 0;
        int misses = 0;
        int helps = 0;
        int stars = 0;
    };

    // Called when a pass is finished; returns whether a star was paid for it.
    std::function<bool(const PassResult&)> onPass;
    // Called once when the last pass is finished and praised.
    std::function<void(const Summary&)> onEnd;
    // Called when the child touches the round's back button.
    std::function<void()> onBack;

    // How the round shows itself.
    struct Look {
        // A screen of its own (backdrop, back button TraceBackBtn, a row of three pass stars
        // that the stars fly to); otherwise the round fills its parent's area on another screen,
        // which has its own back button and shows the stars the owner pays.
        bool fullScreen = true;
        // The letter's name is spoken when the round starts (off where the owner speaks it).
        bool speakName = true;
    };
    // A round for the letter in a new object under parent (a canvas, a node of one, or on
    // another screen the area it takes).
    static TraceRound* Open(engine::GameObject* parent, LetterPtr letter, Look look);
    static TraceRound* Open(engine::GameObject* parent, LetterPtr letter) {
        return Open(parent, std::move(letter), Look{});
    }
    // The round most recently opened, while it lives.
    static TraceRound* Current();
    // The counts of the last round as it was when it closed (or as it is, while it lives).
    struct Counts {
        int pass = 0, picture = 0, stroke = 0, misses = 0, helps = 0, stars = 0, passes = 0;
        bool done = false;
    };
    static Counts LastCounts();
    Counts CountsNow() const;
    void OnDestroy() override;

    void Start() override;
    void Update() override;

    unsigned PointerHandlers() const override {
        return engine::kPointerDown | engine::kPointerUp | engine::kBeginDrag | engine::kDrag |
               engine::kEndDrag;
    }
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

    enum class Phase { Waiting, Drawing, Fading, Helping, Praising, Done };

    // State as tests and play scripts read it.
    Phase phase() const { return _phase; }
    int pass() const { return _pass; }                  // 1 to kPasses
    int picture() const { return _picture; }            // position in the letter's pictures
    int stroke() const { return _stroke; }              // within the picture, from 0
    int strokeMisses() const { return _strokeMisses; }  // misses of the current stroke
    int misses() const { return _summary.misses; }      // in the round
    int helps() const { return _summary.helps; }
    int stars() const { return _summary.stars; }
    int passesDone() const { return _summary.passes; }
    float tolerance() const { return _tolerance; }
    const LetterPtr& letter() const { return _letter; }
    const trace::Judgement& lastJudgement() const { return _lastJudgement; }
    // Whether stroke n (from 1) of the picture being written waits for the finger.
    bool CanTrace(int n) const;
    // The current stroke (null when none waits).
    const trace::Stroke* CurrentStroke() const;
    // A point of the current picture's frame (grid pixels) in screen pixels.
    engine::Vector2 FrameToScreen(engine::Vector2 frame) const;
    // For play scripts: the current stroke's path in screen pixels, a point every kDragStep
    // grid pixels in its direction, shifted sideways (to the left of its general direction)
    // by offset grid heights; a dot is the one point at its middle. Empty when none waits.
    static constexpr float kDragStep = 5;
    std::vector<engine::Vector2> StrokeOnScreen(float offset) const;
    // Ink pieces shown now.
    size_t inkShown() const { return _inkUsed; }

  private:
    struct Glyph {
        int number = 0;
        const trace::GlyphStrokes* strokes = nullptr;
        float left = 0;  // frame x of the picture's left edge in the letter's space
        float width = 0;
        engine::Ref<engine::GameObject> guide;  // the grey picture
        engine::Ref<engine::GameObject> dots;   // the dotted strokes
    };

    void Build();
    void BuildFullScreenParts();
    void BuildGlyph(Glyph& g, engine::GameObject* letterNode);
    void ShowGuides();
    void ShowCue();
    void HideCue();
    // Converts a pointer's canvas position into the current picture's frame.
    engine::Vector2 CanvasToFrame(engine::Vector2 canvas) const;
    engine::Vector2 FrameToLetter(engine::Vector2 frame) const;
    engine::Vector2 GlyphToLetter(float left, engine::Vector2 frame) const;
    float CurrentLeft() const;
    void AddPoint(engine::Vector2 frame);
    void PlaceInk(size_t piece, engine::Vector2 a, engine::Vector2 b, engine::Color c);
    void Judge();
    void StrokeDone();
    void Miss();
    void StartHelp();
    void PassDone();
    void NextPass();
    void Play(const std::string& name, std::function<void()> done = nullptr);

    LetterPtr _letter;
    Look _look;
    std::vector<Glyph> _glyphs;
    Phase _phase = Phase::Waiting;
    int _pass = 1;
    int _picture = 0;
    int _stroke = 0;
    int _strokeMisses = 0;
    int _passMisses = 0;
    int _passHelps = 0;
    Summary _summary;
    trace::Judgement _lastJudgement;
    float _scale = 1;
    float _tolerance = trace::JudgeRules::kTolerance;
    float _letterWidth = 0;

    engine::Ref<engine::GameObject> _letterNode;
    engine::Ref<engine::GameObject> _inkLayer;
    engine::Ref<engine::GameObject> _startDot;
    engine::Ref<engine::GameObject> _arrow;
    std::array<engine::Ref<engine::GameObject>, kPasses> _passSlots;
    std::vector<engine::Image*> _inkImages;
    size_t _inkUsed = 0;
    size_t _strokeInk = 0;  // first piece of the stroke being drawn
    std::vector<engine::Vector2> _points;
    engine::Vector2 _inkFrom;  // where the piece being drawn starts
    bool _tracking = false;

    float _clock = 0;        // time in the current phase
    float _pulseFrom = -10;  // when the start dot began its strong pulse
    float _helpLength = 0;
    float _helpSeconds = 0;
    bool _praiseEnded = false;
    std::vector<engine::Image*> _fadeImages;
};

// Registers the play-script verbs of the tracing round:
//   trace-stroke N [OFFSET]   waits (up to 10 s) until stroke N of the picture being written
//                             can be traced, then drags along it, OFFSET grid heights aside
//   expect-trace WHAT N       pass, picture, misses, helps, stars or done (0 or 1) is N
void RegisterTraceVerbs();
