/*
 * Tracks the state of render textures and shares image textures by asset path. A render texture
 * counts as live from construction until destroy, which its destructor also calls.
 */
#include "platform/render/Texture.h"

#include <string>
#include <unordered_map>

#include "platform/core/Log.h"

namespace gw {

namespace {
int liveRenderTextures = 0; // main thread only, like every scene object

int validSide(int side) {
    if (side >= 1) return side;
    Log::error("RenderTexture: size " + std::to_string(side) + " is not positive; using 1");
    return 1;
}

int validDepth(int bits) {
    if (bits == 0 || bits == 16 || bits == 24) return bits;
    Log::error("RenderTexture: depth of " + std::to_string(bits) + " bits is not 0, 16 or 24; using 24");
    return 24;
}
} // namespace

// Bad values are replaced rather than refused: a 0 by 64 texture with 20 depth bits becomes 1 by
// 64 with 24.
RenderTexture::RenderTexture(int width, int height, int depthBits)
    : Texture(validSide(width), validSide(height)), depthBits_(validDepth(depthBits)) {
    ++liveRenderTextures;
}

RenderTexture::~RenderTexture() { destroy(); }

void RenderTexture::create() {
    if (!destroyed_) created_ = true;
}

void RenderTexture::destroy() {
    // Keeps the live count right when an explicit destroy is followed by the destructor's.
    if (destroyed_) return;
    destroyed_ = true;
    created_ = false;
    --liveRenderTextures;
}

int RenderTexture::liveCount() { return liveRenderTextures; }

ImageTexture::ImageTexture(std::string assetPath) : Texture(0, 0), assetPath_(std::move(assetPath)) {
    name_ = assetPath_;
}

std::shared_ptr<ImageTexture> ImageTexture::fromAsset(const std::string& assetPath) {
    // Weak pointers let a texture die with its last user; its expired slot is then refilled by the
    // next request. Paths are compared as plain text, so two spellings of one file give two
    // textures.
    static std::unordered_map<std::string, std::weak_ptr<ImageTexture>> shared; // main thread only
    std::weak_ptr<ImageTexture>& slot = shared[assetPath];
    if (auto existing = slot.lock()) return existing;
    auto texture = std::make_shared<ImageTexture>(assetPath);
    slot = texture;
    return texture;
}

} // namespace gw
