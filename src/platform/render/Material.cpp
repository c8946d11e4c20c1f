/*
 * Keeps property values in a flat list searched linearly, keyed by name and type together, so a
 * float and a colour may share a name. Getters go through find() and leave the list alone; setters
 * go through slot(), which adds what is absent.
 */
#include "platform/render/Material.h"

#include <string>

#include "platform/core/Log.h"

namespace gw {

namespace {
const Shader& shaderNamed(std::string_view name) {
    if (const Shader* s = Shader::find(name)) return *s;
    Log::error("Material: no shader named \"" + std::string(name) + "\"; using the fallback shader");
    return Shader::fallback();
}
} // namespace

Material::Material(std::string_view shaderName) : shader_(&shaderNamed(shaderName)) {}

const Material::Value* Material::find(std::string_view name, ShaderPropertyType type) const {
    for (const Value& v : values_)
        if (v.type == type && v.name == name) return &v;
    return nullptr;
}

// The reference holds only until the next new value is added, since growth can move the list.
Material::Value& Material::slot(std::string_view name, ShaderPropertyType type) {
    for (Value& v : values_)
        if (v.type == type && v.name == name) return v;
    Value& v = values_.emplace_back();
    v.name = std::string(name);
    v.type = type;
    return v;
}

float Material::getFloat(std::string_view name) const {
    const Value* v = find(name, ShaderPropertyType::Float);
    return v ? v->number : 0.0f;
}

Color Material::getColor(std::string_view name) const {
    const Value* v = find(name, ShaderPropertyType::Color);
    return v ? v->color : Color{};
}

Mat4 Material::getMatrix(std::string_view name) const {
    const Value* v = find(name, ShaderPropertyType::Matrix);
    return v ? v->matrix : Mat4::identity();
}

const std::shared_ptr<Texture>& Material::getTexture(std::string_view name) const {
    // A getter returning a reference needs an object that outlives the call when nothing is set.
    static const std::shared_ptr<Texture> none;
    const Value* v = find(name, ShaderPropertyType::Texture);
    return v ? v->texture : none;
}

} // namespace gw
