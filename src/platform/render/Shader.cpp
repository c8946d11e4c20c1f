/*
 * Holds one process-wide table of shaders, each a name with the list of properties its materials
 * have. The first lookup or definition fills the table with the built-in shaders; after that
 * define adds entries or changes them in place, and none is removed. Callers may therefore keep
 * the pointers and references they get.
 */
#include "platform/render/Shader.h"

#include <deque>

namespace gw {

namespace {

using T = ShaderPropertyType;

// A deque keeps every shader at its address as more are defined. Main thread only.
std::deque<Shader>& library() {
    static std::deque<Shader> shaders = [] {
        std::deque<Shader> s;
        s.emplace_back("Standard", std::vector<ShaderProperty>{{"_Color", T::Color},
                                                               {"_MainTex", T::Texture},
                                                               {"_TileWidth", T::Float},
                                                               {"_TileHeight", T::Float}});
        s.emplace_back("Mirror", std::vector<ShaderProperty>{{"_Color", T::Color},
                                                             {"_MainTex", T::Texture},
                                                             {"_ReflectionTex", T::Texture},
                                                             {"_ProjMatrix", T::Matrix}});
        s.emplace_back("Sky", std::vector<ShaderProperty>{{"_Tint", T::Color},
                                                          {"_Exposure", T::Float},
                                                          {"_Rotation", T::Float},
                                                          {"_Tex", T::Texture}});
        s.emplace_back("Particle",
                       std::vector<ShaderProperty>{{"_TintColor", T::Color}, {"_MainTex", T::Texture}});
        return s;
    }();
    return shaders;
}

// Linear scan for an exact, case-sensitive match. It returns a non-const pointer so that define
// can change an entry in place, while find hands the same pointer out as const.
Shader* findMutable(std::string_view name) {
    for (Shader& s : library())
        if (s.name() == name) return &s;
    return nullptr;
}

} // namespace

const Shader* Shader::find(std::string_view name) { return findMutable(name); }

const Shader& Shader::fallback() {
    // Kept outside the library, so find does not return this object even when asked for its name.
    static const Shader none("Fallback", {});
    return none;
}

const Shader& Shader::define(std::string name, std::vector<ShaderProperty> properties) {
    // Overwriting the list in place keeps the shader's address, so whoever already holds it sees
    // the new properties at once. It also keeps names unique in the table.
    if (Shader* existing = findMutable(name)) {
        existing->properties_ = std::move(properties);
        return *existing;
    }
    return library().emplace_back(std::move(name), std::move(properties));
}

// Compares names only; the property's type plays no part in the answer.
bool Shader::hasProperty(std::string_view name) const {
    for (const ShaderProperty& p : properties_)
        if (p.name == name) return true;
    return false;
}

} // namespace gw
