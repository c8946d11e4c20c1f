// Fuzzes the model loader: the input is a model file's bytes (.gltf text or .glb). Models may come from
// players, so any bytes must give a model or a reason, never a crash, a hang or a huge allocation.
// The glTF reader is compiled into this program (not taken from the shared library) so that its code
// is instrumented too.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>

#include "platform/assets/ModelAsset.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = (gw::Log::setSink([](gw::LogLevel, std::string_view) {}), true);
    (void)quiet;
    std::string error;
    const auto model = gw::parseModel({data, size}, "fuzz.gltf", {}, {}, error);
    if (model) {
        // What the renderer relies on: indices in range, joints naming bones, parents first.
        for (std::uint32_t i : model->indices)
            if (i >= model->vertices.size()) __builtin_trap();
        for (const auto& v : model->vertices)
            for (std::uint8_t j : v.joints)
                if (j >= model->bones.size()) __builtin_trap();
        for (std::size_t b = 0; b < model->bones.size(); ++b)
            if (model->bones[b].parent >= static_cast<int>(b)) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    gw::decodePng({data, size}, error);
    return 0;
}
