/*
 * Checks shader property tables, the values a material stores, the lifetime of render textures and
 * the index lists of meshes. A material's hasProperty follows the current definition of its
 * shader, while values set on it are kept whether or not the shader declares them. Bad input is
 * logged and replaced by something usable or empty, so those tests create a LogCapture before the
 * faulty call and read it afterwards.
 */
#include <gtest/gtest.h>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

TEST(ShaderTest, BuiltInShadersDecideWhichPropertiesAMaterialHas) {
    struct Case {
        const char* shader;
        const char* property;
        bool has;
    };
    const Case cases[] = {
        {"Mirror", "_ReflectionTex", true}, {"Mirror", "_ProjMatrix", true},
        {"Sky", "_Rotation", true},         {"Standard", "_ReflectionTex", false},
        {"Standard", "_Color", true},       {"Sky", "_ReflectionTex", false},
    };
    for (const Case& c : cases) {
        Material m(c.shader);
        EXPECT_EQ(m.hasProperty(c.property), c.has) << c.shader << " " << c.property;
    }
}

TEST(ShaderTest, UnknownShaderLogsAndFallsBackToNoProperties) {
    test::LogCapture log;
    Material m("NoSuchShader");
    EXPECT_TRUE(log.contains("NoSuchShader"));
    EXPECT_EQ(&m.shader(), &Shader::fallback());
    EXPECT_FALSE(m.hasProperty("_Color"));
}

TEST(ShaderTest, DefiningAgainReplacesPropertiesForExistingMaterials) {
    Shader::define("TestWater", {{"_Depth", ShaderPropertyType::Float}});
    Material m("TestWater");
    EXPECT_TRUE(m.hasProperty("_Depth"));
    Shader::define("TestWater", {{"_Waves", ShaderPropertyType::Float}});
    // The material was made before the second define, so it must see the shader's current table
    // and not a copy taken at construction.
    EXPECT_FALSE(m.hasProperty("_Depth"));
    EXPECT_TRUE(m.hasProperty("_Waves"));
}

TEST(MaterialTest, ValuesAreKeptPerNameAndTypeWithDefaultsWhenUnset) {
    Material m("Standard");
    EXPECT_EQ(m.getFloat("_Rotation"), 0.0f);
    EXPECT_EQ(m.getColor("_Color"), Color{});
    EXPECT_EQ(m.getMatrix("_ProjMatrix"), Mat4::identity());
    EXPECT_EQ(m.getTexture("_MainTex"), nullptr);

    // A property the shader does not have still holds its value (the shader just ignores it).
    m.setMatrix("_ProjMatrix", Mat4::scaling({2, 2, 2}));
    // Same name, other type: the float 3 must not overwrite the matrix, as the two reads below
    // show.
    m.setFloat("_ProjMatrix", 3);
    auto texture = std::make_shared<RenderTexture>(8, 8, 0);
    m.setTexture("_MainTex", texture);
    m.setFloat("_Rotation", 1);
    m.setFloat("_Rotation", 2);
    EXPECT_EQ(m.getMatrix("_ProjMatrix"), Mat4::scaling({2, 2, 2}));
    EXPECT_EQ(m.getFloat("_ProjMatrix"), 3.0f);
    EXPECT_EQ(m.getTexture("_MainTex"), texture);
    EXPECT_EQ(m.getFloat("_Rotation"), 2.0f);
    EXPECT_TRUE(m.isSet("_ProjMatrix", ShaderPropertyType::Matrix));
    EXPECT_FALSE(m.isSet("_ProjMatrix", ShaderPropertyType::Color));
}

TEST(RenderTextureTest, LiveCountFollowsDestroyAndDestructorOnce) {
    const int before = RenderTexture::liveCount();
    {
        RenderTexture a(256, 256, 16);
        auto b = std::make_unique<RenderTexture>(64, 32, 24);
        EXPECT_EQ(RenderTexture::liveCount(), before + 2);
        a.create();
        EXPECT_TRUE(a.isCreated());
        a.destroy();
        a.destroy();
        EXPECT_FALSE(a.isCreated());
        a.create(); // a destroyed texture stays destroyed
        EXPECT_FALSE(a.isCreated());
        // Two destroy calls on a take off one, leaving only b; at the end of the scope a's
        // destructor must not take off another, or the count would end at before - 1.
        EXPECT_EQ(RenderTexture::liveCount(), before + 1);
    }
    EXPECT_EQ(RenderTexture::liveCount(), before);
}

TEST(RenderTextureTest, BadSizeAndDepthAreReportedAndCorrected) {
    test::LogCapture log;
    // Each bad argument logs its own error: 0 and -5 are raised to 1, and a depth of 7 becomes 24.
    RenderTexture t(0, -5, 7);
    EXPECT_EQ(t.width(), 1);
    EXPECT_EQ(t.height(), 1);
    EXPECT_EQ(t.depthBits(), 24);
    EXPECT_EQ(log.count(LogLevel::Error), 3);
}

TEST(MeshTest, TriangleListsAreCheckedAndBadOnesLeftEmpty) {
    test::LogCapture log;
    const std::vector<Vec3> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(Mesh::triangles(v, {0, 1, 2}).indices.size(), 3u);
    // Two indices do not make a triangle, and in the next list index 3 is past the last vertex, 2.
    EXPECT_TRUE(Mesh::triangles(v, {0, 1}).indices.empty());
    EXPECT_TRUE(Mesh::triangles(v, {0, 1, 3}).vertices.empty());
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

} // namespace
} // namespace gw
