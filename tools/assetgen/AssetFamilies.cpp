#include "AssetFamilies.h"

#include <vector>

namespace assetgen {

// One line a family, e.g. {"characters", writeCharacters},
std::span<const AssetFamily> families() {
    static const std::vector<AssetFamily> list = {
        {"icon", writeIcon},       {"textures", writeTextures},
        {"sprites", writeSprites}, {"characters", writeCharacters},
        {"weapons", writeWeapons},
    };
    return list;
}

} // namespace assetgen
