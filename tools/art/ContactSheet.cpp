// Composing the contact sheets of the generated art.
#include "tools/art/ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace art {

namespace {

// Cells in rows of a fixed width; each picture is shrunk (never grown) to fit its cell.
class Sheet {
public:
    Sheet(int columns, int cell) : columns_(columns), cell_(cell) {}
    // A ground with zero alpha, the default, asks Save for a checkerboard behind the picture,
    // which makes its transparent parts visible.
    void Add(const Image& img, Color ground = Color{0, 0, 0, 0}) {
        cells_.push_back({img, ground});
    }
    // Pads with empty pictures, which Save leaves undrawn. With 6 columns, 14 cells become 18; a
    // row that is already full gets nothing added.
    void NewRow() {
        while (cells_.size() % static_cast<size_t>(columns_) != 0) cells_.push_back({Image(), {}});
    }
    void Save(const std::filesystem::path& file) const {
        const int gap = 8;
        // Rounds up so that a part-filled last row still gets its space: 14 cells in 6 columns
        // give (14 + 5) / 6 = 3 rows.
        int rows = static_cast<int>((cells_.size() + columns_ - 1) / columns_);
        // Each cell brings the gap before it, and one more gap closes the far edge: 6 columns of
        // 220 make 6 * 228 + 8 = 1376 pixels.
        Image out(columns_ * (cell_ + gap) + gap, rows * (cell_ + gap) + gap);
        out.Fill(RoundRect(0, 0, static_cast<float>(out.Width()), static_cast<float>(out.Height()), 0),
                 Hex(0x707A86));
        for (size_t i = 0; i < cells_.size(); ++i) {
            const auto& [img, ground] = cells_[i];
            if (img.Empty()) continue;
            // Cells fill row by row. In a sheet of 6 columns and 220-pixel cells, index 7 is
            // column 1 of row 1, so cx and cy are both 8 + 228 = 236.
            int cx = gap + static_cast<int>(i % columns_) * (cell_ + gap);
            int cy = gap + static_cast<int>(i / columns_) * (cell_ + gap);
            if (ground.a > 0) {
                out.Fill(RoundRect(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cell_),
                                   static_cast<float>(cell_), 0), ground);
            } else {
                for (int y = 0; y < cell_; y += 16) {
                    for (int x = 0; x < cell_; x += 16) {
                        bool light = ((x + y) / 16) % 2 == 0;
                        out.Fill(RoundRect(static_cast<float>(cx + x), static_cast<float>(cy + y), 16, 16, 0),
                                 light ? Hex(0xF4F4F4) : Hex(0xD8D8D8));
                    }
                }
            }
            // The longer side decides, and the cap of 1 prevents enlarging. A 700 by 420 picture
            // in a 220 cell becomes 220 by 132 and is centred with 44 pixels above it.
            float scale = std::min(1.0f, static_cast<float>(cell_) / static_cast<float>(std::max(img.Width(), img.Height())));
            // A very thin picture could round to zero, so each side is held at one pixel or more.
            int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(img.Width()) * scale)));
            int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(img.Height()) * scale)));
            out.Draw(img.Resized(w, h), cx + (cell_ - w) / 2, cy + (cell_ - h) / 2);
        }
        out.SavePng(file);
    }

private:
    int columns_;
    int cell_;
    std::vector<std::pair<Image, Color>> cells_;
};

// The map points into the list, so the list must outlive it and stay unchanged. Callers
// dereference the result of operator[], which is null for an unknown path, so the paths they use
// must be in the list.
std::map<std::string, const Image*> Index(const PictureList& list) {
    std::map<std::string, const Image*> m;
    for (const Picture& p : list) m[p.path] = &p.image;
    return m;
}

// A stand-in letter: an "o" ring in the given colour, the size the chart's letters take.
Image WithLetter(const Image& tile, Color letter) {
    // Works on a copy, so the caller's tile keeps no letter.
    Image out = tile;
    Vec2 c{static_cast<float>(tile.Width()) / 2, static_cast<float>(tile.Height()) / 2 + 6};
    out.Fill(Ring(Ellipse(c, 34, 36), 13), letter);
    return out;
}

}  // namespace

void WriteContactSheets(const PictureList& ui, const PictureList& game, const PictureList& pets,
                        const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const Color boards[] = {Hex(0xFFE2A1), Hex(0xF6F4B8), Hex(0x002D50), Hex(0xF3AB3B)};
    const Color yellow = Hex(0xFFE269), grey = Hex(0xAAAAAA), lockBg = Hex(0x8C8C8C);

    Sheet uiSheet(6, 220);
    auto u = Index(ui);
    for (const Picture& p : ui) {
        // rfind with position 0 tests for a prefix. The letter tiles are left out here because
        // they follow below with a letter on them.
        if (p.path.rfind("ui/lineBg/", 0) == 0) continue;
        uiSheet.Add(p.image);
    }
    uiSheet.NewRow();
    for (int i = 0; i < 6; ++i)
        uiSheet.Add(WithLetter(*u["ui/lineBg/" + std::to_string(i)], yellow));
    // The six tiles have just filled a row of six, so this adds nothing until the tile count or
    // the column count changes.
    uiSheet.NewRow();
    // The next letter (grey on tile 0 with the marker) and a locked tile (tinted grey).
    Image next(260, 220);
    next.Draw(*u["ui/lineBg/0"], 0, 0);
    next.Draw(u["ui/learnTip"]->Resized(200, 200), 32 + 30, 24);
    uiSheet.Add(WithLetter(next, grey));
    // The tint comes before the letter, so the letter keeps its own grey.
    uiSheet.Add(WithLetter(u["ui/lineBg/0"]->Tinted(lockBg), grey));
    Image round = *u["ui/button/round"];
    round.Draw(*u["ui/back"], 26, 20);
    uiSheet.Add(round);
    Image home = *u["ui/button/round"];
    home.Draw(*u["ui/home"], 26, 20);
    uiSheet.Add(home);
    uiSheet.Save(dir / "ui.png");

    Sheet gameSheet(9, 220);
    auto g = Index(game);
    for (int i = 1; i <= kFruitCount; ++i) {
        char n[8];
        std::snprintf(n, sizeof n, "%02d", i);
        Image fruit = *g[std::string("ui/item/fruitx_icon_") + n];
        // Fruit and eye pictures share the same square frame, so drawing both at 0, 0 puts the
        // eyes where the art table placed them.
        fruit.Draw(*g[std::string("ui/eye/fruitx_icon_y_") + n], 0, 0);
        gameSheet.Add(fruit, boards[(i - 1) % 4]);
    }
    for (int i = 1; i <= kTreatCount; ++i) {
        char n[8];
        std::snprintf(n, sizeof n, "%02d", i);
        // The offset carries the board cycle on from the fruits: fruit 18 used board 17 % 4 = 1,
        // and treat 1 gets board 2.
        gameSheet.Add(*g[std::string("ui/item2/xcw_icon_") + n], boards[(i + 1) % 4]);
    }
    gameSheet.NewRow();
    Image eater(700, 420);
    const Image& body = *g["ui/eater/body"];
    eater.Draw(body, 0, 40);
    // The tongue is stretched to 300 pixels from x = 210, so it ends at 510. The tip starts at 470
    // and is drawn later, covering the last 40 pixels.
    eater.Draw(g["ui/eater/tongue"]->Resized(300, 40), 210, 40 + 200);
    eater.Draw(*g["ui/eater/tip"], 210 + 300 - 40, 40 + 180);
    gameSheet.Add(eater, boards[0]);
    gameSheet.Add(body, boards[2]);
    gameSheet.Add(*g["ui/eater/tongue"]);
    gameSheet.Add(*g["ui/eater/tip"]);
    gameSheet.Save(dir / "game.png");

    // Five kinds a sheet, so each look shows near its real size.
    auto pl = Index(pets);
    const Image& shadow = *pl["pets/shadow"];
    // Takes kinds 0 to 4, then 5 to 9, so kPetKinds must hold at least ten. Each kind fills one
    // row because the sheet has as many columns as there are levels.
    for (size_t half = 0; half < 2; ++half) {
        Sheet petSheet(5, 240);
        for (size_t k = half * 5; k < half * 5 + 5; ++k) {
            for (int level = 1; level <= kPetLevels; ++level) {
                Image cell(360, 400);
                // The shadow goes in first so that the pet stands on top of it; the cell is 40
                // pixels taller than a pet picture to make room below.
                cell.Draw(shadow, 40, 300);
                cell.Draw(*pl[std::string("chibi_pets_pack/Textures/") + kPetKinds[k] + "_0" +
                              std::to_string(level)],
                          0, 0);
                petSheet.Add(cell, Hex(0xBFE8A0));
            }
        }
        petSheet.Save(dir / ("pets" + std::to_string(half + 1) + ".png"));
    }
}

}  // namespace art
