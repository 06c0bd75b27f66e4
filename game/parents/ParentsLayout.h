// Layouts of the parents' corner: the gate, the corner with its five pages, the confirmation
// box and the rest screen. Text may be read here; touch targets stay as big as elsewhere.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "game/parents/Backups.h"

namespace parents {

class ParentsCorner;

// The digits of the gate written as words ("七 三 五").
std::string DigitWords(const std::string& digits);

// The gate's question for a x b in words: "三乘以七等于几？".
std::string GateQuestion(int a, int b);
// The gate: the question, a keypad, the digits tapped so far and a way back.
engine::GameObject* BuildGate(engine::GameObject* host, ParentsCorner* corner,
                              const std::string& question);
// Shows the digits tapped so far on the open gate.
void ShowGateTyped(engine::GameObject* host, const std::string& typed);
// The corner's frame: title, page buttons, close button and an empty "Page" node.
engine::GameObject* BuildCornerFrame(engine::GameObject* host, ParentsCorner* corner);
// Shows which page is open: its button ("PageBtn<page>") in the open tab's colour, the
// others in the usual one.
void MarkPageTab(engine::GameObject* frame, int page);
inline constexpr engine::Color kOpenTab = engine::Color(168 / 255.0f, 84 / 255.0f, 0, 1);

struct TypeProgress {
    std::string name;  // the letter type's name
    int learned = 0;   // letters learned at least once
    int total = 0;     // letters of the type
    int lessons = 0;   // lessons taken over all its letters
};
struct ProgressView {
    std::vector<TypeProgress> types;
    std::vector<std::string> exams;  // "yyyy/MM/dd HH:mm  90 分", newest first
    int stars = 0;
    long long earned = 0, spent = 0;
    bool saveFailed = false;
};

// One practised letter on the practice page: its review over all its tones.
struct PracticeLine {
    std::string letter;
    int tries = 0;  // questions asked
    int right = 0;  // of them right
    int box = 1;    // the lowest box of its items, 1 to 5
};
struct PracticeView {
    std::vector<PracticeLine> weakest;  // the five weakest letters, weakest first
    // Per letter type (its name), the practised letters, weakest first.
    std::vector<std::pair<std::string, std::vector<PracticeLine>>> types;
};

void BuildSoundPage(engine::GameObject* page, ParentsCorner* corner);
void BuildTimePage(engine::GameObject* page, ParentsCorner* corner);
void BuildProgressPage(engine::GameObject* page, const ProgressView& view);
void BuildPracticePage(engine::GameObject* page, const PracticeView& view);
void BuildBackupPage(engine::GameObject* page, const std::vector<BackupEntry>& backups,
                     const std::string& folder, const std::string& message,
                     const std::string& notice, std::function<void()> backupNow,
                     std::function<void(size_t)> restore, std::function<void()> reset);
// The backup page's part below its two buttons, in the page's node named kBackupRows: the
// notice, the rows, the message and the folder. Rebuilt alone when the list arrives, so the
// buttons above are never swapped under a finger.
inline constexpr const char* kBackupRows = "BackupRows";
void BuildBackupRows(engine::GameObject* rows, const std::vector<BackupEntry>& backups,
                     const std::string& folder, const std::string& message,
                     const std::string& notice, std::function<void(size_t)> restore);

// One row of the backup list: when it was made, its kind, its stars and letters learned.
std::string BackupLine(const BackupEntry& e);

// A question with 确定 and 取消 over everything under host.
engine::GameObject* BuildConfirm(engine::GameObject* host, const std::string& question,
                                 std::function<void()> yes, std::function<void()> no);

// The rest screen: night sky, the sleeping pet (touch it to hear the prompt again) and a small
// button for parents that opens the gate.
engine::GameObject* BuildRest(engine::GameObject* host, std::function<void()> replay,
                              std::function<void()> parents);

}  // namespace parents
