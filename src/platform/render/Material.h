#pragma once
// A material: a shader and the values of named properties. Any property may be set and read back;
// whether the shader uses it is hasProperty's answer. Reading a value never set gives the type's
// default (0, white, identity, no texture). Setting an existing value allocates nothing.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Matrix.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace gw {

class Material {
  public:
    explicit Material(const Shader& shader) : shader_(&shader) {}
    // An unknown name gives an error line and the fallback shader (no properties).
    explicit Material(std::string_view shaderName);

    const Shader& shader() const { return *shader_; }
    void setShader(const Shader& shader) { shader_ = &shader; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    bool hasProperty(std::string_view name) const { return shader_->hasProperty(name); }

    void setFloat(std::string_view name, float value) {
        slot(name, ShaderPropertyType::Float).number = value;
    }
    void setColor(std::string_view name, Color value) { slot(name, ShaderPropertyType::Color).color = value; }
    void setMatrix(std::string_view name, const Mat4& value) {
        slot(name, ShaderPropertyType::Matrix).matrix = value;
    }
    void setTexture(std::string_view name, std::shared_ptr<Texture> value) {
        slot(name, ShaderPropertyType::Texture).texture = std::move(value);
    }
    float getFloat(std::string_view name) const;
    Color getColor(std::string_view name) const;
    Mat4 getMatrix(std::string_view name) const;
    const std::shared_ptr<Texture>& getTexture(std::string_view name) const;
    // Whether a value of that type was set under that name.
    bool isSet(std::string_view name, ShaderPropertyType type) const { return find(name, type) != nullptr; }

  private:
    struct Value {
        std::string name;
        ShaderPropertyType type;
        float number = 0;
        Color color;
        Mat4 matrix;
        std::shared_ptr<Texture> texture;
    };
    const Value* find(std::string_view name, ShaderPropertyType type) const;
    Value& slot(std::string_view name, ShaderPropertyType type);

    const Shader* shader_;
    std::string name_;
    std::vector<Value> values_;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace gw
