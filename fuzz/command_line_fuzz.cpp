// Fuzzes the command-line parser: NUL-separated arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Starts with one empty argument, so back() is valid from the first byte and empty input still
    // gives one argument. Bytes a, NUL, b give two; a trailing NUL adds an empty one.
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    gw::app::ParsedCommandLine parsed = gw::app::parseCommandLine(args);
    if (parsed.error.empty() && parsed.options.dt <= 0) __builtin_trap(); // accepted options are in range
    return 0;
}
