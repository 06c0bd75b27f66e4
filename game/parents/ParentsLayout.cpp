// Layouts of the parents' corner: gate, corner pages, confirmation and rest screen.
#include "game/parents/ParentsLayout.h"

#include <algorithm>

#include "engine/UI.h"
#include "engine/WebPage.h"
#include "game/core/LayoutKit.h"
#include "game/core/Listening.h"
#include "game/parents/ParentsCorner.h"

namespace parents {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

const Color kDim = Color(0, 0, 0, 0.6f);
// BuildRest paints both the rest screen's sky and the disc that cuts the moon with this one
// colour, so the cut stays invisible only while both use it.
const Color kNight = Color::Bytes(28, 40, 82);
const Color kBlueBtn = Color::Bytes(42, 96, 160);
const Color kGreenBtn = Color::Bytes(31, 110, 58);
const Color kGreyBtn = Color::Bytes(96, 96, 104);
const Color kRedBtn = Color::Bytes(168, 44, 38);
const Color kWarn = Color::Bytes(176, 32, 28);
// The last argument of each full-screen panel here and of the cards on the gate and the
// confirmation. The name spares the reader a bare true at those calls.
constexpr bool kCatches = true;

// Attaches fn to the button that layout::ButtonOf finds on the object. If it finds none, fn is
// dropped without an error and the control does nothing when tapped.
void OnClick(GameObject* btn, std::function<void()> fn) {
    if (auto* b = layout::ButtonOf(btn)) b->AddListener(std::move(fn));
}

// Left-aligned text, so rows with the same x and width start at one left edge however long their
// words are. The pages use it for their rows, while titles and button values go through
// layout::MakeText directly.
engine::Text* Line(GameObject* parent, const std::string& name, const std::string& text,
                   Vector2 pos, Vector2 size, int font, Color color = layout::kInk) {
    engine::Text* t = layout::MakeText(parent, name, text, pos, size, font, color);
    t->alignment = engine::TextAnchor::MiddleLeft;
    return t;
}

// What a backup's kind says to a parent.
std::string KindLabel(const std::string& kind) {
    if (kind == "manual") return "手动备份";
    if (kind == "daily") return "每日备份";
    if (kind == "before-reset") return "重新开始前";
    if (kind == "before-restore") return "恢复前";
    // A kind not listed above is shown as it is stored, so its row still says something.
    return kind;
}

}  // namespace

// Spells digit by digit, not as a number: "21" gives 二 and 一 with two spaces between, not 二十一.
std::string DigitWords(const std::string& digits) {
    static const char* const kWords[] = {"零", "一", "二", "三", "四",
                                         "五", "六", "七", "八", "九"};
    std::string out;
    for (char c : digits) {
        // Skips everything but 0-9, a minus sign included. This also keeps the index into kWords
        // within its ten entries.
        if (c < '0' || c > '9') continue;
        // Testing out, not the position in digits, puts no separator in front of the first word
        // even when skipped characters come before it.
        if (!out.empty()) out += "  ";
        out += kWords[c - '0'];
    }
    return out;
}

// GateQuestion(3, 7) gives 三乘以七等于几？. It reads well for one-digit factors, which is what the gate
// uses; 12 would come out as two separate words, because DigitWords does not form tens.
std::string GateQuestion(int a, int b) {
    return DigitWords(std::to_string(a)) + "乘以" + DigitWords(std::to_string(b)) + "等于几？";
}

// Looks the gate up by name under host on each call, so no pointer to the text has to be kept.
// With a null host, no gate open or no "Typed" text it does nothing. The names must match those
// BuildGate gives.
void ShowGateTyped(GameObject* host, const std::string& typed) {
    GameObject* gate = host ? host->FindChild(kGatePanel) : nullptr;
    GameObject* shown = gate ? gate->FindChild("Typed") : nullptr;
    if (auto* t = shown ? shown->GetComponent<engine::Text>() : nullptr) {
        // With nothing typed the prefix goes too, leaving the line blank; "2" shows as 答案：2.
        t->text = typed.empty() ? "" : "答案：" + typed;
    }
}

// Only builds the panel and passes taps on; judging the digits is left to the corner. The buttons
// hold corner as a plain pointer, so it must outlive the panel.
GameObject* BuildGate(GameObject* host, ParentsCorner* corner, const std::string& question) {
    GameObject* gate = layout::MakeFullPanel(host, kGatePanel, kDim, kCatches);
    layout::MakePanel(gate, "Card", {0, 0}, {1500, 1000}, layout::kCream, 48, kCatches);
    layout::MakeText(gate, "Title", "请爸爸妈妈来", {-330, 420}, {700, 90}, 64)->bold = true;
    layout::MakeText(gate, "Ask", question, {-330, 330}, {760, 90}, 52);
    layout::MakeText(gate, "Why", "点出答案，进入家长设置", {-330, 255}, {760, 60}, 38,
                     Color::Bytes(90, 90, 96));
    layout::MakeText(gate, "Typed", "", {480, 250}, {560, 90}, 52);
    // A keypad of numerals 1-9 and 0, in the left half; the words above name the digits. The
    // four rows fit on the card, the 0 included.
    const Vector2 key{190, 160};
    // The columns fall at x -540, -330 and -120, the middle one under the title, and the rows at y
    // 130, -50, -230 and -410. The lowest keys reach down to -490, just inside the card's edge at
    // -500, so a larger key or gap needs a new y0.
    const float gap = 20, x0 = -330 - key.x - gap, y0 = 130;
    for (int d = 0; d <= 9; ++d) {
        // Digits 1-9 fill three rows of three: 5 gives row 4 / 3 = 1 and column 4 % 3 = 1, the
        // centre. 0 needs its own case, since (0 - 1) / 3 is 0 and (0 - 1) % 3 is -1 in C++, which
        // would put it left of the 1.
        int row = d == 0 ? 3 : (d - 1) / 3;
        int col = d == 0 ? 1 : (d - 1) % 3;
        Vector2 at{x0 + col * (key.x + gap), y0 - row * (key.y + gap)};
        GameObject* b = layout::MakeButton(gate, "GateDigit" + std::to_string(d), std::to_string(d),
                                           at, key, kBlueBtn, "", 84);
        // d is captured by value, so each key keeps its own digit after the loop has moved on.
        OnClick(b, [corner, d] { corner->GateDigit(d); });
    }
    GameObject* close =
        layout::MakeButton(gate, "GateCloseBtn", "返回", {480, -330}, {340, 170}, kGreyBtn, "", 60);
    OnClick(close, [corner] { corner->CloseGate(); });
    layout::MakeText(gate, "Hint", "孩子请点“返回”", {480, 0}, {560, 300}, 44,
                     Color::Bytes(90, 90, 96));
    return gate;
}

GameObject* BuildCornerFrame(GameObject* host, ParentsCorner* corner) {
    GameObject* frame = layout::MakeFullPanel(host, kCornerPanel, layout::kCream, kCatches);
    layout::MakeText(frame, "Title", "家长中心", {0, 450}, {900, 110}, 70)->bold = true;
    // The order is that of ShowPage's numbers, because the index is passed on as the page. A new
    // page needs a name here, a higher loop count and a matching number in ShowPage.
    static const char* const kPages[] = {"声音", "时间", "学习记录", "备份", "练习"};
    for (int i = 0; i < 5; ++i) {
        // MarkPageTab finds the tabs by these names and counts up from 0, so the numbering must
        // have no gaps.
        GameObject* b = layout::MakeButton(frame, "PageBtn" + std::to_string(i), kPages[i],
                                           {-690, 300 - i * 176.0f}, {420, 160}, kBlueBtn, "", 56);
        OnClick(b, [corner, i] { corner->ShowPage(i); });
    }
    GameObject* close = layout::MakeButton(frame, "CornerCloseBtn", "关闭", {690, 430}, {340, 170},
                                           kGreyBtn, "", 60);
    OnClick(close, [corner] { corner->CloseCorner(); });
    layout::MakePanel(frame, "PageCard", {220, -90}, {1340, 800}, Color::Bytes(255, 255, 255), 40);
    // An empty node on the same rectangle as the white card, for the content of the open page.
    // Being separate, it can be emptied and filled again without touching the card, the tabs or
    // the close button.
    layout::MakeNode(frame, "Page", {220, -90}, {1340, 800});
    return frame;
}

// Colours the open tab and makes its label bold, and sets the others back, so it can be called
// again after every page change. It stops at the first missing tab name, which also ends it at
// once for a null frame. A page number without a tab leaves all of them unmarked.
void MarkPageTab(GameObject* frame, int page) {
    for (int i = 0;; ++i) {
        GameObject* tab = frame ? frame->FindChild("PageBtn" + std::to_string(i)) : nullptr;
        if (!tab) break;
        if (auto* img = tab->GetComponent<engine::Image>())
            img->color = i == page ? kOpenTab : kBlueBtn;
        if (GameObject* label = tab->FindChild("Label")) {
            if (auto* t = label->GetComponent<engine::Text>()) t->bold = i == page;
        }
    }
}

// The settings are read once, while the page is built, and nothing here updates a label
// afterwards. A changed setting shows when the page is built again.
void BuildSoundPage(GameObject* page, ParentsCorner* corner) {
    Line(page, "MusicText", "背景音乐", {-340, 260}, {560, 100}, 56);
    GameObject* music =
        layout::MakeButton(page, "MusicBtn", corner->musicOn() ? "开" : "关", {260, 260},
                           {300, 170}, corner->musicOn() ? kGreenBtn : kGreyBtn, "", 64);
    OnClick(music, [corner] { corner->SetMusic(!corner->musicOn()); });

    Line(page, "VolumeText", "音效和语音", {-340, 70}, {560, 100}, 56);
    GameObject* down =
        layout::MakeButton(page, "VolumeDownBtn", "-", {60, 70}, {190, 170}, kBlueBtn, "", 90);
    // No limit is applied here: at 0 this asks for -25, and the plus button at 100 asks for 125.
    // The range 0-100 has to be kept by SetVolume.
    OnClick(down, [corner] { corner->SetVolume(corner->volume() - kVolumeStep); });
    layout::MakeText(page, "VolumeLabel", std::to_string(corner->volume()) + "%", {260, 70},
                     {200, 100}, 56);
    GameObject* up =
        layout::MakeButton(page, "VolumeUpBtn", "+", {460, 70}, {190, 170}, kBlueBtn, "", 90);
    OnClick(up, [corner] { corner->SetVolume(corner->volume() + kVolumeStep); });

    Line(page, "ListenText", "听孩子读", {-340, -120}, {560, 100}, 56);
    const bool listen = corner->listenOn();
    GameObject* listenBtn =
        layout::MakeButton(page, "ListenSwitchBtn", listen ? "开" : "关", {260, -120}, {300, 170},
                           listen ? kGreenBtn : kGreyBtn, "", 64);
    // The wanted state is fixed when the page is built, so a second tap on the same button asks
    // for the same thing again. The music button differs: it reads the current state at the tap
    // and flips it.
    OnClick(listenBtn, [corner, listen] { corner->SetListen(!listen); });
    // A problem with listening takes the place of the explanation and turns the line red; an empty
    // message means there is none to show.
    const std::string& problem = Listening::ParentMessage();
    Line(page, "ListenNote",
         !problem.empty() ? problem
                          : "打开后，孩子跟读时会用麦克风听声调。\n声音只在这台设备上判断，"
                            "不保存，也不发送到任何地方。",
         {-100, -265}, {1100, 110}, 36,
         !problem.empty() ? Color::Bytes(190, 60, 40) : Color::Bytes(90, 90, 96));
    Line(page, "Note", "改动立刻生效，下次打开也保持。", {-100, -355}, {1100, 60}, 36,
         Color::Bytes(90, 90, 96));
}

void BuildTimePage(GameObject* page, ParentsCorner* corner) {
    Line(page, "Ask", "每天玩多久后提醒休息", {-80, 280}, {1160, 90}, 52);
    // Four choices give x -480, -160, 160 and 480, with 30 between buttons 290 wide. A fifth would
    // stand at 800, outside the page, whose half width is 670.
    for (size_t i = 0; i < std::size(kReminderChoices); ++i) {
        int minutes = kReminderChoices[i];
        std::string label = minutes == 0 ? "不提醒" : std::to_string(minutes) + " 分钟";
        // Green marks the current setting. If the setting is not one of the choices, no button is
        // green.
        GameObject* b = layout::MakeButton(
            page, "Reminder" + std::to_string(minutes), label, {-480 + 320.0f * i, 120}, {290, 170},
            corner->reminderMinutes() == minutes ? kGreenBtn : kBlueBtn, "", 50);
        OnClick(b, [corner, minutes] { corner->SetReminder(minutes); });
    }
    // Whole minutes, cut off and not rounded: 119 seconds show as 1.
    int minutes = static_cast<int>(corner->playSeconds() / 60);
    Line(page, "PlayTimeLabel", "今天已经玩了 " + std::to_string(minutes) + " 分钟", {-80, -70},
         {1160, 90}, 52);
    Line(page, "Note",
         "时间到了以后，下一次换画面时会出现休息画面，\n只有家长通过验证才能继续。"
         "只计算窗口在前台的时间。",
         {-80, -250}, {1160, 200}, 40, Color::Bytes(90, 90, 96));
}

// Works from the view alone. Types and exams flow down from the top, while the stars line stays at
// y -330. Five types and four exams put the last exam at -234, which leaves room; a sixth type
// would move it to -298, where the two lines touch.
void BuildProgressPage(GameObject* page, const ProgressView& view) {
    float y = 330;
    for (const TypeProgress& t : view.types) {
        Line(page, "Type_" + t.name,
             t.name + "：学会 " + std::to_string(t.learned) + " / " + std::to_string(t.total) +
                 " 个，共学 " + std::to_string(t.lessons) + " 次",
             {-60, y}, {1200, 64}, 42);
        y -= 64;
    }
    y -= 16;
    std::string exams = "考试成绩：";
    if (view.exams.empty()) exams += "还没有考试";
    Line(page, "ExamTitle", exams, {-60, y}, {1200, 64}, 42);
    y -= 60;
    // Shows the first four exams in the order of the view, so the caller decides which ones those
    // are.
    for (size_t i = 0; i < view.exams.size() && i < 4; ++i) {
        Line(page, "Exam" + std::to_string(i), "　" + view.exams[i], {-60, y}, {1200, 56}, 38);
        y -= 56;
    }
    Line(page, "Stars",
         "星星：现在 " + std::to_string(view.stars) + " 颗，一共得到 " +
             std::to_string(view.earned) + " 颗，花掉 " + std::to_string(view.spent) + " 颗",
         {-60, -330}, {1200, 64}, 42);
    if (view.saveFailed) {
        Line(page, "SaveWarning", "注意：学习进度没能保存（存储空间满了或不能写入）。", {-60, -390},
             {1200, 60}, 40, kWarn);
    }
}

namespace {

// "b 5次 80% 第2盒"
std::string Describe(const PracticeLine& l) {
    // Adding half of tries rounds to the nearest percent: 2 right of 3 gives (200 + 1) / 3 = 67,
    // where plain division gives 66. No tries gives 0 and avoids dividing by zero.
    const int share = l.tries > 0 ? (l.right * 100 + l.tries / 2) / l.tries : 0;
    return l.letter + " " + std::to_string(l.tries) + "次 " + std::to_string(share) + "% 第" +
           std::to_string(l.box) + "盒";
}

// The lines of a list, as many as fit one row of the page; the rest counted.
std::string Row(const std::vector<PracticeLine>& lines, size_t fit) {
    std::string out;
    for (size_t i = 0; i < lines.size() && i < fit; ++i)
        out += (i ? "　" : "") + Describe(lines[i]);
    // The number is that of the whole list, not of the lines left out: seven lines with fit 5 show
    // five and then 等 7 个.
    if (lines.size() > fit) out += "　等 " + std::to_string(lines.size()) + " 个";
    return out;
}

}  // namespace

// An empty weakest list counts as no practice at all: only the hint is shown, and the types and
// the note on boxes are left out.
void BuildPracticePage(GameObject* page, const PracticeView& view) {
    float y = 330;
    if (view.weakest.empty()) {
        Line(page, "PracticeNone", "还没有练习过。在大厅点“练一练”开始。", {-60, y}, {1200, 64},
             42);
        return;
    }
    Line(page, "WeakTitle", "最需要多练的字母：", {-60, y}, {1200, 64}, 42);
    y -= 62;
    Line(page, "Weakest", Row(view.weakest, 5), {-60, y}, {1200, 60}, 36);
    y -= 84;
    // A type with practice takes 112 of height and one without takes 52. Starting from y 184, five
    // full types end with a row at -316, just clear of the note at -370, so a sixth would run into
    // it.
    for (const auto& [type, lines] : view.types) {
        Line(page, "PracticeType_" + type, type + "：" + (lines.empty() ? "还没有练习" : ""),
             {-60, y}, {1200, 56}, 38);
        y -= 52;
        if (!lines.empty()) {
            Line(page, "PracticeRow_" + type, Row(lines, 4), {-60, y}, {1200, 52}, 32);
            y -= 60;
        }
    }
    Line(page, "PracticeNote",
         "盒子 1 到 5：答对一次升一盒，答错回到第 1 盒；第 1 盒的字母最先再练。", {-60, -370},
         {1200, 52}, 30);
}

// Sixteen characters are the length of "yyyy-MM-dd HH:mm". A shorter text is taken whole, since
// substr from 0 cannot be out of range.
std::string BackupLine(const BackupEntry& e) {
    // The date without seconds, and what the child had then.
    std::string line = e.made.substr(0, 16) + "  " + KindLabel(e.kind) + "  " +
                       std::to_string(e.stars) + "颗星  学会" + std::to_string(e.learned) +
                       "个字母";
    if (!e.own) line += "（拷贝来的）";
    return line;
}

void BuildBackupPage(GameObject* page, const std::vector<BackupEntry>& backups,
                     const std::string& folder, const std::string& message,
                     const std::string& notice, std::function<void()> backupNow,
                     std::function<void(size_t)> restore, std::function<void()> reset) {
    OnClick(layout::MakeButton(page, "BackupNowBtn", "现在备份", {-420, 300}, {420, 170}, kGreenBtn,
                               "", 54),
            std::move(backupNow));
    OnClick(
        layout::MakeButton(page, "ResetBtn", "重新开始", {420, 300}, {420, 170}, kRedBtn, "", 54),
        std::move(reset));
    // The rows get their own node with the page's size at its centre, so positions mean the same
    // in both. The list can then be replaced under this name while the two buttons above stay.
    GameObject* rows = layout::MakeNode(page, kBackupRows, {0, 0}, page->transform()->sizeDelta());
    BuildBackupRows(rows, backups, folder, message, notice, std::move(restore));
}

// Here page is the rows node, not the whole page. Nothing is cleared first, so it must be empty
// when the rows are built again, or old and new rows would lie over each other.
void BuildBackupRows(GameObject* page, const std::vector<BackupEntry>& backups,
                     const std::string& folder, const std::string& message,
                     const std::string& notice, std::function<void(size_t)> restore) {
    float y = 150;
    if (!notice.empty()) {
        // Progress that could not be read: the newest good backup is the first row.
        Line(page, "Notice", notice + (backups.empty() ? "" : "可以恢复最新的备份。"), {-80, y},
             {1160, 60}, 36, kWarn);
        y -= 78;
    }
    if (backups.empty()) Line(page, "NoBackups", "还没有备份。", {-80, y}, {1100, 70}, 44);
    // Rows down to the message line; the newest first.
    const size_t rows = std::min<size_t>(backups.size(), notice.empty() ? 7 : 6);
    for (size_t i = 0; i < rows; ++i) {
        std::string label = BackupLine(backups[i]);
        Line(page, "Backup" + std::to_string(i), label, {-240, y}, {820, 70}, 38);
        GameObject* b = layout::MakeButton(page, "RestoreBtn" + std::to_string(i), "恢复", {500, y},
                                           {220, 66}, kBlueBtn, "", 38);
        // Each button keeps its own copy of restore and the row's index. The index refers to the
        // list as it was when the rows were built, so a changed list needs new rows, or a tap
        // could pick another backup.
        OnClick(b, [restore, i] { restore(i); });
        y -= 78;
    }
    if (!message.empty()) Line(page, "Message", message, {-80, -330}, {1160, 60}, 40, kGreenBtn);
    // In the browser the folder is inside the browser's own storage: what a parent needs to
    // know is whether the browser agreed to keep it.
    std::string where = "备份文件夹：" + folder;
    // The condition asks whether there is an answer at all, and *kept is the answer itself.
    // Without one the folder stays on the line; a yes or a no replaces it.
    if (const auto kept = engine::webpage::StorageKept()) {
        where = *kept ? "浏览器已答应一直保存学习进度。"
                      : "浏览器没有答应一直保存：空间不够时，学习进度可能会被清除。";
    }
    Line(page, "Folder", where, {-80, -380}, {1160, 50}, 30, Color::Bytes(90, 90, 96));
}

// Neither button removes the panel here. The callbacks, or whoever holds the returned object, have
// to take it down.
GameObject* BuildConfirm(GameObject* host, const std::string& question, std::function<void()> yes,
                         std::function<void()> no) {
    GameObject* box = layout::MakeFullPanel(host, "ConfirmPanel", kDim, kCatches);
    layout::MakePanel(box, "Box", {0, 0}, {1200, 620}, layout::kCream, 48, kCatches);
    layout::MakeText(box, "Question", question, {0, 120}, {1080, 260}, 52);
    OnClick(
        layout::MakeButton(box, "ConfirmYesBtn", "确定", {-240, -170}, {380, 170}, kRedBtn, "", 60),
        std::move(yes));
    OnClick(
        layout::MakeButton(box, "ConfirmNoBtn", "取消", {240, -170}, {380, 170}, kGreenBtn, "", 60),
        std::move(no));
    return box;
}

// Only reports taps: the pet calls replay and the grey button calls parents. Nothing here takes
// the screen down, so leaving it is up to the parents callback or the caller.
GameObject* BuildRest(GameObject* host, std::function<void()> replay,
                      std::function<void()> parents) {
    GameObject* rest = layout::MakeFullPanel(host, kRestPanel, kNight, kCatches);
    // The moon: a pale disc with a disc of the sky over one side.
    layout::MakePanel(rest, "Moon", {-620, 300}, {220, 220}, Color::Bytes(255, 236, 160), 110);
    // A corner radius of half the size makes the panel a disc. Shifted 60 right and 40 up from the
    // moon, it leaves a crescent at the lower left; it must come after the moon to cover it.
    layout::MakePanel(rest, "MoonShade", {-560, 340}, {200, 200}, kNight, 100);
    const Vector2 stars[] = {{-300, 400}, {120, 430}, {520, 360},  {760, 420},
                             {-820, 60},  {820, 120}, {-120, 300}, {380, 250}};
    for (size_t i = 0; i < std::size(stars); ++i) {
        layout::MakePanel(rest, "Star" + std::to_string(i), stars[i], {22, 22},
                          Color::Bytes(255, 246, 200), 11);
    }
    GameObject* pet = layout::MakeNode(rest, "RestPet", {0, -60}, {520, 520});
    layout::MakePictureOrPanel(pet, "Picture", "ui/restPet", {0, 0}, {520, 520},
                               Color::Bytes(210, 170, 120), 260);
    // The touch area and the button sit on the pet's node, not on "Picture", so a tap works the
    // same whether the picture or the plain panel was made.
    auto* img = pet->AddComponent<engine::Image>();
    img->color = Color(1, 1, 1, 0);  // an invisible touch area over the picture
    pet->AddComponent<engine::Button>()->AddListener(std::move(replay));
    layout::MakeText(rest, "Title", "休息一下吧！", {0, 350}, {900, 140}, 96, Color::White())
        ->bold = true;
    OnClick(layout::MakeButton(rest, "RestParentsBtn", "家长", {760, -400}, {240, 170}, kGreyBtn,
                               "", 56),
            std::move(parents));
    return rest;
}

}  // namespace parents
