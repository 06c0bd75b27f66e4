// Entry point of Pinyin Pets.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/App.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = RunApp(args);
    // Through exit(), so that the browser's runtime hears of the end too.
    std::exit(code);
}
