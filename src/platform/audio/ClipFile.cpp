#include "platform/audio/ClipFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace gw {
namespace {

constexpr char kMagic[8] = {'G', 'W', 'C', 'L', 'I', 'P', 'S', '2'};

// FNV-1a's step over eight bytes at a time (then the last few one by one): enough to tell a damaged
// file from a good one, at a few milliseconds for the whole clip set. Fed in pieces of any size, it
// sums the bytes exactly as one piece of them all would.
class Checksum {
  public:
    void add(const char* data, std::size_t size) {
        if (held_ > 0) {
            const std::size_t take = std::min(size, sizeof buffer_ - held_);
            std::memcpy(buffer_ + held_, data, take);
            held_ += take;
            data += take;
            size -= take;
            if (held_ < sizeof buffer_) return;
            word(buffer_);
            held_ = 0;
        }
        for (; size >= 8; data += 8, size -= 8)
            word(data);
        std::memcpy(buffer_, data, size);
        held_ = size;
    }
    std::uint64_t value() const {
        std::uint64_t h = h_;
        for (std::size_t i = 0; i < held_; ++i)
            h = (h ^ static_cast<unsigned char>(buffer_[i])) * kPrime;
        return h;
    }

  private:
    static constexpr std::uint64_t kPrime = 1099511628211ULL;
    void word(const char* data) {
        std::uint64_t w;
        std::memcpy(&w, data, sizeof w);
        h_ = (h_ ^ w) * kPrime;
        h_ ^= h_ >> 29;
    }
    std::uint64_t h_ = 1469598103934665603ULL;
    char buffer_[8] = {};
    std::size_t held_ = 0;
};

template <class T> void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

bool writeClipFile(const std::filesystem::path& file, std::uint64_t key,
                   const std::vector<AudioClipPtr>& clips) {
    std::string out(kMagic, sizeof kMagic);
    put(out, key);
    put(out, static_cast<std::uint32_t>(clips.size()));
    for (const AudioClipPtr& clip : clips) {
        if (!clip) return false;
        put(out, static_cast<std::uint32_t>(clip->name().size()));
        out += clip->name();
        put(out, static_cast<std::uint32_t>(clip->channels()));
        const std::size_t samples =
            static_cast<std::size_t>(clip->frames()) * static_cast<std::size_t>(clip->channels());
        put(out, static_cast<std::uint64_t>(samples));
        out.append(reinterpret_cast<const char*>(clip->data()), samples * sizeof(float));
    }
    Checksum sum;
    sum.add(out.data(), out.size());
    put(out, sum.value());

    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        if (!stream.write(out.data(), static_cast<std::streamsize>(out.size())) || !stream.flush()) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

// Straight into each clip's samples, summing as it goes: a copy of the whole file first (several
// megabytes of fresh memory) was most of a start.
std::optional<std::vector<AudioClipPtr>> readClipFile(const std::filesystem::path& file, std::uint64_t key) {
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream) return std::nullopt;
    const std::streamoff size = stream.tellg();
    if (size < 0 || !stream.seekg(0)) return std::nullopt;
    // The body is everything before the checksum at the end.
    std::uint64_t left = static_cast<std::uint64_t>(size);
    if (left < sizeof kMagic + sizeof key + sizeof(std::uint32_t) + sizeof(std::uint64_t))
        return std::nullopt;
    left -= sizeof(std::uint64_t);
    Checksum sum;
    const auto read = [&](void* out, std::uint64_t bytes) {
        if (bytes > left || !stream.read(static_cast<char*>(out), static_cast<std::streamsize>(bytes)))
            return false;
        sum.add(static_cast<const char*>(out), static_cast<std::size_t>(bytes));
        left -= bytes;
        return true;
    };
    char magic[sizeof kMagic];
    std::uint64_t fileKey = 0;
    std::uint32_t count = 0;
    if (!read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        !read(&fileKey, sizeof fileKey) || fileKey != key || !read(&count, sizeof count))
        return std::nullopt;
    std::vector<std::string> names;
    std::vector<std::uint32_t> channels;
    std::vector<std::vector<float>> samples;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameSize = 0, clipChannels = 0;
        std::uint64_t sampleCount = 0;
        if (!read(&nameSize, sizeof nameSize) || nameSize > left) return std::nullopt;
        std::string name(nameSize, '\0');
        if (!read(name.data(), nameSize) || !read(&clipChannels, sizeof clipChannels) ||
            !read(&sampleCount, sizeof sampleCount) || sampleCount > left / sizeof(float))
            return std::nullopt;
        std::vector<float> data(static_cast<std::size_t>(sampleCount));
        if (!read(data.data(), data.size() * sizeof(float))) return std::nullopt;
        names.push_back(std::move(name));
        channels.push_back(clipChannels);
        samples.push_back(std::move(data));
    }
    std::uint64_t stored = 0;
    if (left != 0 || !stream.read(reinterpret_cast<char*>(&stored), sizeof stored) || stored != sum.value())
        return std::nullopt;
    // Only a file that is whole makes clips.
    std::vector<AudioClipPtr> clips;
    for (std::size_t i = 0; i < names.size(); ++i) {
        AudioClipPtr clip =
            AudioClip::create(std::move(names[i]), static_cast<int>(channels[i]), std::move(samples[i]));
        if (!clip) return std::nullopt;
        clips.push_back(std::move(clip));
    }
    return clips;
}

} // namespace gw
