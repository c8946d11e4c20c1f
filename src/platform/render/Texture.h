#pragma once
// Textures the materials and cameras use. Headless nothing is allocated: a render texture only records
// that it exists and is created, an image texture only its file name; the window backend keeps the GPU
// side keyed by the texture.
#include <cstdint>
#include <memory>
#include <string>

namespace gw {

class Texture {
  public:
    Texture(int width, int height) : width_(width), height_(height) {}
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

  protected:
    int width_;
    int height_;
    std::string name_;
};

// A texture cameras render into. Sizes below 1 are raised to 1 with an error line.
class RenderTexture : public Texture {
  public:
    RenderTexture(int width, int height, int depthBits); ///< depthBits [Limit: 0, 16 or 24]
    ~RenderTexture() override;

    int depthBits() const { return depthBits_; }
    bool isPowerOfTwo() const { return powerOfTwo_; }
    void setPowerOfTwo(bool on) { powerOfTwo_ = on; }

    // Created on first use as a camera target, or when asked.
    void create();
    bool isCreated() const { return created_; }
    // Frees it now; a destroyed texture is never created again (a camera targeting it draws to the screen).
    void destroy();
    bool isDestroyed() const { return destroyed_; }

    // Render textures constructed and not yet destroyed, in this process (leak checks in tests).
    static int liveCount();

  private:
    int depthBits_;
    bool powerOfTwo_ = false;
    bool created_ = false;
    bool destroyed_ = false;
};

// A picture from a PNG file under the game's assets folder ("textures/brick.png"), repeated across the
// surfaces that use it and drawn with mipmaps. Only the window backend reads the pixels, when the
// texture is first drawn (a headless run never opens the file); a file that is missing or damaged is
// drawn as a checker pattern after one error line naming it. Width and height stay 0 headless.
class ImageTexture : public Texture {
  public:
    // One shared texture per asset path for as long as something holds it.
    static std::shared_ptr<ImageTexture> fromAsset(const std::string& assetPath);
    explicit ImageTexture(std::string assetPath);

    const std::string& assetPath() const { return assetPath_; }
    // The backend's record of the picture's size once it has read it.
    void setLoadedSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

  private:
    std::string assetPath_;
};

} // namespace gw
