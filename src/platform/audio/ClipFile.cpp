#include "platform/audio/ClipFile.h"

#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace gw {
namespace {

constexpr char kMagic[8] = {'G', 'W', 'C', 'L', 'I', 'P', 'S', '2'};

// FNV-1a's step over eight bytes at a time (then the last few one by one): enough to tell a damaged
// file from a good one, at a few milliseconds for the whole clip set.
std::uint64_t checksum(const char* data, std::size_t size) {
    constexpr std::uint64_t kPrime = 1099511628211ULL;
    std::uint64_t h = 1469598103934665603ULL;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        h = (h ^ word) * kPrime;
        h ^= h >> 29;
    }
    for (; i < size; ++i)
        h = (h ^ static_cast<unsigned char>(data[i])) * kPrime;
    return h;
}

template <class T> void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads from a byte range, failing once past its end.
struct Reader {
    const char* at;
    const char* end;
    template <class T> bool get(T& value) {
        if (static_cast<std::size_t>(end - at) < sizeof value) return false;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return true;
    }
    bool bytes(void* out, std::size_t size) {
        if (static_cast<std::size_t>(end - at) < size) return false;
        std::memcpy(out, at, size);
        at += size;
        return true;
    }
};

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
    put(out, checksum(out.data(), out.size()));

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

std::optional<std::vector<AudioClipPtr>> readClipFile(const std::filesystem::path& file, std::uint64_t key) {
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream) return std::nullopt;
    // In one read: a character at a time through a stream iterator took most of the start-up.
    const std::streamoff size = stream.tellg();
    if (size < 0 || !stream.seekg(0)) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!stream.read(bytes.data(), size)) return std::nullopt;
    if (bytes.size() < sizeof kMagic + sizeof key + sizeof(std::uint32_t) + sizeof(std::uint64_t))
        return std::nullopt;
    const std::size_t body = bytes.size() - sizeof(std::uint64_t);
    std::uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + body, sizeof stored);
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 || stored != checksum(bytes.data(), body))
        return std::nullopt;
    Reader in{bytes.data() + sizeof kMagic, bytes.data() + body};
    std::uint64_t fileKey = 0;
    std::uint32_t count = 0;
    if (!in.get(fileKey) || fileKey != key || !in.get(count)) return std::nullopt;
    std::vector<AudioClipPtr> clips;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameSize = 0, channels = 0;
        std::uint64_t samples = 0;
        if (!in.get(nameSize) || nameSize > static_cast<std::size_t>(in.end - in.at)) return std::nullopt;
        std::string name(nameSize, '\0');
        if (!in.bytes(name.data(), nameSize) || !in.get(channels) || !in.get(samples) ||
            samples > static_cast<std::size_t>(in.end - in.at) / sizeof(float))
            return std::nullopt;
        std::vector<float> data(static_cast<std::size_t>(samples));
        if (!in.bytes(data.data(), data.size() * sizeof(float))) return std::nullopt;
        AudioClipPtr clip = AudioClip::create(std::move(name), static_cast<int>(channels), std::move(data));
        if (!clip) return std::nullopt;
        clips.push_back(std::move(clip));
    }
    if (in.at != in.end) return std::nullopt;
    return clips;
}

} // namespace gw
