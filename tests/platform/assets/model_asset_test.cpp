// The glTF loader: a two-bone model written here as JSON with an embedded buffer, read back in the
// engine's frame; damaged variants of it are refused with a reason, and missing files named once.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/assets/PixelImage.h"
#include "platform/assets/ModelAsset.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

using nlohmann::json;

// Turns each group of three bytes into four characters of six bits, so the buffer can sit in the
// JSON as a data URI. A tail of one or two bytes is padded with '=': the single byte 1 gives
// "AQ==".
std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[n & 63] : '=';
    }
    return out;
}

// A triangle skinned to "hips" and "spine" (spine 1 m above hips), a box-less rigid triangle under
// "spine", a socket "grip" under spine, and one clip "bend" turning spine 90 degrees about Y.
struct Fixture {
    std::vector<std::uint8_t> bin;
    json doc;

    // Appends the values to the buffer, gives them a view and an accessor of their own and returns
    // the accessor's index. count is in elements, not scalars: nine floats make three VEC3.
    template <class T> int add(const std::vector<T>& values, int componentType, const char* type, int count) {
        // Starts each view on a multiple of four, as float data needs. The three 16-bit indices
        // end at byte 102, so the next view begins at 104.
        while (bin.size() % 4)
            bin.push_back(0);
        const std::size_t offset = bin.size();
        const auto* p = reinterpret_cast<const std::uint8_t*>(values.data());
        bin.insert(bin.end(), p, p + values.size() * sizeof(T));
        const int view = static_cast<int>(doc["bufferViews"].size());
        doc["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        doc["accessors"].push_back(
            {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return static_cast<int>(doc["accessors"].size()) - 1;
    }

    Fixture() {
        doc = {{"asset", {{"version", "2.0"}}}, {"bufferViews", json::array()}, {"accessors", json::array()}};
        // Accessors are numbered in the order of these calls, from positions 0 to turns 7. The
        // damage cases below pick them by number, so a new one belongs at the end.
        const int pos = add<float>({1, 0, 0, 0, 1, 0, 0, 0, 1}, 5126, "VEC3", 3);
        // The first vertex follows hips, the third spine, and the second both at half weight,
        // through joints 1 and 0.
        const int joints = add<std::uint8_t>({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 5121, "VEC4", 3);
        const int weights = add<float>({1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0}, 5126, "VEC4", 3);
        const int idx = add<std::uint16_t>({0, 1, 2}, 5123, "SCALAR", 3);
        const int rigid = add<float>({0, 0, 0, 0.1f, 0, 0, 0, 0.1f, 0}, 5126, "VEC3", 3);
        // One matrix per joint, stored by columns: the one for hips is the identity, and the one
        // for spine moves down 1 m to undo its height in the bind pose.
        const int ibm = add<float>(
            {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
            5126, "MAT4", 2);
        const int times = add<float>({0, 1}, 5126, "SCALAR", 2);
        // Quaternions as x, y, z, w: no turn at 0 s, then 90 degrees about Y at 1 s, where the
        // sine and cosine of the half angle are both 0.7071.
        const int turns = add<float>({0, 0, 0, 1, 0, 0.70710678f, 0, 0.70710678f}, 5126, "VEC4", 2);
        // Must come after the last add(), since the length and the base64 text are taken from the
        // buffer as it stands here.
        doc["buffers"] = {
            {{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + base64(bin)}}};
        doc["meshes"] = {
            {{"primitives",
              {{{"attributes", {{"POSITION", pos}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                {"indices", idx},
                {"material", 0}}}}},
            {{"primitives", {{{"attributes", {{"POSITION", rigid}}}}}}}};
        doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 1, 1, 1}}}}}};
        // Children, joints, scene roots and the clip's target name nodes by their place in this
        // list, so the order matters: hips 0, spine 1, body 2, grip 3, badge 4.
        doc["nodes"] = {{{"name", "hips"}, {"children", {1}}},
                        {{"name", "spine"}, {"translation", {0, 1, 0}}, {"children", {3, 4}}},
                        {{"name", "body"}, {"mesh", 0}, {"skin", 0}},
                        {{"name", "grip"}, {"translation", {0.25, 0, 0}}},
                        {{"name", "badge"}, {"mesh", 1}}};
        doc["skins"] = {{{"joints", {0, 1}}, {"inverseBindMatrices", ibm}}};
        doc["scenes"] = {{{"nodes", {0, 2}}}};
        json channel = {{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}};
        json sampler = {{"input", times}, {"output", turns}};
        // json::array spells out the one-element lists, because a brace list around a single json
        // value can be taken as a copy of that value instead of an array holding it.
        doc["animations"] = json::array(
            {{{"name", "bend"}, {"samplers", json::array({sampler})}, {"channels", json::array({channel})}}});
    }

    // Serialises the document as it stands at the call, so a test can change doc first. The bytes
    // passed on point into the local text, which lives until parseModel returns.
    std::shared_ptr<const ModelAsset> parse(std::string& error) const {
        const std::string text = doc.dump();
        return parseModel({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "fixture.gltf",
                          {}, {}, error);
    }
};

// The three skinned vertices come first and the rigid triangle's three after them, so vertex 3
// below is the badge's corner at its own origin.
TEST(ModelAsset, ReadsSkeletonMeshClipsAndSocketsInTheEngineFrame) {
    std::string error;
    const auto model = Fixture().parse(error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->bones.size(), 2u);
    EXPECT_EQ(model->bones[0].name, "hips");
    EXPECT_EQ(model->bones[1].parent, 0);
    EXPECT_NEAR(model->bones[1].position.y, 1, 1e-6);
    // glTF's +X is our -X.
    ASSERT_EQ(model->vertices.size(), 6u);
    EXPECT_FLOAT_EQ(model->vertices[0].position.x, -1);
    EXPECT_FLOAT_EQ(model->vertices[1].weights[1], 0.5f);
    EXPECT_EQ(model->vertices[2].joints[0], 1);
    EXPECT_FLOAT_EQ(model->vertices[0].color.r, 0.5f); // the material's factor
    // The rigid mesh rides on spine, placed in its bind pose (1 m up).
    EXPECT_EQ(model->vertices[3].joints[0], 1);
    EXPECT_NEAR(model->vertices[3].position.y, 1, 1e-6);
    ASSERT_EQ(model->findSocket("grip"), 0);
    EXPECT_NEAR(model->sockets[0].local.at(0, 3), -0.25f, 1e-6);
    const AnimationClip* bend = model->findClip("bend");
    ASSERT_TRUE(bend);
    EXPECT_FLOAT_EQ(bend->length, 1);
    ASSERT_EQ(bend->tracks.size(), 1u);
    EXPECT_EQ(bend->tracks[0].bone, 1);
    EXPECT_NEAR(bend->tracks[0].values[1].y, -0.70710678f, 1e-6); // a turn about Y turns the other way
}

// The skin lists spine before hips, yet the bones still come out hips first, so vertex joints have
// to be renumbered: the first vertex keeps joint 0 in the file but ends on bone 1.
TEST(ModelAsset, BonesComeParentsFirstWhateverTheJointOrder) {
    Fixture f;
    f.doc["skins"][0]["joints"] = {1, 0};
    std::string error;
    const auto model = f.parse(error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->bones[0].name, "hips");
    EXPECT_EQ(model->bones[1].name, "spine");
    EXPECT_EQ(model->vertices[0].joints[0], 1); // joint 0 of the skin is now spine, bone 1
}

TEST(ModelAsset, DamagedModelsAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(json&)> damage;
        const char* reason;
    };
    // An accessor count of 1000 asks for 12000 bytes of positions where the whole buffer holds
    // 308, and the cycle case makes hips a child of its own child.
    const Case cases[] = {
        {"accessor past its buffer", [](json& d) { d["accessors"][0]["count"] = 1000; }, "past its buffer"},
        {"vertex names a missing joint", [](json& d) { d["skins"][0]["joints"] = {0}; }, "inverse bind"},
        {"index out of range",
         [](json& d) { d["accessors"][3]["count"] = 3, d["meshes"][0]["primitives"][0]["indices"] = 1; },
         "indices"},
        {"no skin", [](json& d) { d["nodes"][2].erase("skin"); }, "no skinned mesh"},
        {"node tree with a cycle", [](json& d) { d["nodes"][1]["children"] = {0}; }, "cycle"},
        {"clip keys going backwards", [](json& d) { d["animations"][0]["samplers"][0]["input"] = 7; }, "key"},
        {"an external buffer", [](json& d) { d["buffers"][0]["uri"] = "../../etc/passwd"; }, "etc/passwd"},
        {"not glTF at all",
         [](json& d) {
             d = json::array({1, 2});
         },
         ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        c.damage(f.doc);
        std::string error;
        EXPECT_FALSE(f.parse(error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// Two passes over two bad paths make four failed loads, yet two lines are expected: a path already
// reported stays quiet the second time.
TEST(ModelAsset, AMissingOrDamagedFileGivesOneLineNamingItAndNoModel) {
    const std::filesystem::path dir = test::freshTempDir("model-asset");
    const auto damaged = dir / "soldier.gltf";
    // The temporary stream closes at the end of the statement, so the cut-off JSON is on disk
    // before the first load.
    std::ofstream(damaged) << "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [";
    test::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(loadModel(dir / "missing.gltf"));
        EXPECT_FALSE(loadModel(damaged));
    }
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_NE(log.errors()[0].find("missing.gltf: no such file"), std::string::npos);
    EXPECT_NE(log.errors()[1].find("soldier.gltf"), std::string::npos);
}

TEST(PixelImage, DecodesPngAndRefusesOtherBytes) {
    // 1x1 red PNG.
    const std::vector<std::uint8_t> png = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
        0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d,
        0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::string error;
    const auto image = decodePng(png, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 1);
    EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255}));
    // Keeps the eight-byte PNG signature but loses the end of the file, so a check of the
    // signature alone would not refuse it.
    std::vector<std::uint8_t> cut(png.begin(), png.begin() + 40);
    EXPECT_FALSE(decodePng(cut, error));
    EXPECT_FALSE(decodePng(std::vector<std::uint8_t>{'G', 'I', 'F', '8'}, error));
    EXPECT_EQ(error, "not a PNG image");
}

} // namespace
} // namespace gw
