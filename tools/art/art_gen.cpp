// Draws the UI art, the drag-game pictures and the pet looks into the asset folder, from
// the tables in assets/art and the colour emoji font; optionally composes contact sheets.
#include <cstdio>
#include <filesystem>
#include <string>
#include <future>

#include "tools/ToolSupport.h"
#include "tools/art/Art.h"
#include "tools/art/ContactSheet.h"

namespace fs = std::filesystem;

// Runs in stages: read the options, load the tables, draw each group of pictures into memory, then
// save them all. A failure while loading or drawing throws before the first picture is saved.
int main(int argc, char** argv) {
    return tools::RunTool("art_gen", [&] {
        fs::path emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
        fs::path digits = "/usr/share/fonts/truetype/andika/Andika-Bold.ttf";
        fs::path sources, out, sheets, words;
        // Options come as name and value pairs. A last name without a value is not read here; argc
        // counts the program name, so it is then even and the check below rejects it.
        for (int i = 1; i + 1 < argc; i += 2) {
            std::string a = argv[i];
            if (a == "--emoji") emoji = argv[i + 1];
            else if (a == "--sources") sources = argv[i + 1];
            else if (a == "--out") out = argv[i + 1];
            else if (a == "--sheet") sheets = argv[i + 1];
            else if (a == "--digits") digits = argv[i + 1];
            else if (a == "--words") words = argv[i + 1];
            else throw tools::ToolError("unknown option " + a);
        }
        if (sources.empty() || out.empty() || words.empty() || argc % 2 == 0)
            throw tools::ToolError(
                "usage: art_gen --sources DIR --words WORD_DIR --out DIR [--emoji FONT.ttf] "
                "[--digits FONT.ttf] [--sheet DIR]");

        art::EmojiFont font(emoji);
        // The table loaders use this to ask whether the emoji font has a code point, so the font
        // must be open before they run.
        auto has = [&](char32_t cp) { return font.Has(cp); };
        // Every table is checked before anything is drawn or written.
        auto fruits = art::LoadFruits(sources / "fruits.txt", has);
        auto treats = art::LoadTreats(sources / "treats.txt", has);
        auto pets = art::LoadPets(sources / "pets.txt", has);
        auto wordPictures = art::LoadWordPictures(sources / "words.txt", words, has);

        auto uiWork = std::async(std::launch::async, [] { return art::DrawUi(); });
        // The task holds font, fruits and treats by reference. A future from std::async waits in
        // its destructor, so those locals outlive the task even if a call below throws.
        auto gameWork = std::async(std::launch::async,
                                   [&] { return art::DrawGameItems(font, fruits, treats); });
        art::PictureList petLooks = art::DrawPets(font, pets);
        art::PictureList zoo = art::DrawZoo();
        art::PictureList icons = art::DrawIcons(font);
        // get() waits for the thread and rethrows here what it threw.
        art::PictureList ui = uiWork.get();
        art::PictureList game = gameWork.get();
        // After the others: the font rasteriser is not shared between threads.
        art::PictureList runnerArt = art::DrawRunner(font, digits);
        art::PictureList wordArt = art::DrawWordPictures(font, wordPictures);

        int written = 0;
        for (const art::PictureList* group : {&ui, &game, &petLooks, &zoo, &icons, &runnerArt, &wordArt}) {
            for (const art::Picture& p : *group) {
                // A count of zero ends the run at this picture; those before it in the group order
                // are already saved.
                if (p.image.OpaqueCount(0.05f) == 0) throw tools::ToolError(p.path + " came out blank");
                p.image.SavePng(out / (p.path + ".png"));
                ++written;
            }
        }
        if (!sheets.empty()) {
            // The sheets get the ui, game and pet groups alone.
            art::WriteContactSheets(ui, game, petLooks, sheets);
            std::printf("art_gen: contact sheets in %s\n", sheets.c_str());
        }
        std::printf("art_gen: %d pictures in %s\n", written, out.c_str());
        return 0;
    });
}
