#pragma once
// A file of clips (name, channels, samples of each), for keeping made sounds between runs. It is read
// back only when its key matches the one asked for, every byte is as it was written and every sample is
// a number; a file from other recipes, cut short or damaged reads as nothing. The clips read keep their
// samples in the file, mapped into memory for as long as any of them lives. Writing goes to a temporary file
// renamed over the old one, so a reader never sees half a file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace gw {

// False (and nothing changed) when the file cannot be written.
bool writeClipFile(const std::filesystem::path& file, std::uint64_t key,
                   const std::vector<AudioClipPtr>& clips);
std::optional<std::vector<AudioClipPtr>> readClipFile(const std::filesystem::path& file, std::uint64_t key);

} // namespace gw
