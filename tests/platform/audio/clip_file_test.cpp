// The clip cache's file: what is written reads back sample for sample, and anything else (another key,
// a file cut short, one byte changed, no file) reads as nothing.
#include "platform/audio/ClipFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "platform/audio/Synth.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

// Binary mode keeps the bytes as they are on disk, with no newline translation. A file that cannot
// be opened gives an empty string, not an error.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the file can
// be read straight away. Truncating matters because the bad-file cases write contents of different
// lengths to one path.
void writeAll(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ClipFileTest, WhatIsWrittenReadsBackExactly) {
    // Nothing here makes the folder "sub", so the write below succeeds only if writeClipFile
    // creates it.
    const std::filesystem::path file =
        std::filesystem::path(test::freshTempDir("clip-file")) / "sub" / "clips.cache";
    const std::vector<AudioClipPtr> clips = {synth::buttonClick(), synth::menuMusic(), synth::footstep(2)};
    ASSERT_TRUE(writeClipFile(file, 42, clips));
    // No temporary may be left beside the cache once the write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    const auto read = readClipFile(file, 42);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const AudioClip &a = *clips[i], &b = *(*read)[i];
        EXPECT_EQ(b.name(), a.name());
        EXPECT_EQ(b.channels(), a.channels());
        ASSERT_EQ(b.frames(), a.frames());
        // Exact float equality, without a tolerance: the file has to hold the samples themselves,
        // not a rounded form.
        EXPECT_EQ(std::vector<float>(b.data(), b.data() + b.frames() * b.channels()),
                  std::vector<float>(a.data(), a.data() + a.frames() * a.channels()))
            << a.name();
    }
}

// The samples stay in the file read: the clips keep them whatever becomes of the file afterwards (the
// game renames a new cache over the old one; a player may delete it).
TEST(ClipFileTest, ClipsReadKeepTheirSamplesWhenTheFileIsReplacedOrRemoved) {
    const std::filesystem::path file =
        std::filesystem::path(test::freshTempDir("clip-file-kept")) / "c.cache";
    const AudioClipPtr shot = synth::gunShot();
    ASSERT_TRUE(writeClipFile(file, 3, {shot}));
    auto read = readClipFile(file, 3);
    ASSERT_TRUE(read);
    // Writes over the same path while `read` still holds clips from the first version, so their
    // samples must not change or vanish with it.
    ASSERT_TRUE(writeClipFile(file, 4, {synth::buttonClick(), synth::menuMusic()}));
    auto again = readClipFile(file, 4);
    ASSERT_TRUE(again);
    std::filesystem::remove(file);
    const std::size_t n = static_cast<std::size_t>(shot->frames() * shot->channels());
    const AudioClip& kept = *read->front();
    ASSERT_EQ(kept.frames(), shot->frames());
    EXPECT_EQ(std::vector<float>(kept.data(), kept.data() + n),
              std::vector<float>(shot->data(), shot->data() + n));
    EXPECT_EQ((*again)[1]->name(), synth::menuMusic()->name());
    read.reset();
    const AudioClipPtr music = (*again)[1]; // outlives the list it was read in
    again.reset();
    // Reads the second channel of the last frame, the far end of the samples, when only the copied
    // pointer is left to keep them alive.
    EXPECT_EQ(music->sample(music->frames() - 1, 1), synth::menuMusic()->sample(music->frames() - 1, 1));
}

TEST(ClipFileTest, AnythingButTheFileAsWrittenReadsAsNothing) {
    const std::filesystem::path folder = test::freshTempDir("clip-file-bad");
    const std::filesystem::path good = folder / "good.cache";
    ASSERT_TRUE(writeClipFile(good, 7, {synth::gunShot(), synth::door()}));
    const std::string bytes = readAll(good);
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        std::uint64_t key;
    };
    // Each entry builds its contents from a copy of the good file when the loop calls it. Only the
    // first changes the key instead of the bytes.
    const std::vector<Case> cases = {
        {"another key", [&] { return bytes; }, 8},
        {"cut short", [&] { return bytes.substr(0, bytes.size() / 2); }, 7},
        {"one byte changed",
         [&] {
             std::string b = bytes;
             // XOR flips one bit, so the byte is sure to differ from what was written.
             b[b.size() / 3] ^= 0x20;
             return b;
         },
         7},
        {"the last byte changed",
         [&] {
             std::string b = bytes;
             b[b.size() - 9] ^= 0x01; // the last byte before the checksum
             return b;
         },
         7},
        {"two samples swapped",
         [&] {
             std::string b = bytes;
             // Rounds the middle down to a multiple of four: 1002 bytes give 501, then 500. The
             // four bytes there trade places with those 64 further on, which leaves the byte total
             // as it was, so a checksum that ignored order would miss it.
             const std::size_t at = b.size() / 2 / 4 * 4;
             std::swap_ranges(b.begin() + long(at), b.begin() + long(at + 4), b.begin() + long(at + 64));
             return b;
         },
         7},
        {"empty", [] { return std::string(); }, 7},
        {"not a clip file", [] { return std::string(4096, 'x'); }, 7},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = folder / "bad.cache";
        writeAll(file, c.bytes());
        EXPECT_FALSE(readClipFile(file, c.key)) << c.name;
    }
    EXPECT_FALSE(readClipFile(folder / "missing.cache", 7));
    // Written whole, checksum and all, but with a sample that is no number.
    const float noNumber[] = {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.25f, -0.5f};
    // AudioClip::create would replace the NaN with 0, so the clip is made by view over the array.
    // It comes second, so one bad sample in a later clip has to refuse the whole file.
    ASSERT_TRUE(writeClipFile(folder / "nan.cache", 7,
                              {synth::door(), AudioClip::view("nan", 2, noNumber, 4, nullptr)}));
    EXPECT_FALSE(readClipFile(folder / "nan.cache", 7)) << "a sample that is no number";
    // Shows that the refusals came from the bytes and the key, not from a reader that refuses
    // everything.
    EXPECT_TRUE(readClipFile(good, 7)) << "the good file still reads";
}

} // namespace
} // namespace gw
