#include "platform/audio/ClipFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace gw {
namespace {

constexpr char kMagic[8] = {'G', 'W', 'C', 'L', 'I', 'P', 'S', '4'};

// A clip's name is followed by zeros up to a whole sample, so that every clip's samples (after two more
// whole-sample fields) start on a sample's boundary in the file, and so in memory when it is mapped.
std::size_t paddedToSample(std::size_t size) {
    return (size + sizeof(float) - 1) / sizeof(float) * sizeof(float);
}

// Fletcher's two sums in each of eight lanes of 32-bit words (the second sum weighs every word by its
// place, so a changed, lost or moved byte shows), folded with FNV-1a's step at the end. The lanes are
// independent plain adds, which the compiler turns into vector adds: the whole clip set in a fraction of a
// millisecond.
std::uint64_t checksum(const char* data, std::size_t size) {
    constexpr std::size_t kLanes = 8;
    std::uint32_t sum[kLanes] = {}, weighed[kLanes] = {};
    std::size_t at = 0;
    for (; size - at >= kLanes * sizeof(std::uint32_t); at += kLanes * sizeof(std::uint32_t)) {
        std::uint32_t words[kLanes];
        std::memcpy(words, data + at, sizeof words);
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            sum[lane] += words[lane];
            weighed[lane] += sum[lane];
        }
    }
    for (; at < size; ++at) {
        sum[0] += static_cast<unsigned char>(data[at]);
        weighed[0] += sum[0];
    }
    constexpr std::uint64_t kPrime = 1099511628211ULL;
    std::uint64_t h = 1469598103934665603ULL ^ size;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        h = (h ^ sum[lane]) * kPrime;
        h = (h ^ weighed[lane]) * kPrime;
    }
    return h;
}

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
        out.append(paddedToSample(clip->name().size()) - clip->name().size(), '\0');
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

namespace {

// The file's bytes, mapped read-only for as long as any clip read from it lives. The game never writes
// a clip file in place (a new one is renamed over it), so the mapped bytes stay as they were read.
class MappedFile {
  public:
    explicit MappedFile(const std::filesystem::path& file) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            void* at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                              MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (at != MAP_FAILED) {
                bytes_ = static_cast<const char*>(at);
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (bytes_) ::munmap(const_cast<char*>(bytes_), size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const char* bytes() const { return bytes_; }
    std::size_t size() const { return size_; }

  private:
    const char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

// Every sample a number (what the writer's clips always hold): a NaN or an infinity has all exponent
// bits set (or-ed up as numbers, which the compiler does in vectors).
bool allFinite(const char* bytes, std::size_t count) {
    constexpr std::uint32_t kExponent = 0x7f800000u;
    std::uint32_t notNumbers = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, bytes + i * sizeof bits, sizeof bits);
        notNumbers |= static_cast<std::uint32_t>((bits & kExponent) == kExponent);
    }
    return notNumbers == 0;
}

} // namespace

// The clips' samples stay in the mapped file: reading the cache costs a pass for the checksum and
// no copy of several megabytes into fresh memory.
std::optional<std::vector<AudioClipPtr>> readClipFile(const std::filesystem::path& file, std::uint64_t key) {
    auto mapped = std::make_shared<const MappedFile>(file);
    const char* const bytes = mapped->bytes();
    // The body is everything before the checksum at the end.
    if (mapped->size() < sizeof kMagic + sizeof key + sizeof(std::uint32_t) + sizeof(std::uint64_t))
        return std::nullopt;
    const std::size_t body = mapped->size() - sizeof(std::uint64_t);
    std::size_t at = 0;
    const auto read = [&](void* out, std::size_t size) {
        if (size > body - at) return false;
        std::memcpy(out, bytes + at, size);
        at += size;
        return true;
    };
    char magic[sizeof kMagic];
    std::uint64_t fileKey = 0, stored = 0;
    std::uint32_t count = 0;
    if (!read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        !read(&fileKey, sizeof fileKey) || fileKey != key || !read(&count, sizeof count))
        return std::nullopt;
    std::memcpy(&stored, bytes + body, sizeof stored);
    if (stored != checksum(bytes, body)) return std::nullopt;
    std::vector<AudioClipPtr> clips;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameSize = 0, clipChannels = 0;
        std::uint64_t sampleCount = 0;
        if (!read(&nameSize, sizeof nameSize) || nameSize > body - at) return std::nullopt;
        std::string name(bytes + at, nameSize);
        at += paddedToSample(nameSize);
        if (at > body || !read(&clipChannels, sizeof clipChannels) ||
            !read(&sampleCount, sizeof sampleCount) || sampleCount > (body - at) / sizeof(float) ||
            !allFinite(bytes + at, sampleCount))
            return std::nullopt;
        AudioClipPtr clip = AudioClip::view(std::move(name), static_cast<int>(clipChannels),
                                            reinterpret_cast<const float*>(bytes + at),
                                            static_cast<std::size_t>(sampleCount), mapped);
        if (!clip) return std::nullopt;
        at += sampleCount * sizeof(float);
        clips.push_back(std::move(clip));
    }
    if (at != body) return std::nullopt;
    return clips;
}

} // namespace gw
