// Builders of the letter chart's scene and of the open-letter marker.
#include "game/learning/ChartLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/core/LayoutKit.h"
#include "game/core/SoundManager.h"
#include "game/core/StarEnent.h"
#include "game/learning/LearnAlphabetMgr.h"
#include "game/widgets/ScrollPageLayout.h"

namespace chart {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using GameDefine::LetterType;

using layout::kHalfH;
using layout::kHalfW;

// A calm sky behind the dark tiles; the type names in dark ink on it.
const Color kSky = Color::Bytes(226, 240, 250);
const Color kTitleInk = Color::Bytes(36, 52, 84);
const Color kCover = Color(0, 0, 0, 0.12f);
const Color kOutlineGold = Color::Bytes(255, 190, 30);
const Color kGlowGold = Color::Bytes(255, 214, 60);

// Two bands, in learning order: the simple finals and the initials beside the back button
// and the star counter, then the other finals and the whole-read syllables. Whole-read
// syllables run to four pictures (yuan, ying) and back-nasal finals to three, so their cells
// are wider.
constexpr float kBand1 = kEdge;
constexpr float kBand2 = 490;
const std::array<GridPlace, GameDefine::kLetterTypeCount> kGrids = {{
    {LetterType::声母, 728, kBand1, 8, 3, 130, 23},
    {LetterType::单韵母, 412, kBand1, 2, 3, 130, 6},
    {LetterType::复韵母, kEdge, kBand2, 3, 3, 130, 9},
    {LetterType::前鼻韵母, 491, kBand2, 2, 3, 130, 5},
    {LetterType::后鼻韵母, 795, kBand2, 2, 2, 140, 4},
    {LetterType::整体认读音节, 1120, kBand2, 4, 4, 178, 16},
}};

// Canvas position of the centre of a box given by its upper left corner from the canvas's
// upper left.
Vector2 FromTopLeft(float left, float top, Vector2 size) {
    return {-kHalfW + left + size.x / 2, kHalfH - top - size.y / 2};
}

Vector2 CellsSize(const GridPlace& g) {
    auto cols = static_cast<float>(g.columns), rows = static_cast<float>(g.rows);
    return {cols * g.cellWidth + (cols - 1) * kCellGap, rows * kCellHeight + (rows - 1) * kCellGap};
}

// Opens the strip of whole-read syllables over the chart, once.
void OpenStrip(const engine::Ref<GameObject>& parent) {
    if (!parent || GameObject::Find(scroll_page::kStrip)) return;
    if (SoundManager::Instance) SoundManager::Instance->PlayClick();
    engine::Resources::Instantiate(scroll_page::kStripTemplate, parent.get());
}

// The whole-read heading opens the strip of whole-read syllables over the chart: a touch area
// over the heading (reaching into the gap above it) with a round arrow just after its name.
void BuildStripOpener(GameObject* canvas, GameObject* grid, Vector2 size) {
    const float reach = kCellGap;
    const float kArrowX = 190;
    GameObject* area =
        layout::MakeNode(grid, kStripOpener, {0, size.y / 2 - kLabelHeight / 2 + reach / 2},
                         {size.x, kLabelHeight + reach});
    auto* catcher = area->AddComponent<engine::Image>();
    catcher->color = Color::Clear();
    auto* button = area->AddComponent<engine::Button>();
    GameObject* arrow =
        layout::MakePanel(area, "Arrow", {kArrowX, -reach / 2}, {kLabelHeight, kLabelHeight},
                          layout::kOrange, kLabelHeight / 2);
    layout::MakeText(arrow, "Label", "▶", {3, 0}, {kLabelHeight, kLabelHeight}, 30, Color::White(),
                     engine::FontFace::Sans);
    engine::Ref<GameObject> parent(canvas);
    button->AddListener([parent] { OpenStrip(parent); });
}

// The heading's band between the grids above and the first row of tiles is too low for a
// finger, so a taller invisible area from the top of that band down over the first row lies
// behind the whole-read grid (built just before it): the tiles keep their own touches, and a
// touch that falls between them opens the strip too.
void BuildStripReach(GameObject* canvas, const GridPlace& g, Vector2 gridSize) {
    const Vector2 size{gridSize.x, kStripReachHeight};
    GameObject* area = layout::MakeNode(canvas, kStripOpenerReach,
                                        FromTopLeft(g.left, g.top - kCellGap, size), size);
    auto* catcher = area->AddComponent<engine::Image>();
    catcher->color = Color::Clear();
    auto* button = area->AddComponent<engine::Button>();
    engine::Ref<GameObject> parent(canvas);
    button->AddListener([parent] { OpenStrip(parent); });
}

GameObject* BuildGrid(GameObject* canvas, const GridPlace& g) {
    const std::string name(GameDefine::ToName(g.type));
    Vector2 size = GridSize(g);
    if (g.type == LetterType::整体认读音节) BuildStripReach(canvas, g, size);
    GameObject* grid =
        layout::MakeNode(canvas, "Grid_" + name, FromTopLeft(g.left, g.top, size), size);
    // Child 0: the type's name (the controller writes it).
    layout::MakeText(grid, "Label", "", {0, size.y / 2 - kLabelHeight / 2}, {size.x, kLabelHeight},
                     40, kTitleInk)
        ->bold = true;
    // Child 1: the cells, one per letter, on the first background until the chart colours them.
    Vector2 cellsSize = CellsSize(g);
    GameObject* cells = layout::MakeNode(
        grid, "Cells", {0, size.y / 2 - kLabelHeight - kLabelGap - cellsSize.y / 2}, cellsSize);
    auto* group = cells->AddComponent<engine::GridLayoutGroup>();
    group->cellSize = {g.cellWidth, kCellHeight};
    group->spacing = {kCellGap, kCellGap};
    group->columns = g.columns;
    for (int k = 0; k < g.cells; ++k) {
        GameObject* cell =
            layout::MakeNode(cells, "Cell" + std::to_string(k), {0, 0}, {g.cellWidth, kCellHeight});
        // A plain card: a locked letter keeps it, tinted grey, so that it stays in the
        // background; learned letters and the open one get their pictures.
        auto* img = cell->AddComponent<engine::Image>();
        img->cornerRadius = 18;
        img->raycastTarget = false;
    }
    if (g.type == LetterType::整体认读音节) BuildStripOpener(canvas, grid, size);
    return grid;
}

GameObject* BuildBackButton(GameObject* canvas) {
    const Vector2 size{kBackSize, kBackSize};
    GameObject* btn = layout::MakeButton(canvas, kBackBtn, "", FromTopLeft(kEdge, kEdge, size),
                                         size, layout::kBlue, "ui/button/round");
    if (engine::Resources::LoadSprite("ui/back")) {
        layout::MakePicture(btn, "Icon", "ui/back", {0, 6}, {128, 128});
    } else {
        layout::MakeText(btn, "Icon", "返回", {0, 0}, size, 52, layout::kInk);
    }
    return btn;
}

// A rounded frame, transparent inside, as a picture made here (white, tinted by the image):
// border pixels wide, with a soft fall-off of soft pixels on both sides.
engine::SpritePtr FrameSprite(const std::string& path, int w, int h, float border, float radius,
                              float soft) {
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Distance from the pixel centre to the rounded rectangle's outline (inside < 0).
            float px = std::fabs(x + 0.5f - w / 2.0f) - (w / 2.0f - radius);
            float py = std::fabs(y + 0.5f - h / 2.0f) - (h / 2.0f - radius);
            float out = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) +
                        std::min(std::max(px, py), 0.0f) - radius;
            // out runs from 0 at the outer edge to -border at the inner edge.
            float beyond = std::max(std::max(out, -border - out), 0.0f);
            float a = std::clamp(1 - beyond / std::max(soft, 0.5f), 0.0f, 1.0f);
            if (soft <= 0.5f) {
                a = std::clamp(0.5f - out, 0.0f, 1.0f) *
                    std::clamp(out + border + 0.5f, 0.0f, 1.0f);
            }
            rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = static_cast<unsigned char>(a * 255);
        }
    }
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->path = path;
    sprite->texture = engine::Resources::MakeTexture(sprite->path, w, h, std::move(rgba));
    return sprite;
}

}  // namespace

const std::array<GridPlace, GameDefine::kLetterTypeCount>& Grids() {
    return kGrids;
}

Vector2 GridSize(const GridPlace& g) {
    Vector2 cells = CellsSize(g);
    return {cells.x, kLabelHeight + kLabelGap + cells.y};
}

LearnAlphabetMgr* BuildChart() {
    GameObject* canvas = layout::MakeCanvas("Canvas");
    layout::MakeFullPanel(canvas, "Background", kSky);
    auto* chart = canvas->AddComponent<LearnAlphabetMgr>();

    chart->BackBtn = BuildBackButton(canvas);
    const Vector2 starSize{kStarHeight * layout::kStarCounterAspect, kStarHeight};
    layout::MakeStarCounter(canvas, kStarCounter,
                            FromTopLeft(kEdge, kEdge + kBackSize + 40, starSize), kStarHeight);

    chart->AlphabetGrid.resize(kGrids.size());
    for (const GridPlace& g : kGrids) {
        chart->AlphabetGrid[static_cast<size_t>(g.type)] = BuildGrid(canvas, g);
    }
    for (int i = 0; i <= LearnAlphabetMgr::kLastBackground; ++i) {
        chart->lineBg.push_back(engine::Resources::LoadSprite("ui/lineBg/" + std::to_string(i)));
    }

    // The way to the exam, under the back-nasal finals, offered after the exam hint.
    GameObject* exam = layout::MakeButton(canvas, kExamBtn, "", kExamBtnPos, kExamBtnSize,
                                          layout::kGreen, "ui/button/green");
    layout::MakePictureOrPanel(exam, "Star", "ui/star", {-kExamBtnSize.x / 2 + 70, 6}, {96, 96},
                               layout::kYellow, 48);
    layout::MakeText(exam, "Label", "考试", {40, 6}, {180, 140}, 80, Color::Bytes(20, 60, 30))
        ->bold = true;
    exam->SetActive(false);
    chart->ExamBtn = exam;

    // Last, so that it lies over everything and takes every touch while it is shown.
    GameObject* mask = layout::MakeFullPanel(canvas, kMaskObj, kCover, true);
    mask->SetActive(false);
    chart->MaskObj = mask;
    return chart;
}

GameObject* BuildLearnTip(GameObject* parent) {
    GameObject* tip = GameObject::Create("learnTip", parent);
    tip->transform()->SetSizeDelta({kMarkerSize, kMarkerSize});
    auto addFrame = [tip](const char* name, engine::SpritePtr sprite, Color color) {
        GameObject* go = GameObject::Create(name, tip);
        auto* img = go->AddComponent<engine::Image>();
        img->sprite = std::move(sprite);
        img->raycastTarget = false;
        img->fillWithoutSprite = false;
        img->color = color;
        return go;
    };
    // The soft glow first, the crisp frame over it; both lie around the cell, never on it.
    addFrame(kGlow, FrameSprite("chart/glow", 176, 156, 14, 36, 6), kGlowGold);
    addFrame(kOutline, FrameSprite("chart/outline", 160, 140, 8, 28, 0), kOutlineGold);
    tip->AddComponent<ChartPulse>();
    return tip;
}

}  // namespace chart

void ChartPulse::Update() {
    _t = std::fmod(_t + engine::Time::deltaTime(), chart::kPulsePeriod);
    float wave = std::sin(_t / chart::kPulsePeriod * 6.2831853f);
    engine::GameObject* tip = gameObject();
    engine::Vector3 at = tip->transform()->localPosition();
    engine::Vector2 cell = tip->parent() ? tip->parent()->transform()->size() : engine::Vector2();
    // Centred on the cell and a little larger, wherever the marker stands in it.
    auto around = [&](engine::GameObject* go, float out) {
        engine::Transform* t = go->transform();
        t->SetLocalPosition({-at.x, -at.y, 0});
        t->SetSizeDelta({cell.x + 2 * out, cell.y + 2 * out});
    };
    if (engine::GameObject* outline = tip->FindChild(chart::kOutline)) {
        around(outline, chart::kOutlineOut);
        if (auto* img = outline->GetComponent<engine::Image>()) img->color.a = 0.85f + 0.15f * wave;
    }
    if (engine::GameObject* glow = tip->FindChild(chart::kGlow)) {
        around(glow, chart::kGlowOut);
        float s = 1 + chart::kPulseDepth * wave;
        glow->transform()->SetLocalScale({s, s, 1});
        if (auto* img = glow->GetComponent<engine::Image>()) img->color.a = 0.6f + 0.4f * wave;
    }
}

void RegisterChart() {
    RegisterScrollPage();
    engine::Resources::RegisterTemplate(LearnAlphabetMgr::kMarkerTemplate, chart::BuildLearnTip);
    engine::SceneManager::Register(std::string(GameDefine::ToName(GameDefine::SceneType::Alphabet)),
                                   [] { chart::BuildChart(); });
}
