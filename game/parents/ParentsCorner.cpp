// The parents' corner service: gate, pages, reminder and rest screen, tallies.
#include "game/parents/ParentsCorner.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/GameSceneManager.h"
#include "game/core/LayoutKit.h"
#include "game/core/Listening.h"
#include "game/core/ScreenHelpers.h"
#include "game/core/SoundManager.h"
#include "game/parents/Backups.h"
#include "game/parents/ParentsLayout.h"
#include "game/save/DataManager.h"
#include "game/save/PracticeStore.h"

namespace parents {

using engine::GameObject;

namespace {

// The practice page's view: every practised letter over its tones, by type, weakest first
// (the lowest box, then the smallest share right, then the most tries).
PracticeView MakePracticeView() {
    // Builds one line per practised letter, sorts each type's lines for view.types, then sorts
    // copies of all of them together for view.weakest. Without the catalogue the view stays empty.
    PracticeView view;
    AlphabetManeger* cat = AlphabetManeger::Instance.get();
    if (!cat) return view;
    const practice::PracticeBook book = practice::LoadBook();
    auto weaker = [](const PracticeLine& a, const PracticeLine& b) {
        // Compares the shares right/tries without dividing, by multiplying across in 64 bits. For
        // 3 of 4 against 5 of 8 this gives 3 * 8 = 24 and 5 * 4 = 20, so the second line is the
        // weaker one.
        const long long ra = static_cast<long long>(a.right) * b.tries;
        const long long rb = static_cast<long long>(b.right) * a.tries;
        if (a.box != b.box) return a.box < b.box;
        if (ra != rb) return ra < rb;
        return a.tries > b.tries;
    };
    std::vector<PracticeLine> all;
    for (int t = 0; t < GameDefine::kLetterTypeCount; ++t) {
        auto type = static_cast<GameDefine::LetterType>(t);
        const auto* dic = cat->GetLetterDic(type);
        if (!dic) continue;
        std::vector<PracticeLine> lines;
        for (const auto& [id, letter] : *dic) {
            PracticeLine line;
            line.letter = letter->letter;
            // Starts at kBoxes so that std::min below ends at the lowest box among the letter's
            // tones: entries in boxes 3 and 2 put the letter in box 2.
            line.box = practice::kBoxes;
            for (int tone = 0; tone <= 4; ++tone) {
                if (const practice::ReviewEntry* e = book.Find({id, tone})) {
                    line.tries += e->tries;
                    line.right += e->right;
                    line.box = std::min(line.box, e->box);
                }
            }
            // Besides having nothing to show, a line with no tries would make both products in
            // `weaker` zero and so equal any other share.
            if (line.tries > 0) lines.push_back(line);
        }
        std::stable_sort(lines.begin(), lines.end(), weaker);
        // Copied here because the next statement moves `lines` away.
        all.insert(all.end(), lines.begin(), lines.end());
        view.types.emplace_back(std::string(GameDefine::ToName(type)), std::move(lines));
    }
    std::stable_sort(all.begin(), all.end(), weaker);
    // The minimum matters: a plain resize to 5 would pad a shorter list with empty lines.
    all.resize(std::min<size_t>(all.size(), 5));
    view.weakest = std::move(all);
    return view;
}

}  // namespace
using engine::PlayerPrefs;

engine::Ref<ParentsCorner> ParentsCorner::Instance;
// The play day and the backup times are taken from this function, so replacing it moves the corner
// to another date. New code here should ask it and not the system clock.
std::function<std::time_t()> ParentsCorner::Now = [] { return std::time(nullptr); };

namespace {

using screen::Click;

constexpr const char* kErrorSound = "game/click_error";
constexpr const char* kUnreadNotice = "注意：学习进度读不出来，新的进度没有保存。";
// Play time is written to the store at most this often (and when focus goes or the app ends).
constexpr double kPersistEvery = 30;

std::string Today() {
    std::time_t now = ParentsCorner::Now();
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

GameObject* ChildNamed(GameObject* parent, const char* name) {
    return parent ? parent->FindChild(name) : nullptr;
}

// Renamed as it goes, so that one built again in the same frame is the one found by name.
void DestroyChild(GameObject* host, const char* name) {
    // Takes away every child of that name. The new name is also what ends the loop: an object
    // still found under the old one after Destroy would be returned again and again.
    while (GameObject* go = ChildNamed(host, name)) {
        go->SetName(std::string(name) + " (closed)");
        GameObject::Destroy(go);
    }
}

// Writes the settings on the save writer's thread: the frame never waits for the disk.
void SaveStore() {
    // Captures nothing, so it can run on the writer's thread whatever becomes of the corner.
    // Without a DataManager there is no writer, and the save runs in place.
    auto save = [] {
        if (!PlayerPrefs::Save()) engine::Log::Info("parents' corner: settings could not be saved");
    };
    if (DataManager* dm = DataManager::Instance.get()) {
        dm->RunOnWriter(save);
    } else {
        save();
    }
}

}  // namespace

GameObject* ParentsCorner::Host() {
    return gameObject();
}

void ParentsCorner::Start() {
    Instance = this;
    _musicOn = PlayerPrefs::GetInt(kMusicKey, 1) != 0;
    _volume = std::clamp(PlayerPrefs::GetInt(kVolumeKey, 100), 0, 100);
    _reminder = PlayerPrefs::GetInt(kReminderKey, 0);
    // A stored value that is not one of the choices counts as no reminder.
    if (std::find(std::begin(kReminderChoices), std::end(kReminderChoices), _reminder) ==
        std::end(kReminderChoices)) {
        _reminder = 0;
    }
    _playDay = PlayerPrefs::GetString(kPlayDayKey);
    // Stored seconds count only when they belong to today, so this comparison must come before
    // _playDay is overwritten. A negative stored value becomes 0.
    _playSeconds = _playDay == Today() ? std::max(0, PlayerPrefs::GetInt(kPlaySecondsKey)) : 0;
    _playDay = Today();
    _persistedAt = _playSeconds;
    // Measured against the whole day's play and not from this start: with a reminder of 20 minutes
    // and 25 already played today, the rest falls due at the first count.
    _restAt = _reminder > 0 ? _reminder * 60.0 : 0;
    _earned = std::max(0, PlayerPrefs::GetInt(kStarsEarnedKey, 0));
    _spent = std::max(0, PlayerPrefs::GetInt(kStarsSpentKey, 0));
    ApplySound();
    if (DataManager* dm = DataManager::Instance.get()) {
        // The tallies are counted as each save is made, and written with it.
        dm->beforeSave = [this] { CountStars(); };
        // Handed over already here, so that a save made before the star count first changes
        // carries the tallies too.
        dm->SetAlongside(kStarsEarnedKey,
                         static_cast<int32_t>(std::min<int64_t>(_earned, INT32_MAX)));
        dm->SetAlongside(kStarsSpentKey,
                         static_cast<int32_t>(std::min<int64_t>(_spent, INT32_MAX)));
        // Progress still on its way from the disk is looked at once it is in (Update).
        _progressChecked = !dm->LoadPending();
        if (dm->readFailed()) _notice = kUnreadNotice;
    }
    if (PlayerPrefs::MovedAsideAtOpen()) {
        _notice = "注意：存进度的文件读不出来，已经另存起来。";
    }
    const std::time_t now = Now();
    // The time is taken here and copied into the closure, so the disk work touches nothing of this
    // component.
    RunDisk([now] { Backups::MakeDaily(now); }, nullptr);
    // With progress that could not be read, the newest good backup is offered at once.
    if (!_notice.empty()) ListBackups();
}

void ParentsCorner::OnDestroy() {
    // The hook holds `this`, so a save made after the component is gone would call into a dead
    // object if it stayed.
    if (DataManager* dm = DataManager::Instance.get()) dm->beforeSave = nullptr;
    if (Instance.get() == this) Instance = nullptr;
}

void ParentsCorner::RunDisk(std::function<void()> work, std::function<void()> done) {
    // With a DataManager, work runs on the save writer's thread, so it must leave the component's
    // fields and the scene alone; callers do that part in done. Without one, both run here, in
    // order, before RunDisk returns.
    if (DataManager* dm = DataManager::Instance.get()) {
        dm->RunOnWriter(std::move(work), std::move(done));
        return;
    }
    work();
    if (done) done();
}

void ParentsCorner::ListBackups() {
    // Shared by both closures because it must outlive this call: the work fills it, and done moves
    // it into _backups.
    auto list = std::make_shared<std::vector<BackupEntry>>();
    RunDisk([list] { *list = Backups::List(); },
            [this, list] {
                _backups = std::move(*list);
                _listed = true;
                if (_page == 3) RebuildBackupRows();
            });
}

// The rows alone: a finger may be on a button above them as the list arrives.
void ParentsCorner::RebuildBackupRows() {
    GameObject* frame = ChildNamed(Host(), kCornerPanel);
    GameObject* page = frame && !frame->destroyed() ? frame->FindChild("Page") : nullptr;
    GameObject* rows = page ? page->FindChild(kBackupRows) : nullptr;
    if (!rows) {
        RebuildPage();
        return;
    }
    // The new rows take the same name in this same frame, so the old ones must give it up first or
    // a lookup could still return them.
    rows->SetName("OldRows");
    GameObject::Destroy(rows);
    rows = layout::MakeNode(page, kBackupRows, {0, 0}, page->transform()->sizeDelta());
    BuildBackupRows(rows, _backups, Backups::Folder().string(), _message, _notice,
                    [this](size_t i) { AskRestore(i); });
}

void ParentsCorner::AskRestore(size_t i) {
    // The index was bound when the row was built, and the list may have become shorter since. Taps
    // while a backup, restore or reset runs are dropped.
    if (i >= _backups.size() || _diskBusy) return;
    Click();
    // The path is copied, since a list that arrives while the question is open replaces _backups,
    // and the index could then mean another backup.
    auto file = _backups[i].file;
    // Lines short enough for the box: text is wrapped only where told.
    Confirm("用 " + _backups[i].made + " 的备份\n替换现在的学习进度吗？\n现在的进度会先备份。",
            [this, file] { RestoreBackup(file); });
}

void ParentsCorner::Update() {
    // Acts once, when a load that was still pending in Start is over. A notice that is already set
    // is kept, as its backups have been asked for in Start.
    if (DataManager* dm = DataManager::Instance.get();
        !_progressChecked && dm && !dm->LoadPending()) {
        _progressChecked = true;
        if (dm->readFailed() && _notice.empty()) {
            _notice = kUnreadNotice;
            ListBackups();
        }
    }
    CountStars();
    // Counted before CheckScene, so a reminder that falls due in the very frame of a scene change
    // is shown in that frame.
    CountPlayTime();
    CheckScene();
    // A browser's answer about the microphone comes while the parent is on the sound page.
    if (_page == 0 && cornerOpen()) {
        Listening::Poll();
        // RebuildPage stores the current message in _listenNote, so the page is built again once
        // per change and not in each frame.
        if (Listening::ParentMessage() != _listenNote) RebuildPage();
    }
}

void ParentsCorner::OnApplicationFocus(bool focus) {
    // Time away is not play: CountPlayTime adds nothing until the focus is back.
    _focused = focus;
    if (!focus) Persist();
}

void ParentsCorner::OnApplicationQuit() {
    Persist();
}

// ---- tallies ------------------------------------------------------------------------------

void ParentsCorner::CountStars() {
    // Runs each frame and also just before a save, through beforeSave. The first count seen after
    // a load or a replacement only sets _lastStars; tallies move from the second one on.
    DataManager* dm = DataManager::Instance.get();
    // Stars that come in with the stored progress are neither earned nor spent.
    if (!dm || dm->LoadPending()) return;
    const int32_t now = dm->MainData.StarNum.DataInt();
    if (_starsKnown && now != _lastStars) {
        // Going from 10 stars to 7 gives -3, and subtracting that adds 3 to _spent. Changes
        // between two calls are netted, so +5 and -2 count as 3 earned. The sums are made in 64
        // bits and capped to what a 32-bit setting holds.
        const int64_t delta = static_cast<int64_t>(now) - _lastStars;
        if (delta > 0) {
            _earned = std::min<int64_t>(_earned + delta, INT32_MAX);
        } else {
            _spent = std::min<int64_t>(_spent - delta, INT32_MAX);
        }
        // Written with the save that holds the new star count.
        if (DataManager* d = DataManager::Instance.get()) {
            d->SetAlongside(kStarsEarnedKey,
                            static_cast<int32_t>(std::min<int64_t>(_earned, INT32_MAX)));
            d->SetAlongside(kStarsSpentKey,
                            static_cast<int32_t>(std::min<int64_t>(_spent, INT32_MAX)));
        }
    }
    _lastStars = now;
    _starsKnown = true;
}

void ParentsCorner::CountPlayTime() {
    if (!_focused) return;
    _playSeconds += engine::Time::deltaTime();
    // Only marks the reminder as due. CheckScene shows the screen at a change of scene, so the
    // child is not broken off in the middle of one.
    if (_reminder > 0 && !_restDue && !restShown() && _playSeconds >= _restAt) _restDue = true;
    if (_playSeconds - _persistedAt >= kPersistEvery) {
        // The day has turned while playing: today's count starts again.
        if (Today() != _playDay) {
            _playDay = Today();
            _playSeconds = 0;
            // Moves back with the count; otherwise a threshold built on yesterday's total could
            // put off today's first reminder.
            _restAt = _reminder * 60.0;
        }
        PlayerPrefs::SetString(kPlayDayKey, _playDay);
        PlayerPrefs::SetInt(kPlaySecondsKey, static_cast<int32_t>(_playSeconds));
        // Must follow the count, also down to 0 when the day turns, or the next write would wait
        // until play passed yesterday's mark. Only the settings are set here; Persist is what also
        // asks for a save.
        _persistedAt = _playSeconds;
    }
}

void ParentsCorner::Persist() {
    PlayerPrefs::SetString(kPlayDayKey, _playDay);
    PlayerPrefs::SetInt(kPlaySecondsKey, static_cast<int32_t>(_playSeconds));
    _persistedAt = _playSeconds;
    // The tallies and play time ride along with the progress; a run without progress to save
    // writes them here.
    SaveStore();
}

// ---- reminder and rest screen ---------------------------------------------------------------

void ParentsCorner::CheckScene() {
    const std::string& scene = engine::SceneManager::activeSceneName();
    // The rest below runs once per change of scene. A reminder that is due on "logo" or "loading"
    // stays due and waits for the next change.
    if (scene == _lastScene) return;
    _lastScene = scene;
    if (_restDue && scene != "logo" && scene != "loading" && !scene.empty()) ShowRest();
}

void ParentsCorner::ShowRest() {
    _restDue = false;
    if (restShown()) return;
    // An open page or a half-answered gate must not stay with the rest screen. The way out is a
    // new gate opened from that screen, whose pass runs HideRest.
    CloseCorner();
    CloseGate();
    BuildRest(
        Host(),
        [] {
            if (SoundManager::Instance) SoundManager::Instance->PlayAudio(kRestSound);
        },
        [this] { OpenGate([this] { HideRest(); }); });
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio(kRestSound);
}

void ParentsCorner::HideRest() {
    DestroyChild(Host(), kRestPanel);
    // A new stretch of play before the next reminder.
    _restAt = _playSeconds + _reminder * 60.0;
}

bool ParentsCorner::restShown() const {
    GameObject* rest = ChildNamed(const_cast<ParentsCorner*>(this)->Host(), kRestPanel);
    return rest && !rest->destroyed();
}

void ParentsCorner::SetReminder(int minutes) {
    if (std::find(std::begin(kReminderChoices), std::end(kReminderChoices), minutes) ==
        std::end(kReminderChoices)) {
        return;
    }
    Click();
    _reminder = minutes;
    // Never set below the present total. With 30 minutes played and 20 chosen it is 1800 seconds,
    // so the rest is due at the next count; with 10 played it is 1200, which leaves 10 minutes.
    _restAt = minutes > 0 ? std::max(_playSeconds, minutes * 60.0) : 0;
    // Also takes back a reminder that has fallen due but is not shown yet.
    if (minutes == 0) _restDue = false;
    PlayerPrefs::SetInt(kReminderKey, minutes);
    SaveStore();
    RebuildPage();
}

// ---- sound ----------------------------------------------------------------------------------

void ParentsCorner::ApplySound() {
    if (SoundManager* sm = SoundManager::Instance.get()) {
        sm->SetMusicOn(_musicOn);
        sm->SetEffectsVolume(static_cast<float>(_volume) / 100.0f);
    }
}

void ParentsCorner::SetMusic(bool on) {
    Click();
    _musicOn = on;
    PlayerPrefs::SetInt(kMusicKey, on ? 1 : 0);
    ApplySound();
    SaveStore();
    RebuildPage();
}

bool ParentsCorner::listenOn() const {
    return Listening::SwitchedOn();
}

void ParentsCorner::SetListen(bool on) {
    Click();
    Listening::SetSwitch(on);
    // The microphone is asked for now, while the parent is here to answer the question.
    if (on) Listening::Ask();
    SaveStore();
    RebuildPage();
}

void ParentsCorner::SetVolume(int percent) {
    _volume = std::clamp(percent, 0, 100);
    PlayerPrefs::SetInt(kVolumeKey, _volume);
    ApplySound();
    Click();  // heard at the new volume
    SaveStore();
    RebuildPage();
}

// ---- gate -----------------------------------------------------------------------------------

void ParentsCorner::NewGateDigits() {
    // Two factors with a two-digit product: nothing a child finds by tapping one key.
    int a = 0, b = 0;
    // Draws until the product has at least two digits: 2 * 4 = 8 is drawn again, while 3 * 4 = 12
    // is taken.
    do {
        a = engine::Random::Range(2, 10);
        b = engine::Random::Range(2, 10);
    } while (a * b < 10);
    // Kept as text because GateDigit checks the answer one character at a time.
    _gateDigits = std::to_string(a * b);
    _gateQuestion = GateQuestion(a, b);
    _gateTyped = 0;
}

void ParentsCorner::OpenGate(std::function<void()> onPass) {
    Click();
    // Has to come before the assignments below: CloseGate empties _onPass and the digits, so
    // called later it would leave the new gate without an answer or a purpose.
    CloseGate();
    _onPass = std::move(onPass);
    NewGateDigits();
    BuildGate(Host(), this, _gateQuestion);
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio(kAskParentsClip);
}

bool ParentsCorner::gateOpen() const {
    GameObject* gate = ChildNamed(const_cast<ParentsCorner*>(this)->Host(), kGatePanel);
    return gate && !gate->destroyed();
}

void ParentsCorner::GateDigit(int d) {
    // Keeps the index below in range. _gateTyped returns to 0 with each new question, and the gate
    // closes on the last digit, so it stays below the size while digits are set.
    if (!gateOpen() || _gateDigits.empty()) return;
    if (_gateDigits[_gateTyped] == static_cast<char>('0' + d)) {
        Click();
        // With the answer "12", the 1 makes _gateTyped 1 and shows "1"; the 2 makes it 2, which is
        // the full length, and the gate is passed.
        if (++_gateTyped < _gateDigits.size()) {
            ShowGateTyped(Host(), _gateDigits.substr(0, _gateTyped));
            return;
        }
        // Moved out first because CloseGate clears _onPass, and called last, so that what it
        // opens, even another gate, is not closed again here.
        auto pass = std::move(_onPass);
        CloseGate();
        if (pass) pass();
        return;
    }
    // A wrong digit: new digits to tap, from the start.
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio(kErrorSound);
    // _onPass is left as it is, so the gate still leads to the same place after a wrong answer.
    NewGateDigits();
    if (GameObject* gate = ChildNamed(Host(), kGatePanel)) {
        if (GameObject* ask = gate->FindChild("Ask")) {
            if (auto* t = ask->GetComponent<engine::Text>()) t->text = _gateQuestion;
        }
    }
    ShowGateTyped(Host(), "");
}

void ParentsCorner::CloseGate() {
    DestroyChild(Host(), kGatePanel);
    _gateDigits.clear();
    _gateQuestion.clear();
    _gateTyped = 0;
    _onPass = nullptr;
}

// ---- the corner -----------------------------------------------------------------------------

void ParentsCorner::OpenCorner() {
    if (cornerOpen()) return;
    _replaced = false;
    _message.clear();
    // The frame must exist before ShowPage, because RebuildPage returns without building when it
    // finds none.
    BuildCornerFrame(Host(), this);
    ShowPage(0);
}

bool ParentsCorner::cornerOpen() const {
    GameObject* c = ChildNamed(const_cast<ParentsCorner*>(this)->Host(), kCornerPanel);
    return c && !c->destroyed();
}

void ParentsCorner::CloseCorner() {
    if (!cornerOpen()) return;
    // The question is a child of the host and not of the corner's frame, so it would stay on the
    // screen if only the frame went.
    DestroyChild(Host(), "ConfirmPanel");
    DestroyChild(Host(), kCornerPanel);
    if (_replaced) {
        _replaced = false;
        // Every screen shows the progress it was built with: start again from the hall.
        if (GameSceneManager::Instance) {
            GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
        }
    }
}

void ParentsCorner::ShowPage(int page) {
    // Leaving a page drops the message about the last backup work; showing the same page again
    // keeps it.
    if (page != _page) {
        _message.clear();
        if (cornerOpen()) Click();
    }
    _page = std::clamp(page, 0, 4);
    RebuildPage();
}

void ParentsCorner::RebuildPage() {
    GameObject* frame = ChildNamed(Host(), kCornerPanel);
    if (!frame || frame->destroyed()) return;
    if (GameObject* old = frame->FindChild("Page")) {
        old->SetName("OldPage");
        GameObject::Destroy(old);
    }
    MarkPageTab(frame, _page);
    _listenNote = Listening::ParentMessage();
    GameObject* page = GameObject::Create("Page", frame);
    page->transform()->SetSizeDelta({1340, 800});
    page->transform()->SetLocalPosition({220, -90, 0});
    switch (_page) {
        case 0:
            BuildSoundPage(page, this);
            break;
        case 1:
            BuildTimePage(page, this);
            break;
        case 2: {
            ProgressView view;
            if (AlphabetManeger* cat = AlphabetManeger::Instance.get()) {
                for (int t = 0; t < 6; ++t) {
                    auto type = static_cast<GameDefine::LetterType>(t);
                    const auto* dic = cat->GetLetterDic(type);
                    if (!dic) continue;
                    TypeProgress p;
                    p.name = std::string(GameDefine::ToName(type));
                    for (const auto& [id, letter] : *dic) {
                        ++p.total;
                        // Letters with results 0, 3 and 1 give a total of 3, with 2 learned and 4
                        // lessons. The max below keeps a negative result from lowering the
                        // lessons.
                        int times = cat->JudgeLetterTime(*letter);
                        if (times > 0) ++p.learned;
                        p.lessons += std::max(times, 0);
                    }
                    view.types.push_back(std::move(p));
                }
            }
            if (DataManager* dm = DataManager::Instance.get()) {
                // Comes before MainData is read, so that the page does not show counts from before
                // the stored progress is in.
                dm->FinishLoad();
                const auto& reports = dm->MainData.ReportList;
                for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
                    view.exams.push_back(it->examTime + "   " + std::to_string(it->grade) + " 分");
                }
                view.stars = dm->MainData.StarNum.DataInt();
                view.saveFailed = dm->LastSaveFailed();
            }
            view.earned = _earned;
            view.spent = _spent;
            BuildProgressPage(page, view);
            break;
        }
        case 4:
            BuildPracticePage(page, MakePracticeView());
            break;
        default: {
            // Asked for only until a first list has come. The page is built at once with what
            // _backups holds, and RebuildBackupRows puts in the rows when the list arrives.
            if (!_listed) ListBackups();
            BuildBackupPage(
                page, _backups, Backups::Folder().string(), _message, _notice,
                [this] { BackupNow(); },
                [this](size_t i) { AskRestore(i); },
                [this] {
                    // Tested before the question is put, since ReplaceProgress would silently
                    // ignore a yes while other disk work runs.
                    if (_diskBusy) return;
                    Click();
                    Confirm("清除学习进度，从头开始吗？\n现在的进度会先备份。",
                            [this] { ResetProgress(); });
                });
            break;
        }
    }
}

// ---- backups, restores and resets: on the writer's thread -----------------------------------

void ParentsCorner::BackupNow() {
    if (_diskBusy) return;
    Click();
    _diskBusy = true;
    if (DataManager* dm = DataManager::Instance.get()) dm->SaveData();  // the copy is of the latest
    struct Outcome {
        bool ok = false;
        std::string why;
        std::vector<BackupEntry> list;
    };
    auto out = std::make_shared<Outcome>();
    // The moment of the tap, which goes into the file name and the recorded time, however long the
    // writer takes to get to it.
    const std::time_t now = Now();
    RunDisk(
        [out, now] {
            out->ok = Backups::Make("manual", now, out->why);
            // Listed in the same job, so the page shows the new copy, and no longer the pruned
            // ones, without another trip to the disk.
            out->list = Backups::List();
        },
        [this, out] {
            _diskBusy = false;
            _backups = std::move(out->list);
            _listed = true;
            _message = out->ok ? "已经备份。" : "没有备份：" + out->why;
            RebuildPage();
        });
}

void ParentsCorner::RestoreBackup(const std::filesystem::path& file) {
    // A restore and a reset differ only in what is passed here: the disk work, how the live data
    // is renewed, and the two messages. The order of steps they share is in ReplaceProgress.
    ReplaceProgress(
        [file](std::time_t now, std::string& why) { return Backups::Restore(file, now, why); },
        [](DataManager& d) { d.GetGameData(d.dataKey); }, "已经恢复。",
        [](const std::string& why) { return "没有恢复：" + why + "。"; });
}

void ParentsCorner::ResetProgress() {
    ReplaceProgress([](std::time_t now, std::string& why) { return Backups::Reset(now, why); },
                    [](DataManager& d) {
                        // After a reset the store has no progress to load, so the live data is
                        // made new here instead of being read back as a restore does.
                        d.MainData = AllGameData();
                        d.MainData.AddAllData();
                        d.loadData = !PlayerPrefs::SavingOff();
                    },
                    "已经重新开始。",
                    [](const std::string& why) { return "没有重新开始：" + why; });
}

void ParentsCorner::ReplaceProgress(std::function<bool(std::time_t, std::string&)> work,
                                    std::function<void(DataManager&)> reload, std::string done,
                                    std::function<std::string(const std::string&)> failed) {
    if (_diskBusy) return;
    _diskBusy = true;
    if (DataManager* dm = DataManager::Instance.get()) {
        dm->SaveData();  // what is kept first is the latest
        // Until the done step, a save from the running game could write the old progress over what
        // the work puts in. SaveData has to come first, or the latest progress would miss the
        // copy.
        dm->HoldSaves(true);
    }
    struct Outcome {
        bool ok = false;
        std::string why;
        std::vector<BackupEntry> list;
    };
    auto out = std::make_shared<Outcome>();
    const std::time_t now = Now();
    RunDisk(
        [out, now, work = std::move(work)] {
            out->ok = work(now, out->why);
            out->list = Backups::List();
        },
        [this, out, reload = std::move(reload), done = std::move(done),
         failed = std::move(failed)] {
            _diskBusy = false;
            _backups = std::move(out->list);
            _listed = true;
            if (DataManager* d = DataManager::Instance.get()) {
                // Released whether or not the work succeeded; a failed restore would otherwise
                // leave the game with its saves held.
                d->HoldSaves(false);
                if (out->ok) reload(*d);
            }
            if (out->ok) {
                // The progress in place now was either decoded before it was written or started
                // fresh, so a warning about unreadable progress no longer applies.
                _notice.clear();
                AfterProgressReplaced(done);
            } else {
                _message = failed(out->why);
                RebuildPage();
            }
        });
}

void ParentsCorner::Confirm(const std::string& question, std::function<void()> yes) {
    // At most one question is open at a time: a new one takes the place of the last.
    DestroyChild(Host(), "ConfirmPanel");
    BuildConfirm(
        Host(), question,
        [this, yes = std::move(yes)] {
            Click();
            // The question goes before the action runs, so what the action builds is not covered
            // by it.
            DestroyChild(Host(), "ConfirmPanel");
            yes();
        },
        [this] {
            Click();
            DestroyChild(Host(), "ConfirmPanel");
        });
}

void ParentsCorner::AfterProgressReplaced(const std::string& message) {
    // Makes CloseCorner return to the hall, so the screens behind the corner are built again;
    // until then they stay as they were.
    _replaced = true;
    _starsKnown = false;  // the new star count is neither earned nor spent
    _message = message;
    RebuildPage();
}

}  // namespace parents
