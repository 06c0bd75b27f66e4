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
#include "game/practice/PracticeLayout.h"
#include "game/practice/WriteKind.h"
#include "game/pets/DragGameLayout.h"
#include "game/pets/RunnerLayout.h"
#include "game/pets/ZooLayout.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"

bool CheckGameContent() {
    if (auto fault = AlphabetManeger::CheckContent()) {
        std::fprintf(stderr, "pinyin-pets: %s\n", engine::Log::OneLine(*fault).c_str());
        return false;
    }
    return true;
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
