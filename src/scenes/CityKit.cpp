/*
 * Builds the city's static pieces as scene objects, each given a mesh and one of the materials the
 * kit creates once per surface in its constructor. Blocks are the base piece: platforms, walls and
 * floors are worked out as boxes and handed to addBlock, which adds the collider and renderer.
 * Ramps make their own wedge mesh and decor skips the collider. The kit keeps a pointer to the
 * scene, so the scene must outlive it, and the navigation area passed along decides whether agents
 * walk on a piece or go round it.
 */
#include "scenes/CityKit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace gw::scenes {
namespace {

// One row of the table that the CityKit constructor turns into a material.
struct SurfaceLook {
    Surface surface;
    const char* name;
    Color colour;                        ///< the surface's colour; with a texture, the tint over it
    const char* texture = "";            ///< under assets/textures, without ".png"; empty: the colour alone
    float tileWidth = 0, tileHeight = 0; ///< metres the texture covers across and up (0: square)
};

// One material per surface: the bank in sandstone and white marble, the house in cream with a red roof,
// the castle in grey stone; the textures repeat at their real size (a brick course is 7.5 cm wherever
// it is).
const SurfaceLook kLooks[] = {
    {Surface::Ground, "Ground", {1, 1, 1, 1}, "earth", 4},
    {Surface::Road, "Road", {1, 1, 1, 1}, "asphalt", 10},
    {Surface::Pavement, "Pavement", {1, 1, 1, 1}, "pavement", 3},
    {Surface::Paving, "Paving", {1, 1, 1, 1}, "paving", 4},
    {Surface::Grass, "Grass", {1, 1, 1, 1}, "grass", 4},
    {Surface::Concrete, "Concrete", {1, 1, 1, 1}, "concrete", 6},
    {Surface::Brick, "Brick", {1, 1, 1, 1}, "brick", 3},
    {Surface::Plaster, "Plaster", {1, 1, 1, 1}, "plaster", 4},
    {Surface::Glass, "Glass", {1, 1, 1, 1}, "glass", 3},
    {Surface::Windows, "Windows", {1, 1, 1, 1}, "windows", 2.4f, 1.2f},
    {Surface::BankStone, "BankStone", {1, 1, 1, 1}, "sandstone", 3},
    {Surface::BankTrim, "BankTrim", {1, 1, 1, 1}, "marble", 2},
    {Surface::Marble, "Marble", {1, 1, 1, 1}, "marble", 2},
    {Surface::Vault, "Vault", {0.4f, 0.42f, 0.46f, 1}},
    {Surface::Wood, "Wood", {1, 1, 1, 1}, "wood", 2},
    {Surface::Metal, "Metal", {0.3f, 0.32f, 0.35f, 1}},
    {Surface::HouseWall, "HouseWall", {1, 0.97f, 0.88f, 1}, "plaster", 4},
    {Surface::HouseRoof, "HouseRoof", {1, 1, 1, 1}, "roof_tiles", 2},
    {Surface::GardenWall, "GardenWall", {0.9f, 0.86f, 0.82f, 1}, "sandstone", 3},
    {Surface::CastleStone, "CastleStone", {1, 1, 1, 1}, "castle_stone", 4},
    {Surface::CastleDark, "CastleDark", {0.72f, 0.72f, 0.74f, 1}, "castle_stone", 4},
    {Surface::Foliage, "Foliage", {0.62f, 0.8f, 0.6f, 1}, "grass", 2},
    {Surface::EnemyUniform, "EnemyUniform", {0.62f, 0.12f, 0.1f, 1}},
    {Surface::CompanionUniform, "CompanionUniform", {0.15f, 0.3f, 0.7f, 1}},
    {Surface::CivilianClothes, "CivilianClothes", {0.85f, 0.7f, 0.3f, 1}},
    {Surface::Skin, "Skin", {0.86f, 0.68f, 0.55f, 1}},
    {Surface::CarRed, "CarRed", {0.75f, 0.1f, 0.1f, 1}},
    {Surface::CarBlue, "CarBlue", {0.12f, 0.25f, 0.7f, 1}},
    {Surface::CarYellow, "CarYellow", {0.9f, 0.75f, 0.1f, 1}},
    {Surface::Tyre, "Tyre", {0.08f, 0.08f, 0.08f, 1}},
    {Surface::MuzzleFlash, "MuzzleFlash", {1, 0.85f, 0.3f, 0.9f}},
};
// This checks the number of rows, not their contents. Each surface needs exactly one row, because
// a surface listed twice would hide that another is absent and has a null material.
static_assert(std::size(kLooks) == static_cast<std::size_t>(Surface::Count));

} // namespace

CityKit::CityKit(Scene& scene) : scene_(&scene) {
    for (const SurfaceLook& look : kLooks) {
        // A muzzle flash glows: drawn unlit and see-through over what lies behind.
        const bool glow = look.surface == Surface::MuzzleFlash;
        // The two shaders name their colour property differently, so the shader choice here and
        // the property name set below must change together.
        auto m = std::make_shared<Material>(glow ? "Particle" : "Standard");
        m->setName(look.name);
        m->setColor(glow ? "_TintColor" : "_Color", look.colour);
        if (*look.texture) {
            m->setTexture("_MainTex",
                          ImageTexture::fromAsset(std::string("textures/") + look.texture + ".png"));
            m->setFloat("_TileWidth", look.tileWidth);
            // A height of 0 falls back to the width: brick repeats every 3 m both ways, while
            // windows repeat every 2.4 m across and 1.2 m up.
            m->setFloat("_TileHeight", look.tileHeight > 0 ? look.tileHeight : look.tileWidth);
        }
        // The slot comes from the row's own surface, so the rows need not follow the order of the
        // enum.
        materials_[static_cast<int>(look.surface)] = std::move(m);
    }
}

// Without a parent the object is created at the top of the scene.
Object& CityKit::group(std::string name, Object* parent, Vec3 position) {
    Object& o =
        parent ? scene_->createObject(std::move(name), *parent) : scene_->createObject(std::move(name));
    o.transform().setPosition(position);
    return o;
}

// The box is in world coordinates even when the parent stands elsewhere, which addPlatform relies
// on when it puts the slab under the body. Collider and mesh take the same size, so what is seen
// and what is hit agree. The box's min must lie below its max on each axis, as the size is their
// plain difference.
Object& CityKit::addBlock(Object& parent, std::string name, const Box& box, Surface surface, NavArea area) {
    Object& o = scene_->createObject(std::move(name), parent);
    o.transform().setPosition(box.centre());
    const Vec3 size = box.size();
    auto& collider = o.addComponent<BoxCollider>(size);
    collider.setStatic(true);
    collider.setNavArea(area);
    auto& renderer = o.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Cube, size));
    renderer.setSharedMaterial(material(surface));
    renderer.setStatic(true);
    return o;
}

Object& CityKit::addPlatform(Object& parent, std::string name, const Box& box, Surface surface) {
    // The slab is cut out of the top of the box, so the walking height stays at box.max.y. A box
    // from 0 to 8 m becomes a body from 0 to 7.8 and a slab from 7.8 to 8. The box must be taller
    // than kSlabThickness, or the body has no height left.
    const float slabBottom = box.max.y - kSlabThickness;
    Object& body = addBlock(parent, std::move(name), {box.min, {box.max.x, slabBottom, box.max.z}}, surface,
                            NavArea::Obstacle);
    addBlock(body, "Top", {{box.min.x, slabBottom, box.min.z}, box.max}, surface, NavArea::Walkable);
    return body;
}

Object& CityKit::addRamp(Object& parent, std::string name, Vec3 low, Vec3 high, float width,
                         Surface surface) {
    Vec3 run{high.x - low.x, 0, high.z - low.z};
    const float length = run.length();
    const float rise = high.y - low.y;
    // The name is copied here, not moved, because the messages below still use it.
    Object& o = scene_->createObject(name, parent);
    o.transform().setPosition(low);
    // Without a run there is no direction to divide out below, and without a rise the wedge is
    // flat. The caller still gets a valid object, but one without collider or renderer.
    if (length <= 0 || rise <= 0) {
        Log::error("city: ramp '" + name + "' needs a run and a rise");
        return o;
    }
    // Radians to degrees. A rise of 4.8 m over a run of 8 m gives about 31 degrees and passes;
    // over 6 m it gives about 38.7 and is reported, though the ramp is still built.
    const float slope = std::atan2(rise, length) * 57.2957795f;
    if (slope > kMaxRampSlope)
        Log::warning("city: ramp '" + name + "' is steeper than agents are meant to climb");
    run = run / length;
    // The run turned a quarter circle in plan and scaled to half the width, so the two long edges
    // lie evenly on both sides of the centre line.
    const Vec3 side = Vec3{run.z, 0, -run.x} * (width * 0.5f);
    const Vec3 end = high - low; // local frame: the object sits at `low`
    const Vec3 endFoot{end.x, 0, end.z};
    // Corners: a/b the low edge, c/d the foot of the high end, e/f the top of the high end.
    const Vec3 a = side * -1.0f, b = side, c = endFoot + side, d = endFoot - side, e = end + side,
               f = end - side;
    // Each face with its own corners, wound so that cross(b - a, c - a) points out of the wedge.
    std::vector<Vec3> v = {a, f, e, a, e, b,  // slope
                           d, e, f, d, c, e,  // high end
                           a, d, f, b, e, c,  // sides
                           a, b, c, a, c, d}; // bottom
    // No corner is shared between triangles, so the indices simply count up.
    std::vector<std::uint32_t> indices(v.size());
    for (std::uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    // Fix the winding from the geometry itself, so either run direction comes out right.
    const Vec3 inside = (a + b + c + d + e + f) * (1.0f / 6.0f);
    // The wedge is convex, so the average of its corners lies inside and an outward normal points
    // away from it. Swapping two corners of a triangle reverses its normal. This must run before
    // the collider and the mesh take the vertices.
    for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
        const Vec3 n = cross(v[t + 1] - v[t], v[t + 2] - v[t]);
        const Vec3 mid = (v[t] + v[t + 1] + v[t + 2]) * (1.0f / 3.0f);
        if (dot(n, mid - inside) < 0) std::swap(v[t + 1], v[t + 2]);
    }
    // The collider is built first because the mesh below moves the vertices and indices away.
    auto& collider = o.addComponent<MeshCollider>(v, indices);
    collider.setStatic(true);
    collider.setNavArea(NavArea::Walkable);
    auto& renderer = o.addComponent<Renderer>(Mesh::triangles(std::move(v), std::move(indices)));
    renderer.setSharedMaterial(material(surface));
    renderer.setStatic(true);
    return o;
}

void CityKit::addWall(Object& parent, const std::string& name, Vec2 from, Vec2 to, float thickness,
                      float bottom, float top, Surface surface, std::initializer_list<Opening> openings) {
    // The longer extent picks the axis, x on a tie. The wall is then straight along it at the
    // other coordinate of `from`, so a slanting `to` adds no angle.
    const bool alongX = std::fabs(to.x - from.x) >= std::fabs(to.y - from.y);
    const float start = alongX ? std::min(from.x, to.x) : std::min(from.y, to.y);
    const float length = alongX ? std::fabs(to.x - from.x) : std::fabs(to.y - from.y);
    const float across = alongX ? from.y : from.x;
    const float half = thickness * 0.5f;
    // Distances along the wall are measured from `from`; pieces are placed from the low end.
    const bool reversed = alongX ? to.x < from.x : to.y < from.y;
    auto piece = [&](const std::string& pieceName, float s0, float s1, float y0, float y1) {
        // Pieces of a centimetre or less are dropped, which covers an opening at the very end of
        // the wall, openings that touch and an opening as high as the wall, which needs no lintel.
        if (s1 - s0 <= 0.01f || y1 - y0 <= 0.01f) return;
        // Box corners must run from low to high, so a reversed wall mirrors its distances. From x
        // = 10 to x = 0, an opening at 2 to 3 m lands between x = 7 and x = 8.
        const float a = reversed ? start + length - s1 : start + s0;
        const float b = reversed ? start + length - s0 : start + s1;
        const Box box = alongX ? Box{{a, y0, across - half}, {b, y1, across + half}}
                               : Box{{across - half, y0, a}, {across + half, y1, b}};
        addBlock(parent, pieceName, box, surface, NavArea::Obstacle);
    };
    // Copied because the elements of an initializer_list are const; sorting lets callers list
    // openings in any order.
    std::vector<Opening> gaps(openings);
    std::sort(gaps.begin(), gaps.end(), [](const Opening& l, const Opening& r) { return l.start < r.start; });
    float solidFrom = 0;
    int index = 0;
    // A 10 m wall from 0 to 4 m high with an opening at 4 to 6 m, 2.5 m high, gives solid 0 to 4,
    // a lintel over 4 to 6 from 2.5 to 4 m up, and solid 6 to 10. Openings must not lie inside one
    // another, since the solid wall resumes at the end of the last one handled.
    for (const Opening& gap : gaps) {
        piece(name + " " + std::to_string(index++), solidFrom, gap.start, bottom, top);
        piece(name + " Lintel " + std::to_string(index), gap.start, gap.end, bottom + gap.height, top);
        solidFrom = gap.end;
    }
    piece(name + " " + std::to_string(index), solidFrom, length, bottom, top);
}

void CityKit::addFloor(Object& parent, const std::string& name, const Rect& area, float top, Surface surface,
                       std::initializer_list<Rect> holes) {
    // Cut the area into a grid along every hole edge, drop the cells inside holes and join the rest
    // into strips along x.
    std::vector<float> xs{area.min.x, area.max.x}, zs{area.min.y, area.max.y};
    // Clamping keeps a hole that reaches past the floor from widening the grid.
    for (const Rect& h : holes) {
        xs.insert(xs.end(),
                  {std::clamp(h.min.x, area.min.x, area.max.x), std::clamp(h.max.x, area.min.x, area.max.x)});
        zs.insert(zs.end(),
                  {std::clamp(h.min.y, area.min.y, area.max.y), std::clamp(h.max.y, area.min.y, area.max.y)});
    }
    for (auto* axis : {&xs, &zs}) {
        std::sort(axis->begin(), axis->end());
        // Edges that coincide, such as a hole flush with the floor's border, would otherwise give
        // cells of no width.
        axis->erase(std::unique(axis->begin(), axis->end()), axis->end());
    }
    // Testing a cell's centre is enough: hole edges are grid lines, so a cell lies wholly inside a
    // hole or wholly outside it.
    auto inHole = [&](float x, float z) {
        for (const Rect& h : holes)
            if (x > h.min.x && x < h.max.x && z > h.min.y && z < h.max.y) return true;
        return false;
    };
    int index = 0;
    for (std::size_t j = 0; j + 1 < zs.size(); ++j) {
        const float z = (zs[j] + zs[j + 1]) * 0.5f;
        std::size_t i = 0;
        while (i + 1 < xs.size()) {
            if (inHole((xs[i] + xs[i + 1]) * 0.5f, z)) {
                ++i;
                continue;
            }
            // The strip grows until the next cell is a hole or the row ends. A 10 m square floor
            // with a hole from 4 to 6 m both ways gets four slabs: one full strip, two pieces
            // beside the hole and another full strip.
            std::size_t k = i + 1;
            while (k + 1 < xs.size() && !inHole((xs[k] + xs[k + 1]) * 0.5f, z))
                ++k;
            addBlock(parent, name + " " + std::to_string(index++),
                     {{xs[i], top - kSlabThickness, zs[j]}, {xs[k], top, zs[j + 1]}}, surface,
                     NavArea::Walkable);
            // Continues at the cell that ended the strip, which is a hole or the end of the row.
            i = k;
        }
    }
}

// Takes a centre and a size where the solid pieces take a box, and adds nothing for physics or
// navigation.
Object& CityKit::addDecor(Object& parent, std::string name, Vec3 centre, Vec3 size, Surface surface,
                          PrimitiveKind kind) {
    Object& o = scene_->createObject(std::move(name), parent);
    o.transform().setPosition(centre);
    auto& renderer = o.addComponent<Renderer>(Mesh::primitive(kind, size));
    renderer.setSharedMaterial(material(surface));
    renderer.setStatic(true);
    return o;
}

} // namespace gw::scenes
