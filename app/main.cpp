// Entry point of Pinyin Pets.
#include <string>
#include <vector>

#include "game/shell/App.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunApp(args);
}
