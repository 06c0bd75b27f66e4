// Screenshots of the exam screen on SDL's offscreen driver: the front page, a question of each
// kind, a judged wrong answer with its marks, the result with the reward, and the report
// viewer. The pictures land in the build tree (screenshots/) for a look by eye; the test checks
// colours that must be there.
#include <memory>
#include <string>

#include "engine/Random.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/ExamFixture.h"

namespace exam_test {
namespace {

using engine::Color;
using screenshot::Shot;

// The marks' discs, and a lit star.
const Color kTickGreen = Color::Bytes(46, 160, 70);
const Color kCrossRed = Color::Bytes(214, 56, 48);

class ExamScreenshotTest : public ExamWorld {
  protected:
    void SetUp() override {
        std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        ASSERT_NO_FATAL_FAILURE(Boot(std::move(sdl)));
        Finish({{"单韵母", 80}, {"声母", 0}});
        Progress().StarNum.SetIntValue(57);
    }
    static Shot Take(const std::string& name) {
        Frames(5);
        return screenshot::Save(name);
    }
};

TEST_F(ExamScreenshotTest, FrontPageAndAdPanel) {
    Progress().StarNum.SetIntValue(12);
    ExamReportData r;
    r.examTime = "2026/12/20 18:30";
    r.grade = 80;
    Progress().ReportList.push_back(r);
    OpenExam();
    Shot front = Take("exam_front");
    ASSERT_TRUE(front.ok());
    const Color green = Color::Bytes(80, 200, 100);
    auto share = [](const Shot& shot, engine::GameObject* go, Color c) {
        const engine::Vector2 at = go->transform()->position().xy();
        const engine::Vector2 size = go->transform()->size();
        const int all = shot.CountWhere(at, size, [](screenshot::Pixel) { return true; });
        return all > 0 ? static_cast<float>(shot.Count(at, size, c, 50)) / all : 0.0f;
    };
    engine::GameObject* examBtn = engine::GameObject::Find(exam::kExamBtn);
    ASSERT_NE(examBtn, nullptr);
    EXPECT_GT(share(front, examBtn, green), 0.35f) << "the green exam button";
    // A point of the background, clear of every panel.
    const screenshot::Pixel open = front.atCanvas({-860, 0});
    Tap(exam::kExamBtn);
    Shot ad = Take("exam_ad_panel");
    ASSERT_TRUE(ad.ok());
    engine::GameObject* lookAd = engine::GameObject::Find(exam::kLookAdBtn);
    ASSERT_NE(lookAd, nullptr);
    EXPECT_GT(share(ad, lookAd, green), 0.35f) << "the green button of the panel";
    // Too few stars: the panel dims the page behind it.
    const screenshot::Pixel dimmed = ad.atCanvas({-860, 0});
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, (open.r + open.g + open.b) * 0.8f);
}

TEST_F(ExamScreenshotTest, AQuestionOfEachKind) {
    struct Case {
        ExamType type;
        const char* name;
    };
    const Case cases[] = {{ExamType::letter, "exam_q_letter"},
                          {ExamType::pitch, "exam_q_pitch"},
                          {ExamType::letterType, "exam_q_type"},
                          {ExamType::writePos, "exam_q_write"}};
    for (const Case& c : cases) {
        engine::Random::Seed(static_cast<uint64_t>(c.type) + 3);
        Progress().StarNum.SetIntValue(57);
        ExamScene* scene = OpenExam();
        scene->examTypeList = {c.type};
        Tap(exam::kExamBtn);
        ASSERT_TRUE(AwaitOptions());
        Shot shot = Take(c.name);
        ASSERT_TRUE(shot.ok());
        // Five option cards, each with white letters on it.
        for (int i = 0; i < ExamScene::kOptions; ++i) {
            EXPECT_GT(shot.Count(scene->answerPos->child(i), Color::White(), 30), 200)
                << c.name << " option " << i;
        }
    }
}

TEST_F(ExamScreenshotTest, AJudgedWrongAnswerResultAndViewer) {
    engine::Random::Seed(8);
    ExamScene* scene = OpenExam();
    scene->examTypeList = {ExamType::letter};
    Tap(exam::kExamBtn);
    ASSERT_NO_FATAL_FAILURE(Answer(false));
    Shot judged = Take("exam_judged_wrong");
    ASSERT_TRUE(judged.ok());
    EXPECT_GT(judged.Count(scene->answerPos.get(), kCrossRed, 20), 500) << "the red cross";
    EXPECT_GT(judged.Count(scene->answerPos.get(), kTickGreen, 20), 500) << "a green tick";
    EXPECT_GT(judged.Count(scene->subjectPos->child(0), kCrossRed, 20), 100) << "header mark";
    Seconds(ExamScene::kNextQuestionDelay);
    for (int i = 1; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(Answer(i < 8));
    AwaitResult();
    Tap(exam::kPetGameBtn);
    Seconds(ExamScene::kCountDelay + ExamScene::kCountSeconds + 0.5f);
    Shot result = Take("exam_result");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(scene->starNumTxt->text, std::to_string(57 - 30 + 7));

    // Again on the front page, the viewer after the (answered) ad.
    scene = OpenExam();
    Tap(exam::kLastReportBtn);
    Shot viewer = Take("exam_viewer");
    ASSERT_TRUE(viewer.ok());
    EXPECT_GT(viewer.Count({0, 30}, {1700, 520}, kCrossRed, 20), 50) << "the marks of the report";
}

}  // namespace
}  // namespace exam_test
