#pragma once
// The generator's asset families, one source file each (e.g. Characters.cpp, Textures.cpp), each
// writing its files under the assets root. Add a family by declaring its writer here and listing
// it in AssetFamilies.cpp.
#include <filesystem>
#include <span>
#include <vector>

namespace assetgen {

struct AssetFamily {
    const char* name;
    void (*write)(const std::filesystem::path& assetsRoot);
};

std::span<const AssetFamily> families();

// The game's icon: PNG at 64, 128 and 256 px and an SVG, under icons/.
void writeIcon(const std::filesystem::path& assetsRoot);
// The city's tiling surface textures, under textures/.
void writeTextures(const std::filesystem::path& assetsRoot);
// The icon's picture as shapes in a 256 x 256 box (the splash screen and the logo show it too).
std::vector<struct Shape> iconShapes();

// The UI's and the effects' sprite atlases: PNG and JSON index each, under sprites/.
void writeSprites(const std::filesystem::path& assetsRoot);
// The people: skinned models with their clips, under characters/.
void writeCharacters(const std::filesystem::path& assetsRoot);
// The player's weapons (rigid models with grip and muzzle) and the arms seen in first person, under
// weapons/.
void writeWeapons(const std::filesystem::path& assetsRoot);

} // namespace assetgen
