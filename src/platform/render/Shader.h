#pragma once
// Shaders by name. A shader decides which properties its materials have (Material::hasProperty);
// the window backend compiles the programs behind the names.
//
// Built in:
//   "Standard"  _Color (colour), _MainTex (texture), _TileWidth and _TileHeight (floats, metres): with a
//               tile size the texture repeats over the surface at that size, laid out from the piece's
//               corner on each face; without one it follows the mesh's texture coordinates
//   "Mirror"    _Color, _MainTex, _ReflectionTex (texture), _ProjMatrix (matrix): samples the reflection
//               at the fragment's position projected through _ProjMatrix
//   "Sky"       _Tint (colour), _Exposure (float), _Rotation (float, degrees about Y), _Tex (texture)
//   "Particle"  _TintColor (colour), _MainTex (texture)
#include <string>
#include <string_view>
#include <vector>

namespace gw {

enum class ShaderPropertyType { Float, Color, Texture, Matrix };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type;
};

class Shader {
  public:
    Shader(std::string name, std::vector<ShaderProperty> properties)
        : name_(std::move(name)), properties_(std::move(properties)) {}

    // Null when no shader has that name.
    static const Shader* find(std::string_view name);
    // The shader materials fall back to when their shader is unknown: no properties.
    static const Shader& fallback();
    // Adds a shader, or replaces the properties of the one with that name. The reference stays valid.
    static const Shader& define(std::string name, std::vector<ShaderProperty> properties);

    const std::string& name() const { return name_; }
    const std::vector<ShaderProperty>& properties() const { return properties_; }
    bool hasProperty(std::string_view name) const;

  private:
    std::string name_;
    std::vector<ShaderProperty> properties_;
};

} // namespace gw
