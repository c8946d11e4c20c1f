// assetgen ASSETS_DIR: writes every asset the game ships (models, clips, textures, sprites, icons)
// into ASSETS_DIR, normally the repository's assets/ folder. Deterministic: the same bytes every run.
//   cmake --build build/release --target assets     regenerates the committed assets/
#include "AssetFamilies.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: assetgen ASSETS_DIR\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const auto& family : assetgen::families()) {
        try {
            family.write(root);
        } catch (const std::exception& error) {
            std::cerr << "assetgen: " << family.name << ": " << error.what() << "\n";
            return 1;
        }
    }
    return 0;
}
