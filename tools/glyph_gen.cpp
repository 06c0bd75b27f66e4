// Draws the glyph pictures of the letter tile: glyphs 1-26, the inner marks of 4 and 6, the
// tone marks 27-30, all white on transparent in frames of the four-line grid, plus metrics.txt.
#include <filesystem>
#include <sstream>
#include <string>

#include "tools/GlyphRaster.h"
#include "tools/ToolSupport.h"

namespace fs = std::filesystem;

// Takes each picture's body, and its separate mark if it has one, from the font and saves them as
// white PNGs, noting the body size for metrics.txt. The tone marks follow under the next free
// numbers.
int main(int argc, char** argv) {
    return tools::RunTool("glyph_gen", [&] {
        fs::path font, out;
        for (int i = 1; i + 1 < argc; i += 2) {
            std::string a = argv[i];
            if (a == "--font")
                font = argv[i + 1];
            else if (a == "--out")
                out = argv[i + 1];
            else
                throw tools::ToolError("unknown option " + a);
        }
        if (font.empty() || out.empty() || argc % 2 == 0)
            throw tools::ToolError("usage: glyph_gen --font FONT.ttf --out DIR");
        fs::create_directories(out);
        tools::GlyphFont glyphs(font);

        std::ostringstream metrics;
        metrics << "# picture width height (pixels; 1 pixel = 1 layout unit)\n";
        for (const tools::PictureInfo& info : tools::GlyphPictures()) {
            tools::GlyphPicture p = glyphs.Picture(info.number);
            tools::SaveWhitePng(p.body, out / (std::to_string(info.number) + ".png"));
            // The mark gets its own file so that the body can be shown without it, as when a tone
            // mark takes its place.
            if (!p.mark.Empty())
                tools::SaveWhitePng(p.mark, out / (std::to_string(info.number) + "_mark.png"));
            metrics << info.number << ' ' << p.body.width << ' ' << p.body.height << '\n';
        }
        // Tones 1 to 4 become pictures 27 to 30, straight after the 26 letters.
        for (int tone = 1; tone <= 4; ++tone) {
            tools::Coverage mark = glyphs.ToneMark(tone);
            tools::SaveWhitePng(mark, out / (std::to_string(26 + tone) + ".png"));
            metrics << 26 + tone << ' ' << mark.width << ' ' << mark.height << '\n';
        }
        // Written last, so a run that fails while drawing leaves an earlier metrics.txt as it was.
        tools::WriteFileAtomically(out / "metrics.txt", metrics.str());
        return 0;
    });
}
