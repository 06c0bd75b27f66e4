// The exam screen's controller: the front page with the cost and the ad way in, ten questions
// built over the finished letter types, spoken and judged, then the grade, the reward, the
// stored report and the report viewer.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/content/Letter.h"
#include "game/save/ExamData.h"

class ExamScene : public engine::Component {
  public:
    static constexpr int kBaseCost = 30;
    static constexpr int kCostPerReport = 10;
    static constexpr int kOptions = 5;
    static constexpr int kPassGrade = 60;
    static constexpr int kFullReward = 20;
    static constexpr float kNextQuestionDelay = 3.0f;
    static constexpr float kResultDelay = 1.0f;
    static constexpr float kCountDelay = 0.5f;
    static constexpr float kCountSeconds = 1.5f;
    static constexpr const char* kNotReady = "单韵母还没学完哟";
    static constexpr const char* kPassClip = "2/051";
    static constexpr const char* kFailClip = "2/050";
    static constexpr const char* kWinClip = "game/Win01";
    // Spoken with the texts a child may not read yet.
    static constexpr const char* kNotReadyClip = "guide/exam-not-ready";
    static constexpr const char* kStarsShortClip = "guide/stars-short";
    static constexpr const char* kLeaveQuestion = "要离开考试吗？";
    static constexpr const char* kLeaveClip = "guide/leave-exam";

    // ---- set by the scene layout
    // 0 front page, 1 questions, 2 result, 3 report viewer.
    std::vector<engine::Ref<engine::GameObject>> examFrame;
    engine::Ref<engine::GameObject> ExamBtn;
    engine::Ref<engine::Text> ExamCostTxt;
    engine::Ref<engine::Text> ExamTypeTxt;
    // Its first child's text shows the last grade; its parent is the whole last-grade group.
    engine::Ref<engine::GameObject> LastExamReportTxt;
    engine::Ref<engine::GameObject> backBtn2;
    engine::Ref<engine::GameObject> adTipObj;
    engine::Ref<engine::GameObject> lookADbtn;
    engine::Ref<engine::GameObject> cancelLookBtn;
    engine::Ref<engine::GameObject> subjectPos;
    engine::Ref<engine::GameObject> questionPos;
    // Children 0 to 4 are the option slots.
    engine::Ref<engine::GameObject> answerPos;
    engine::Ref<engine::GameObject> showLastReportBtn;
    engine::Ref<engine::GameObject> showAllReportBtn;
    engine::Ref<engine::GameObject> PetGameBtn;
    engine::Ref<engine::GameObject> endBtn;
    engine::Ref<engine::GameObject> reportBackBtn;
    engine::Ref<engine::GameObject> reportLeftBtn;
    engine::Ref<engine::GameObject> reportRightBtn;
    engine::Ref<engine::GameObject> reportPos;
    engine::Ref<engine::GameObject> examReportPos;
    engine::Ref<engine::GameObject> addStarTip;
    engine::Ref<engine::Text> starNumTxt;
    engine::Ref<engine::Text> addNumTxt;
    // The last grade as stars on the front page (a row of star images), when the layout has it.
    engine::Ref<engine::GameObject> lastGradeStars;
    // The grade of the exam just finished, large, as stars and as a number (optional).
    engine::Ref<engine::GameObject> resultStars;
    engine::Ref<engine::Text> resultGradeTxt;
    // The question asked when Back is touched during the exam, and its two answers.
    engine::Ref<engine::GameObject> leaveTipObj;
    engine::Ref<engine::GameObject> leaveBtn;
    engine::Ref<engine::GameObject> stayBtn;
    // Over the start button while no type is finished: a touch says why it does not start.
    engine::Ref<engine::GameObject> notReadyCatcher;

    // ---- state
    int _examCost = 0;
    int _examQuestionNum = 10;
    int _lastExamLetter = 0;
    int _lastExamType = 0;
    int _examTypeNum = 0;
    int _examPitch = 0;
    int _answerRightAmount = 0;
    engine::Ref<engine::GameObject> _titleObj;
    engine::Ref<engine::GameObject> _questionObj;
    std::vector<engine::Ref<engine::GameObject>> _alphabetList;
    std::vector<GameDefine::ExamType> examTypeList;
    std::vector<ExamData> examDatalist;
    std::vector<LetterPtr> answerList;
    int star1 = 0;
    int star2 = 0;
    int addNum = 0;
    int _reportIndex = 0;
    engine::Ref<engine::GameObject> _showReportObj;

    // Binds the buttons and fills the front page.
    void Start() override;
    // Gives back the stars held from the counters.
    void OnDestroy() override;

    // ---- the exam run
    void InitBtn();
    void StartExam();
    void StarAD();
    void StarADend();
    void CancelLookAD();
    void ToExam();
    void OpenFrame(int index);
    void ShowAnswer();
    void ClearAnswerObj();
    static void UpsetList(std::vector<LetterPtr>& list);
    void TipNum(int index, std::function<void()> call);
    void TipTitle(const LetterPtr& letter, const WordPtr& word, GameDefine::ExamType et,
                  const ExamData& data);
    void ShowAnswerList();
    // The first option touched in a question; from then on no other option of that question
    // is judged.
    void AnswerTouched(const LetterPtr& letter, int pitch);
    void JudgeAnswer(const LetterPtr& letter, int pitch);
    void TipResult(const LetterPtr& letter, int pitch);
    engine::Routine NextTitle();
    // Leaves at once from the front page; during the exam asks first (leaveTipObj).
    void BackToHall();
    // The answers of the leave question: leave (the fee stays spent) or go on.
    void ConfirmLeave();
    void CancelLeave();
    // Whether the leave question is up (the exam held still under it).
    bool leaveAsked() const { return _leaveHeld; }
    // Says why the exam cannot start yet.
    void SayNotReady();

    // ---- results and reports
    void ShowExamReport();
    void ToPetGame();
    engine::Routine ShowAddStarEffect(int s, int e);
    void ExamEnd();
    void ReportAD();
    void ReportListAD();
    void ShowLastReport();
    void ShowAllReport();
    void SetReportData(int index);
    void ShowPreviousData();
    void ShowNextData();
    void Back();

    // ---- rules, as the screen applies them
    static int ExamCost(int storedReports);
    // Wrong options of a question, drawn for the number of exams finished before.
    static int WrongOptionCount(int earlierExams);
    // Stars paid for right answers out of ten (0 below the pass mark).
    static int RewardFor(int rightAnswers);
    // "yyyy/MM/dd HH:mm".
    static std::string FormatExamTime(const std::tm& local);

    // Whether an exam is under way: started, and its last answer not judged yet.
    bool running() const { return _started && !_lastAnswered; }
    // Whether the current question has taken its answer.
    bool answered() const { return _answered; }
    // The option chosen in the current question, or null.
    const LetterPtr& chosen() const { return _chosen; }

  private:
    engine::Routine ResultAfterDelay();
    // Holds held stars of the reward back from the star counters while the panel counts.
    void HoldStars(int held);
    // Puts the leave question up over the held exam, or takes it down and lets the exam go on.
    void HoldForLeaveQuestion(bool on);
    // The finished types (keys naming no type are skipped and reported once).
    std::vector<GameDefine::LetterType> FinishedTypes();
    GameDefine::ExamType DrawExamType();

    int _heldStars = 0;
    bool _leaveHeld = false;
    engine::Ref<engine::AudioSource> _leaveVoice;
    bool _started = false;
    bool _lastAnswered = false;
    bool _answered = false;
    LetterPtr _chosen;
};

// Registers the scene "exam", its templates and its play-script verbs.
void RegisterExamScene();
