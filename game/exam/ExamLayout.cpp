// Builders of the exam screen and of its templates: question items and report rows, the
// right and wrong marks, and the report.
#include "game/exam/ExamLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/core/AndroidSDK.h"
#include "game/core/LayoutKit.h"
#include "game/core/StarEnent.h"
#include "game/exam/EventItem.h"
#include "game/exam/ExamAlphabetMgr.h"
#include "game/exam/ExamItem.h"
#include "game/exam/ExamReportItem.h"
#include "game/exam/ExamScene.h"

namespace exam {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

using layout::kBackSize;
using layout::kEdge;
using layout::kHalfH;
using layout::kHalfW;
// Both the counter's width and its distance from the screen's top right corner are worked out from
// this height.
constexpr float kStarHeight = 100;

const Color kSky = Color::Bytes(226, 240, 250);
const Color kInk = Color::Bytes(36, 52, 84);
const Color kCard = Color::Bytes(255, 250, 236);
const Color kBand = Color::Bytes(34, 72, 128);  // the question header's dark band
const Color kSlot = Color::Bytes(41, 98, 160);  // an option's card, under white letters
const Color kRight = Color::Bytes(46, 160, 70);
const Color kWrong = Color::Bytes(214, 56, 48);
const Color kGreen = Color::Bytes(46, 150, 70);
const Color kOrange = Color::Bytes(214, 110, 20);
const Color kPurple = Color::Bytes(110, 70, 150);
// Dark labels on the bright button pictures, for contrast.
const Color kOnGreen = Color::Bytes(20, 60, 30);
const Color kOnOrange = Color::Bytes(70, 35, 5);
const Color kOnPink = Color::Bytes(90, 20, 50);
const Color kRewardInk = Color::Bytes(28, 115, 48);  // "+N" on the light reward panel

// ---- pictures made here -----------------------------------------------------------------------

// A square picture from a colour function over the unit square (y downwards).
engine::SpritePtr Picture(const std::string& path, int size,
                          const std::function<Color(float, float)>& shade) {
    // Four bytes a pixel, row by row from the top. The cast comes first so that the product is
    // computed in size_t and not in int.
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Each pixel is sampled at its centre: at size 128 the first column is x = 0.5 / 128,
            // about 0.004, and the last about 0.996, so the picture is symmetrical about 0.5.
            Color c = shade((x + 0.5f) / size, (y + 0.5f) / size);
            unsigned char* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            // Clamping must come before the cast, because converting a float outside the byte's
            // range is undefined. The cast cuts off the fraction, so 0.5 becomes 127 and only a
            // full 1.0 gives 255.
            p[0] = static_cast<unsigned char>(std::clamp(c.r, 0.0f, 1.0f) * 255);
            p[1] = static_cast<unsigned char>(std::clamp(c.g, 0.0f, 1.0f) * 255);
            p[2] = static_cast<unsigned char>(std::clamp(c.b, 0.0f, 1.0f) * 255);
            p[3] = static_cast<unsigned char>(std::clamp(c.a, 0.0f, 1.0f) * 255);
        }
    }
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->path = path;
    // The pixel buffer is handed over here and must not be used afterwards.
    sprite->texture = engine::Resources::MakeTexture(path, size, size, std::move(rgba));
    return sprite;
}

// Distance from point p to the segment from a to b. The projection of p on the line gives t, and
// clamping t to 0..1 makes points beyond an end measure to that end. The two ends must differ, as
// the squared length is the divisor.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay;
    float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

// A straight blend, alpha included: k 0 gives a, k 1 gives b. The value of k is not clamped, so
// callers pass one already within 0..1.
Color Mix(Color a, Color b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
            a.a + (b.a - a.a) * k};
}

// A round mark: a green disc with a white tick, or a red disc with a white cross, ringed in
// white so that it reads on any ground.
engine::SpritePtr MarkSprite(bool right) {
    const int size = 128;
    // The width of one pixel in the unit square. Below, (edge - distance) / px + 0.5, clamped,
    // turns a distance into coverage: 1 from half a pixel inside the edge, 0.5 on it and 0 from
    // half a pixel outside, which smooths the outline.
    const float px = 1.0f / size;
    return Picture(right ? "exam/tick" : "exam/cross", size, [right, px](float x, float y) {
        float d = std::hypot(x - 0.5f, y - 0.5f);
        // The disc is opaque up to radius 0.49, which leaves about one pixel of the 128 free at
        // the picture's border, enough for the soft edge.
        float disc = std::clamp((0.49f - d) / px + 0.5f, 0.0f, 1.0f);
        // The ring runs the other way, growing outwards from radius 0.42. Together with the disc's
        // edge at 0.49 it leaves a white band of 0.07, about 9 pixels.
        float ring = std::clamp((d - 0.42f) / px + 0.5f, 0.0f, 1.0f);
        float s = 0;
        if (right) {
            // The tick is two segments that share the corner (0.44, 0.69). The smaller distance
            // joins them into one shape; y grows downwards here, so that corner is the lowest
            // point.
            s = std::min(SegmentDistance(x, y, 0.27f, 0.52f, 0.44f, 0.69f),
                         SegmentDistance(x, y, 0.44f, 0.69f, 0.75f, 0.33f));
        } else {
            s = std::min(SegmentDistance(x, y, 0.32f, 0.32f, 0.68f, 0.68f),
                         SegmentDistance(x, y, 0.68f, 0.32f, 0.32f, 0.68f));
        }
        // The limit 0.065 is half the stroke's thickness, so a stroke is 0.13 of the picture,
        // about 17 pixels, with round ends because the distance is measured to a segment.
        float stroke = std::clamp((0.065f - s) / px + 0.5f, 0.0f, 1.0f);
        // Taking the larger of stroke and ring paints white wherever either covers the pixel.
        // Adding them could pass 1 and push Mix beyond white.
        Color c = Mix(right ? kRight : kWrong, Color::White(), std::max(stroke, ring));
        // Mix has blended two opaque colours, so the alpha is set last from the disc; this is what
        // cuts the round shape out of the square.
        c.a = disc;
        return c;
    });
}

// A white triangle pointing right (the "go" of a start button).
engine::SpritePtr PlaySprite() {
    const int size = 96;
    const float px = 1.0f / size;
    return Picture("exam/play", size, [px](float x, float y) {
        // Inside the triangle (0.22,0.15) (0.22,0.85) (0.85,0.5).
        float e1 = x - 0.22f;
        // At a given x the triangle reaches (0.85 - x) * 0.35 / 0.63 above and below the middle:
        // 0.35 at x = 0.22, 0.175 at x = 0.535 and 0 at the tip. Taking off the distance from the
        // middle leaves a positive value only between the two slanting sides.
        float e2 = (0.85f - x) * 0.35f / 0.63f - std::fabs(y - 0.5f);
        // Positive only when the point is right of the left side and between the slanting ones.
        // The colour stays white throughout and only alpha varies, so a caller can tint the sprite
        // through Image::color.
        float inside = std::min(e1, e2);
        Color c = Color::White();
        c.a = std::clamp(inside / px + 0.5f, 0.0f, 1.0f);
        return c;
    });
}

// ---- pieces ---------------------------------------------------------------------------------

GameObject* RoundButton(GameObject* parent, const std::string& name, Vector2 pos, float size,
                        bool pointsRight) {
    GameObject* btn =
        layout::MakeButton(parent, name, "", pos, {size, size}, layout::kBlue, "ui/button/round");
    // The icon takes 0.7 of the button, so a button of 200 carries a picture of 140, raised by 4.
    engine::Image* icon = layout::MakePictureOrPanel(btn, "Icon", "ui/back", {0, 4},
                                                     {size * 0.7f, size * 0.7f}, layout::kBlue, 20);
    // The picture is the back arrow; half a turn about the vertical axis mirrors it to point
    // right, so one picture serves both directions.
    if (pointsRight) icon->transform()->SetLocalEulerAngles({0, 180, 0});
    return btn;
}

// A wide button: a sprite body, an optional icon on the left and a bold label.
GameObject* WideButton(GameObject* parent, const std::string& name, const std::string& label,
                       Vector2 pos, Vector2 size, Color color, const std::string& sprite,
                       int fontSize, Color ink) {
    // The button itself is made without text. The label is a separate child named "Label", a name
    // that BuildAdTip and BuildLeaveTip rely on when they look it up to move it.
    GameObject* btn = layout::MakeButton(parent, name, "", pos, size, color, sprite);
    layout::MakeText(btn, "Label", label, {0, 6}, size, fontSize, ink)->bold = true;
    return btn;
}

// Five star pictures in a row, size each, gap apart; lit by ExamReportItem::ShowStars.
GameObject* StarRow(GameObject* parent, const std::string& name, Vector2 pos, float size,
                    float gap) {
    // One gap fewer than there are stars. With five stars of 64 and a gap of 10 the row is 5 * 64
    // + 4 * 10 = 360 wide.
    const float width = ExamReportItem::kStars * size + (ExamReportItem::kStars - 1) * gap;
    GameObject* row = layout::MakeNode(parent, name, pos, {width, size});
    for (int i = 0; i < ExamReportItem::kStars; ++i) {
        // The first centre lies half a star in from the left end. For that row of 360 it is -180 +
        // 32 = -148, each further star is 74 to the right and the last is at 148, so the row is
        // centred on pos.
        float x = -width / 2 + size / 2 + i * (size + gap);
        layout::MakePictureOrPanel(row, "Star" + std::to_string(i), "ui/star", {x, 0}, {size, size},
                                   layout::kYellow, size / 2);
    }
    return row;
}

void AddStarPicture(GameObject* parent, const std::string& name, Vector2 pos, float size) {
    layout::MakePictureOrPanel(parent, name, "ui/star", pos, {size, size}, layout::kYellow,
                               size / 2);
}

// ---- frames ---------------------------------------------------------------------------------

GameObject* Frame(GameObject* canvas, const std::string& name) {
    GameObject* frame = GameObject::Create(name, canvas);
    frame->transform()->Stretch();
    return frame;
}

void BuildFrontPage(GameObject* canvas, ExamScene* scene) {
    GameObject* frame = Frame(canvas, "FrontFrame");
    // Frames are told apart by their place in examFrame. The builders append in the order they are
    // called in BuildExamScreen: front page 0, questions 1, result 2, report viewer 3.
    scene->examFrame.emplace_back(frame);

    layout::MakePanel(frame, "TitleCard", {0, kHalfH - kEdge - 90}, {900, 170}, kCard, 80);
    engine::Text* title =
        layout::MakeText(frame, "ExamTypeTxt", "", {0, kHalfH - kEdge - 90}, {880, 160}, 88, kInk);
    title->bold = true;
    scene->ExamTypeTxt = title;

    // The start button, with the price under it: a star and the number.
    GameObject* start =
        layout::MakeButton(frame, kExamBtn, "", {0, 80}, {620, 300}, kGreen, "ui/button/green");
    start->AddComponent<EventItem>();
    GameObject* icon = layout::MakeNode(start, "Icon", {-170, 8}, {150, 150});
    auto* iconImg = icon->AddComponent<engine::Image>();
    iconImg->sprite = PlaySprite();
    iconImg->color = kOnGreen;
    // The icon lies over the button, so it is taken out of touch detection to let a touch reach
    // the button below.
    iconImg->raycastTarget = false;
    layout::MakeText(start, "Label", "考试", {70, 8}, {300, 200}, 120, kOnGreen)->bold = true;
    scene->ExamBtn = start;
    // While no type is finished the faded button cannot start; a touch on it says why.
    GameObject* catcher = layout::MakeNode(start, kNotReadyCatcher, {0, 0}, {620, 300});
    auto* catcherImg = catcher->AddComponent<engine::Image>();
    // Invisible, yet still a touch target, since raycastTarget is not switched off as it is for
    // the icon. It is made after the icon and label and has the button's full size, so while
    // active it covers the whole button.
    catcherImg->color = Color::Clear();
    catcher->AddComponent<engine::Button>();
    catcher->SetActive(false);
    scene->notReadyCatcher = catcher;

    GameObject* price = layout::MakePanel(frame, "Price", {0, -145}, {300, 120}, kCard, 60);
    AddStarPicture(price, "Star", {-75, 0}, 96);
    engine::Text* cost = layout::MakeText(price, "ExamCostTxt", "", {50, 0}, {150, 110}, 72, kInk,
                                          engine::FontFace::Sans);
    cost->bold = true;
    scene->ExamCostTxt = cost;

    // The last grade: the number and its stars, and the two ways into the reports.
    GameObject* group = layout::MakePanel(frame, "LastGradeGroup", {0, -kHalfH + kEdge + 130},
                                          {1500, 240}, Color(1, 1, 1, 0.7f), 60);
    GameObject* last = layout::MakeNode(group, "LastExamReport", {-420, 0}, {520, 220});
    engine::Text* grade = layout::MakeText(last, "Grade", "", {-150, 10}, {200, 150}, 96, kInk,
                                           engine::FontFace::Sans);
    grade->bold = true;
    // At size 64 and gap 10 the five stars reach from -70 to 290 around x = 110, clear of the
    // number, whose box ends at -50 and whose digits stand centred in it.
    scene->lastGradeStars = StarRow(last, "GradeStars", {110, 10}, 64, 10);
    scene->LastExamReportTxt = last;
    scene->showLastReportBtn = WideButton(group, kLastReportBtn, "看成绩", {170, 0}, {320, 180},
                                          kOrange, "ui/button/orange", 60, kOnOrange);
    scene->showAllReportBtn = WideButton(group, kAllReportBtn, "全部成绩", {530, 0}, {340, 180},
                                         kPurple, "ui/button/pink", 56, kOnPink);
}

void BuildAdTip(GameObject* canvas, ExamScene* scene) {
    GameObject* tip = layout::MakeFullPanel(canvas, kAdTip, Color(0, 0, 0, 0.55f), true);
    layout::MakePanel(tip, "Box", {0, 0}, {1100, 660}, kCard, 60, true);
    AddStarPicture(tip, "Star", {-300, 170}, 150);
    layout::MakeText(tip, "Text", "星星不够啦！", {90, 170}, {640, 160}, 96, kInk)->bold = true;
    // Where the reward is paid by a practice round, the button says so.
    const char* look = AndroidSDK::RewardsWithPractice() ? "练一练" : "看广告";
    scene->lookADbtn = WideButton(tip, kLookAdBtn, look, {-230, -140}, {440, 220}, kGreen,
                                  "ui/button/green", 72, kOnGreen);
    GameObject* icon = layout::MakeNode(scene->lookADbtn.get(), "Icon", {-160, 6}, {90, 90});
    auto* img = icon->AddComponent<engine::Image>();
    img->sprite = PlaySprite();
    img->color = kOnGreen;
    img->raycastTarget = false;
    // SetLocalPosition replaces the whole position, so the 6 that WideButton raises the label by
    // is given again. The shift of 50 to the right makes room for the icon at -160.
    scene->lookADbtn->FindChild("Label")->transform()->SetLocalPosition({50, 6, 0});
    scene->cancelLookBtn = WideButton(tip, kCancelLookBtn, "关闭", {260, -140}, {360, 220}, kWrong,
                                      "ui/button/pink", 72, kOnPink);
    // Built complete but hidden, so the fields of the scene can be filled now and showing the tip
    // later is only a matter of activating it.
    tip->SetActive(false);
    scene->adTipObj = tip;
}

// Asked when Back is touched during the exam: leave (a house) or go on (the play sign).
void BuildLeaveTip(GameObject* canvas, ExamScene* scene) {
    GameObject* tip = layout::MakeFullPanel(canvas, kLeaveTip, Color(0, 0, 0, 0.55f), true);
    layout::MakePanel(tip, "Box", {0, 0}, {1100, 660}, kCard, 60, true);
    layout::MakeText(tip, "Question", ExamScene::kLeaveQuestion, {0, 170}, {1000, 160}, 96, kInk)
        ->bold = true;
    GameObject* leave = WideButton(tip, kLeaveBtn, "离开", {-250, -130}, {460, 240}, kWrong,
                                   "ui/button/pink", 72, kOnPink);
    // The house spans -205 to -55 on a button that reaches from -230 to 230, which is why the
    // label is moved 70 to the right afterwards.
    layout::MakePictureOrPanel(leave, "Icon", "ui/home", {-130, 6}, {150, 150}, layout::kOrange,
                               30);
    leave->FindChild("Label")->transform()->SetLocalPosition({70, 6, 0});
    GameObject* stay = WideButton(tip, kStayBtn, "继续", {250, -130}, {460, 240}, kGreen,
                                  "ui/button/green", 72, kOnGreen);
    GameObject* icon = layout::MakeNode(stay, "Icon", {-130, 6}, {110, 110});
    auto* img = icon->AddComponent<engine::Image>();
    img->sprite = PlaySprite();
    img->color = kOnGreen;
    img->raycastTarget = false;
    stay->FindChild("Label")->transform()->SetLocalPosition({70, 6, 0});
    tip->SetActive(false);
    scene->leaveTipObj = tip;
    scene->leaveBtn = leave;
    scene->stayBtn = stay;
}

void BuildQuestions(GameObject* canvas, ExamScene* scene) {
    GameObject* frame = Frame(canvas, "QuestionFrame");
    scene->examFrame.emplace_back(frame);
    // The header band: the question's number, what it asks and, once answered, the answer.
    const float bandY = kHalfH - kEdge - 100;
    layout::MakePanel(frame, "HeaderBand", {0, bandY}, {1100, 200}, kBand, 60);
    // A row's left part (number, question, answer, mark) spans -700 to -20 of the item; at
    // the header's scale of 1.5 this place centres it on the band.
    scene->subjectPos = layout::MakeNode(frame, "subjectPos", {540, bandY}, {0, 0});

    // A node of no size serves as an anchor: what is placed under it is positioned around this
    // point and enlarged by the scale set on the next line.
    GameObject* q = layout::MakeNode(frame, "questionPos", {0, 110}, {0, 0});
    q->transform()->SetLocalScale({1.6f, 1.6f, 1});
    scene->questionPos = q;

    GameObject* answers = layout::MakeNode(frame, kAnswerPos, {0, -290},
                                           {5 * kOptionSize.x + 4 * kOptionGap, kOptionSize.y});
    for (int i = 0; i < ExamScene::kOptions; ++i) {
        // Slot 2 stands in the middle and the others one or two steps to each side. The 2 here and
        // the 5 and 4 in the width above all assume five options, so a change of
        // ExamScene::kOptions must change them too.
        float x = (i - 2) * (kOptionSize.x + kOptionGap);
        layout::MakePanel(answers, "slot" + std::to_string(i), {x, 0}, kOptionSize, kSlot, 40);
    }
    scene->answerPos = answers;
    // This frame and the two after it start inactive; only the front page is left visible when the
    // screen has been built.
    frame->SetActive(false);
}

void BuildResult(GameObject* canvas, ExamScene* scene) {
    GameObject* frame = Frame(canvas, "ResultFrame");
    scene->examFrame.emplace_back(frame);
    // The grade, large: its stars and its number.
    scene->resultStars = StarRow(frame, "ResultStars", {-120, kHalfH - kEdge - 80}, 140, 20);
    engine::Text* grade = layout::MakeText(frame, "ResultGrade", "", {420, kHalfH - kEdge - 80},
                                           {260, 170}, 130, kInk, engine::FontFace::Sans);
    grade->bold = true;
    scene->resultGradeTxt = grade;
    GameObject* pos = layout::MakeNode(frame, "reportPos", {0, 15}, {0, 0});
    // The report built by BuildExamReport is larger than the space here, so the anchor shrinks
    // what it holds to 0.55; the viewer, with more room, uses 0.62.
    pos->transform()->SetLocalScale({0.55f, 0.55f, 1});
    scene->reportPos = pos;

    // One height for the bottom row. The star button, at -260 to 260, and the reward panel, at
    // -750 to 350, overlap on it, so they are meant for different moments and both start hidden.
    const float rowY = -kHalfH + kEdge + 110;
    GameObject* pet = layout::MakeButton(frame, kPetGameBtn, "", {0, rowY}, {520, 220}, kOrange,
                                         "ui/button/yellow");
    AddStarPicture(pet, "Star", {-150, 6}, 140);
    layout::MakeText(pet, "Label", "领星星", {70, 6}, {300, 180}, 80, kInk)->bold = true;
    pet->SetActive(false);
    scene->PetGameBtn = pet;

    // The reward: "+N" stars, and the total counting up beside it.
    // Wide enough for a total of five digits.
    GameObject* tip = layout::MakePanel(frame, "AddStarTip", {-200, rowY}, {1100, 220}, kCard, 80);
    AddStarPicture(tip, "Star", {-460, 0}, 150);
    engine::Text* add = layout::MakeText(tip, "AddNum", "", {-230, 0}, {240, 180}, 110, kRewardInk,
                                         engine::FontFace::Sans);
    add->bold = true;
    layout::MakeText(tip, "Plus", "+", {-330, 0}, {60, 180}, 110, kRewardInk,
                     engine::FontFace::Sans)
        ->bold = true;
    layout::MakeText(tip, "Arrow", "→", {-30, 0}, {120, 180}, 90, kInk, engine::FontFace::Sans);
    AddStarPicture(tip, "TotalStar", {110, 0}, 120);
    // The box runs from 180 to 510. That keeps it right of the star, which ends at 170, and inside
    // the panel, whose edge is at 550; a wider total needs a wider panel.
    engine::Text* total = layout::MakeText(tip, "StarNum", "", {345, 0}, {330, 180}, 90, kInk,
                                           engine::FontFace::Sans);
    total->bold = true;
    tip->SetActive(false);
    scene->addStarTip = tip;
    scene->addNumTxt = add;
    scene->starNumTxt = total;

    // Half the button is 170, so a centre 190 in from the margin leaves 20 units between the
    // button and the margin.
    GameObject* end = layout::MakeButton(frame, kEndBtn, "", {kHalfW - kEdge - 190, rowY},
                                         {340, 220}, kGreen, "ui/button/green");
    engine::Image* arrow =
        layout::MakePictureOrPanel(end, "Icon", "ui/back", {0, 6}, {150, 150}, layout::kBlue, 20);
    arrow->transform()->SetLocalEulerAngles({0, 180, 0});
    end->SetActive(false);
    scene->endBtn = end;
    frame->SetActive(false);
}

void BuildViewer(GameObject* canvas, ExamScene* scene) {
    GameObject* frame = Frame(canvas, "ReportFrame");
    scene->examFrame.emplace_back(frame);
    GameObject* pos = layout::MakeNode(frame, "examReportPos", {0, 30}, {0, 0});
    pos->transform()->SetLocalScale({0.62f, 0.62f, 1});
    scene->examReportPos = pos;
    const float rowY = -kHalfH + kEdge + 100;
    // The arrows' inner edges are at -460 and 460 and the return button spans -190 to 190, so 270
    // units on each side keep the three touch areas apart.
    scene->reportLeftBtn = RoundButton(frame, kReportLeftBtn, {-560, rowY}, 200, false);
    scene->reportRightBtn = RoundButton(frame, kReportRightBtn, {560, rowY}, 200, true);
    scene->reportBackBtn = WideButton(frame, kReportBackBtn, "返回", {0, rowY}, {380, 200}, kGreen,
                                      "ui/button/green", 72, kOnGreen);
    frame->SetActive(false);
}

}  // namespace

ExamScene* BuildExamScreen() {
    GameObject* canvas = layout::MakeCanvas("Canvas");
    layout::MakeFullPanel(canvas, "Background", kSky);
    GameObject::Create("ExamRules", canvas)->AddComponent<ExamAlphabetMgr>();
    // The scene component has to exist before the builders run, because they store the nodes they
    // make in its fields.
    auto* scene = canvas->AddComponent<ExamScene>();

    // Keep these four calls in this order: each appends its frame to examFrame, and the position
    // there is the frame's number.
    BuildFrontPage(canvas, scene);
    BuildQuestions(canvas, scene);
    BuildResult(canvas, scene);
    BuildViewer(canvas, scene);

    // Over every frame: back to the hall, and the stars.
    scene->backBtn2 = RoundButton(canvas, kBackBtn,
                                  {-kHalfW + kEdge + kBackSize / 2, kHalfH - kEdge - kBackSize / 2},
                                  kBackSize, false);
    // The counter is placed by its centre, so its width is needed to bring its right edge to the
    // margin.
    const float starWidth = kStarHeight * layout::kStarCounterAspect;
    layout::MakeStarCounter(canvas, kStarCounter,
                            {kHalfW - kEdge - starWidth / 2, kHalfH - kEdge - kStarHeight / 2},
                            kStarHeight);
    // Last, so that they lie over everything.
    BuildAdTip(canvas, scene);
    // Made after the reward tip, so it would lie above that one if both were shown.
    BuildLeaveTip(canvas, scene);
    return scene;
}

// The type goes only into the node's name. The layout is the same for each type, and
// ExamItem::ShowQuestion decides from the record what to fill in.
GameObject* BuildExamItem(int examType, GameObject* parent) {
    GameObject* root =
        layout::MakeNode(parent, "examItem" + std::to_string(examType), {0, 0}, kRowSize);
    auto* item = root->AddComponent<ExamItem>();
    // A light ground behind a report row, so that rows read apart.
    GameObject* bg =
        layout::MakePanel(root, "rowBg", {0, 0}, kRowSize, Color(0.84f, 0.91f, 0.98f, 1), 30);
    // SetExamdata switches the ground on and SetDetailItem does not, so it appears behind report
    // rows but not behind the question header.
    bg->SetActive(false);
    item->rowBg = bg->GetComponent<engine::Image>();
    // Positions are measured from the centre, so the left part is laid out from this edge: the
    // number covers 5 to 95 from it, and the mark, the last piece, ends at 675.
    const float left = -kRowSize.x / 2;
    item->IndexTxt = layout::MakeText(root, "IndexTxt", "", {left + 50, 0}, {90, 100}, 44, kInk,
                                      engine::FontFace::Sans);
    item->tipLetterPos1 = layout::MakeNode(root, "tipLetterPos1", {left + 180, 0}, kRowSlot);
    item->TipTxt = layout::MakeText(root, "TipTxt", "", {left + 360, 0}, {240, 100}, 38, kInk);
    item->submisLetterPos = layout::MakeNode(root, "submisLetterPos", {left + 540, 0}, kRowSlot);
    GameObject* flag = layout::MakeNode(root, "resultFlag", {left + 640, 0}, {70, 70});
    auto* flagImg = flag->AddComponent<engine::Image>();
    flagImg->raycastTarget = false;
    flagImg->fillWithoutSprite = false;
    flag->SetActive(false);
    item->resultFlag = flagImg;
    // The order is fixed by SetSubmisAnswer, which uses 0 for wrong and 1 for right as the index.
    item->flagSpe = {MarkSprite(false), MarkSprite(true)};
    GameObject* grid =
        layout::MakeNode(root, "answerGride", {kRowSize.x / 4, 0}, {kRowSize.x / 2, kRowSize.y});
    const float step = kRowSlot.x + kRowSlotGap;
    for (int i = 0; i < ExamItem::kOptionSlots; ++i) {
        // SetExamdata finds slots by child index, so option i lands in slot i only while the slots
        // are made in order and the grid has no other children.
        layout::MakeNode(grid, "slot" + std::to_string(i), {(i - 2) * step, 0}, kRowSlot);
    }
    item->answerGride = grid;
    return root;
}

GameObject* BuildExamResult(bool right, GameObject* parent) {
    GameObject* root =
        layout::MakeNode(parent, right ? "examResult1" : "examResult0", {0, 0}, kMarkSize);
    auto* img = root->AddComponent<engine::Image>();
    img->sprite = MarkSprite(right);
    img->raycastTarget = false;
    return root;
}

GameObject* BuildExamReport(GameObject* parent) {
    const float gap = 40;
    // Two columns of five rows: one gap across and four gaps of 14 down. These numbers must agree
    // with the spacing and columns given to the layout group below, or the cells will not fit the
    // grid.
    const Vector2 gridSize{2 * kRowSize.x + gap, 5 * kRowSize.y + 4 * 14};
    // The panel adds 40 on each side. Of the 220 in height, 200 is the heading above the grid and
    // 20 stays free below it.
    const Vector2 size{gridSize.x + 80, gridSize.y + 220};
    GameObject* root = layout::MakePanel(parent, "examReport", {0, 0}, size, kCard, 60);
    auto* report = root->AddComponent<ExamReportItem>();
    const float top = size.y / 2;
    report->examTimeTxt = layout::MakeText(root, "examTimeTxt", "", {-size.x / 2 + 400, top - 90},
                                           {700, 120}, 56, kInk, engine::FontFace::Sans);
    report->gradeStars = StarRow(root, "GradeStars", {250, top - 90}, 110, 16);
    engine::Text* grade = layout::MakeText(root, "gradeTxt", "", {size.x / 2 - 260, top - 90},
                                           {360, 150}, 120, kInk, engine::FontFace::Sans);
    grade->bold = true;
    report->gradeTxt = grade;
    // The grid's top edge is 200 below the panel's top; half its height is taken off as well
    // because a node is placed by its centre.
    GameObject* grid = layout::MakeNode(root, "grid", {0, top - 200 - gridSize.y / 2}, gridSize);
    auto* group = grid->AddComponent<engine::GridLayoutGroup>();
    group->cellSize = kRowSize;
    group->spacing = {gap, 14};
    group->columns = 2;
    report->grid = grid;
    return root;
}

}  // namespace exam

// Must run before the exam scene is loaded or one of these templates is asked for, as both are
// looked up by the names registered here.
void RegisterExamScene() {
    for (GameDefine::ExamType t :
         {GameDefine::ExamType::letter, GameDefine::ExamType::pitch,
          GameDefine::ExamType::letterType, GameDefine::ExamType::writePos}) {
        // Captured by value in the builder, which is called long after this loop has ended.
        const int value = static_cast<int>(t);
        engine::Resources::RegisterTemplate(
            "prefab/examItem" + std::to_string(value),
            [value](engine::GameObject* parent) { return exam::BuildExamItem(value, parent); });
    }
    // The digit follows the same rule as the flag sprites: 0 is the wrong mark and 1 the right
    // one.
    engine::Resources::RegisterTemplate("prefab/examResult0", [](engine::GameObject* parent) {
        return exam::BuildExamResult(false, parent);
    });
    engine::Resources::RegisterTemplate("prefab/examResult1", [](engine::GameObject* parent) {
        return exam::BuildExamResult(true, parent);
    });
    engine::Resources::RegisterTemplate(ExamReportItem::kTemplate, exam::BuildExamReport);
    // The wrapper drops the ExamScene pointer that BuildExamScreen returns, since a scene builder
    // gives nothing back.
    engine::SceneManager::Register(std::string(GameDefine::ToName(GameDefine::SceneType::exam)),
                                   [] { exam::BuildExamScreen(); });
    RegisterExamVerbs();
}
