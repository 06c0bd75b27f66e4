// The pictures the art generator draws, grouped as the app uses them, and the small
// motifs (stars, sparkles, sticker edges) that several groups share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/art/ArtSources.h"
#include "tools/art/Emoji.h"
#include "tools/art/Image.h"

namespace art {

// A finished picture and its resource path (the file is path + ".png" in the asset folder).
struct Picture {
    std::string path;
    Image image;
};
using PictureList = std::vector<Picture>;

// Buttons, panels, the star, the next-letter marker, letter-chart tiles, icons and the lock.
PictureList DrawUi();
// Fruits with their eyes, the treats and the eater with its tongue.
PictureList DrawGameItems(const EmojiFont& font, const std::vector<FruitEntry>& fruits,
                          const std::vector<TreatEntry>& treats);
// The five looks of every pet kind and the pets' shadow.
PictureList DrawPets(const EmojiFont& font, const std::vector<PetEntry>& pets);
// The zoo's slot cards, turntable and button icons.
PictureList DrawZoo();
// The app icon in the icon theme's and the installers' sizes ("icon/16" ... "icon/512"), the
// browser page's full-square icons, touch icon and puppy ("web/...") and the rest screen's
// sleeping puppy ("ui/restPet").
PictureList DrawIcons(const EmojiFont& font);

// The pictures of the example words that show a thing ("ui/word/{id}"), as stickers.
PictureList DrawWordPictures(const EmojiFont& font, const std::vector<WordPictureEntry>& words);

// The runner game's track, lanes, bubble, arrow, finish, flag and countdown digits (the
// digits from the font at digitFont).
PictureList DrawRunner(const EmojiFont& font, const std::filesystem::path& digitFont);

// Shared motifs.
// A shape filled with paint inside an outline of the given width (drawn outside the shape).
void FillOutlined(Image& img, const Shape& s, float width, Color outline, const Paint& paint);
// A plump gold five-point star with an orange rim and a shine.
void PaintGoldStar(Image& img, Vec2 centre, float radius, float turnDeg = 0);
// A four-point twinkle, white at the heart and gold at the tips.
void PaintSparkle(Image& img, Vec2 centre, float radius);
// An emoji fitted into a box of the given longest side, lightly sharpened after upscaling.
Image FitEmoji(const Image& emoji, float longestSide);
// A picture with a white sticker edge and a soft drop shadow, centred in a square frame.
Image Sticker(const Image& art, int frame, float edge);

}  // namespace art
