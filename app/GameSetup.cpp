// Registers the app's scenes and templates and checks the content before the first scene.
#include <cstdio>

#include "app/App.h"
#include "app/ShellLayout.h"
#include "engine/Log.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/Listening.h"
#include "game/exam/ExamScene.h"
#include "game/hall/HallLayout.h"
#include "game/learning/ChartLayout.h"
#include "game/learning/LessonLayout.h"
#include "game/parents/ParentsVerbs.h"
#include "game/pets/DragGameLayout.h"
#include "game/pets/RunnerLayout.h"
#include "game/pets/ZooLayout.h"
#include "game/practice/PracticeLayout.h"
#include "game/practice/WriteKind.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"

// Checks the alphabet content, on a worker where there are threads, and registers the game's
// templates, scenes and verbs. Passed waits for the check through Wait before reading its result,
// and RunApp calls RegisterGame only once that has succeeded.
ContentCheck::ContentCheck() {
#if defined(__EMSCRIPTEN__)
    fault_ = AlphabetManeger::CheckContent();
#else
    // Started in the body, when the members it writes through this already exist.
    worker_ = std::thread([this] {
        engine::Log::CaptureOnThisThread(&lines_);
        fault_ = AlphabetManeger::CheckContent();
        engine::Log::CaptureOnThisThread(nullptr);
    });
#endif
}

void ContentCheck::Wait() {
    // False without a worker or after an earlier join, so Passed and the destructor can both call
    // Wait.
    if (!worker_.joinable()) return;
    // The join must come first: until then the worker may still write lines_ and fault_.
    worker_.join();
    for (const std::string& line : lines_) engine::Log::Info(line);
    lines_.clear();
}

bool ContentCheck::Passed() {
    Wait();
    if (!fault_) return true;
    if (!said_) std::fprintf(stderr, "pinyin-pets: %s\n", engine::Log::OneLine(*fault_).c_str());
    said_ = true;
    return false;
}

bool RegisterGame() {
    RegisterWidgetTemplates();
    RegisterWidgetVerbs();
    RegisterPetTemplates();
    shell::RegisterShellScenes();
    RegisterLearnScene();
    RegisterChart();
    drag_game::RegisterDragGame();
    runner::RegisterRunner();
    RegisterHall();
    RegisterExamScene();
    zoo::RegisterZoo();
    parents::RegisterParentsVerbs();
    practice::RegisterPractice();
    practice::RegisterWriteKind();
    RegisterListenVerbs();
    return true;
}
