// The `map` inspector: which pieces a scene's plan holds and where, in a small fixture and in the city.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameApp.h"
#include "SceneMap.h"
#include "audio/SoundManager.h"
#include "platform/core/DataFolder.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "scenes/CityLayout.h"
#include "support/EngineFixture.h"

namespace gw::app {
namespace {

// Builds small scenes out of pieces that differ only in shape, place, collider and parent, and
// looks the results up by name in the map's JSON.
class SceneMapTest : public test::EngineFixture {
  protected:
    // The size serves both the mesh and the collider, and isStatic matters only when there is a
    // collider. Each piece gets its own material, so a texture set on one does not show on the
    // others.
    Object& piece(std::string name, PrimitiveKind kind, Vec3 at, Vec3 size, bool collider, bool isStatic,
                  Object* parent = nullptr) {
        Object& o = parent ? scene->createObject(std::move(name), *parent) : create(std::move(name));
        o.transform().setPosition(at);
        if (collider) o.addComponent<BoxCollider>(size).setStatic(isStatic);
        auto material = std::make_shared<Material>("Standard");
        material->setName("Paint");
        material->setColor("_Color", {0.25f, 0.5f, 0.75f, 1});
        o.addComponent<Renderer>(Mesh::primitive(kind, size)).setSharedMaterial(material);
        return o;
    }
    // The result points into the given map, which must outlive it; null means no piece has that
    // name, and the first match wins.
    static const nlohmann::json* find(const nlohmann::json& map, std::string_view name) {
        for (const nlohmann::json& p : map["pieces"])
            if (p["name"] == std::string(name)) return &p;
        return nullptr;
    }
};

// The pieces are made first and the map is taken once at the end, after the hidden piece has been
// switched off.
TEST_F(SceneMapTest, HoldsSolidBoxesAndGroundPlanesWithTheirWorldBounds) {
    piece("Wall", PrimitiveKind::Cube, {10, 2, 0}, {4, 4, 1}, true, true)
        .getComponent<Renderer>()
        ->sharedMaterial()
        ->setTexture("_MainTex", ImageTexture::fromAsset("textures/brick.png"));
    // Stays in the map though it has no collider, but is marked as not solid. A plane has no
    // thickness: the size's y of 1 is ignored, and both its lowest and highest y are 0.02.
    piece("Road", PrimitiveKind::Plane, {0, 0.02f, 0}, {10, 1, 100}, false, false);
    // A box turned a quarter round on a moved parent: its footprint swaps its sides.
    Object& group = create("Group");
    group.transform().setPosition({0, 0, 50});
    // The position is in world space, not relative to the group: the z centre stays 50 rather than
    // becoming 100. After the turn the length of 6 lies along z, giving 47 to 53, and the depth of
    // 2 along x, giving -1 to 1.
    piece("Turned", PrimitiveKind::Cube, {0, 1, 50}, {6, 2, 2}, true, true, &group)
        .transform()
        .setRotation(Quat::euler(0, 90, 0));
    // Left out: a moving body, looks without a collider, a sphere, and anything inactive.
    piece("Crate", PrimitiveKind::Cube, {0, 0.5f, 0}, {1, 1, 1}, true, false);
    piece("Windows", PrimitiveKind::Cube, {0, 3, 0}, {4, 1, 0.1f}, false, false);
    // Has a static collider like the wall, so its shape alone keeps it out.
    piece("Crown", PrimitiveKind::Sphere, {0, 4, 0}, {3, 3, 3}, true, true);
    Object& hidden = piece("Hidden", PrimitiveKind::Cube, {0, 1, 0}, {1, 1, 1}, true, true);
    // Is itself left active; it drops out because its parent is switched off below.
    piece("Under hidden", PrimitiveKind::Cube, {0, 1, 0}, {1, 1, 1}, true, true, &hidden);
    hidden.setActive(false);

    const nlohmann::json map = sceneMapJson(*scene);
    EXPECT_EQ(map["scene"], "Test");
    std::vector<std::string> names;
    for (const nlohmann::json& p : map["pieces"])
        names.push_back(p["name"]);
    // The comparison covers the order too: pieces are listed in the order they were created.
    EXPECT_EQ(names, (std::vector<std::string>{"Wall", "Road", "Turned"}));

    const nlohmann::json& wall = *find(map, "Wall");
    EXPECT_EQ(wall["solid"], true);
    EXPECT_EQ(wall["material"], "Paint");
    EXPECT_EQ(wall["colour"], (nlohmann::json{0.25, 0.5, 0.75}));
    EXPECT_EQ(wall["texture"], "textures/brick.png");
    EXPECT_EQ(wall["min"], (nlohmann::json{8.0, 0.0, -0.5}));
    EXPECT_EQ(wall["max"], (nlohmann::json{12.0, 4.0, 0.5}));
    const nlohmann::json& road = *find(map, "Road");
    EXPECT_EQ(road["solid"], false);
    EXPECT_EQ(road["texture"], "") << "its colour alone";
    // The float 0.02f widened to a double is about 0.01999999955, so this exact match needs the
    // map to give a rounded number.
    EXPECT_EQ(road["min"], (nlohmann::json{-5.0, 0.02, -50.0}));
    EXPECT_EQ(road["max"], (nlohmann::json{5.0, 0.02, 50.0}));
    const nlohmann::json& turned = *find(map, "Turned");
    EXPECT_EQ(turned["min"], (nlohmann::json{-1.0, 0.0, 47.0}));
    EXPECT_EQ(turned["max"], (nlohmann::json{1.0, 2.0, 53.0}));
}

// The city as the game builds it, started straight at its scene (after the start scene, whose managers
// it needs): the ground spans the city and the bank's pieces stand on the bank's plot.
TEST(SceneMapCityTest, TheCitysMapComesFromItsScene) {
    test::LogCapture log;
    SoundManager::applicationIsQuitting = false;
    const std::string dir = test::freshTempDir("scene-map");
    std::ofstream(dir + "/map.exec") << "0 map\n";
    LaunchOptions o;
    o.headless = true;
    o.seed = 3;
    o.startScene = 2;
    o.dataDir = dir + "/data";
    o.execFile = dir + "/map.exec";
    GameApp app(o);
    std::vector<std::string> out;
    app.console().setOutput([&](std::string_view line) { out.emplace_back(line); });
    ASSERT_EQ(app.run(), 0) << log.dump();
    EXPECT_EQ(log.count(LogLevel::Error), 0) << "the start scene's managers came along\n" << log.dump();
    // The whole map has to arrive as one output line, which is then parsed as one JSON document.
    ASSERT_EQ(out.size(), 1u);
    const nlohmann::json map = nlohmann::json::parse(out[0]);
    EXPECT_EQ(map["scene"], "Gameplay");

    using namespace scenes::city;
    int roads = 0, bankPieces = 0;
    // Both start at 0, which works because the city reaches to either side of the origin.
    float westmost = 0, eastmost = 0;
    for (const nlohmann::json& p : map["pieces"]) {
        westmost = std::min(westmost, p["min"][0].get<float>());
        eastmost = std::max(eastmost, p["max"][0].get<float>());
        roads += p["material"] == "Road" && p["solid"] == false;
        // An empty texture means the piece has its colour alone, so only named textures are looked
        // up on disk.
        if (const std::string texture = p["texture"]; !texture.empty()) {
            EXPECT_TRUE(std::filesystem::exists(assetPath(texture))) << texture << " of " << p.dump();
        }
        // The plot is two-dimensional: its y is the world's z, hence index 2 beside min.y and
        // max.y. One unit of slack is allowed on each side.
        const bool onBankPlot = p["min"][0] >= kBank.min.x - 1 && p["max"][0] <= kBank.max.x + 1 &&
                                p["min"][2] >= kBank.min.y - 1 && p["max"][2] <= kBank.max.y + 1;
        bankPieces += onBankPlot && p["solid"] == true && p["max"][1] > kBankRoof;
    }
    EXPECT_FLOAT_EQ(westmost, -kCityHalf);
    EXPECT_FLOAT_EQ(eastmost, kCityHalf);
    EXPECT_EQ(roads, 10) << "five street lines each way";
    EXPECT_GT(bankPieces, 0) << "the bank's parapets rise above its roof";
}

} // namespace
} // namespace gw::app
