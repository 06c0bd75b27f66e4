// Contact sheets of the generated art for looking at it all at once (a debugging aid).
#pragma once

#include <filesystem>

#include "tools/art/Art.h"

namespace art {

// Writes ui.png, game.png, pets1.png and pets2.png into dir: the pictures on a checkerboard, with the
// fruits wearing their eyes, the tiles carrying a sample letter and the pets on their shadow.
void WriteContactSheets(const PictureList& ui, const PictureList& game, const PictureList& pets,
                        const std::filesystem::path& dir);

}  // namespace art
