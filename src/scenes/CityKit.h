#pragma once
// The city's building blocks, written once and used by every district: static boxes, walkable
// platforms, ramps, walls with openings and floors with stairwells. Every piece is a scene object on
// layer 0 with a static collider (its navigation area says how agents treat it) and a static renderer
// whose material gives the piece its colour, so the window build shows what is what (and merges the
// pieces into few draws).
//
// Navigation rules the pieces follow: solid things are obstacles; anything walked on higher than the
// ground is a thin walkable slab lying on an obstacle (platforms, roofs, wall walkways) or a floor,
// joined to the level below by walkable ramps no steeper than 35 degrees.
#include <array>
#include <initializer_list>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/math/Vector.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace gw::scenes {

enum class Surface {
    Ground,
    Road,
    Pavement,
    Paving,
    Grass,
    Concrete,
    Brick,
    Plaster,
    Glass,
    Windows,
    BankStone,
    BankTrim,
    Marble,
    Vault,
    Wood,
    Metal,
    HouseWall,
    HouseRoof,
    GardenWall,
    CastleStone,
    CastleDark,
    Foliage,
    EnemyUniform,
    CompanionUniform,
    CivilianClothes,
    Skin,
    CarRed,
    CarBlue,
    CarYellow,
    Tyre,
    MuzzleFlash,
    Count
};

// An axis-aligned box between two corners (world space).
struct Box {
    Vec3 min, max;
    Vec3 centre() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

// A rectangle in plan: x, and z carried in the y component.
struct Rect {
    Vec2 min, max;
    Box at(float bottom, float top) const { return {{min.x, bottom, min.y}, {max.x, top, max.y}}; }
    // Places in the rectangle by their offsets from its min corner: what stands in a building is placed
    // this way, so it moves with the building.
    Vec2 point(float dx, float dz) const { return {min.x + dx, min.y + dz}; }
    Vec3 point(float dx, float y, float dz) const { return {min.x + dx, y, min.y + dz}; }
    Rect part(Vec2 from, Vec2 to) const { return {point(from.x, from.y), point(to.x, to.y)}; }
    Box part(Vec3 from, Vec3 to) const { return {point(from.x, from.y, from.z), point(to.x, to.y, to.z)}; }
};

// A gap in a wall: from `start` to `end` metres along the wall, `height` high from the wall's bottom.
struct Opening {
    float start, end, height;
};

class CityKit {
  public:
    static constexpr float kSlabThickness = 0.2f;
    static constexpr float kMaxRampSlope = 35; // degrees; the agents walk up to 45

    explicit CityKit(Scene& scene);
    Scene& scene() const { return *scene_; }
    const MaterialPtr& material(Surface surface) const { return materials_[static_cast<int>(surface)]; }

    // An empty object that holds pieces (its children keep their world placement).
    Object& group(std::string name, Object* parent = nullptr, Vec3 position = Vec3::zero());

    // A static box with collider and renderer.
    Object& addBlock(Object& parent, std::string name, const Box& box, Surface surface, NavArea area);
    // A solid block walked on at its top: an obstacle body under a walkable slab (returns the body; the
    // slab is its child "Top").
    Object& addPlatform(Object& parent, std::string name, const Box& box, Surface surface);
    // A solid walkable wedge: `low` and `high` are the centres of its lower and upper edges; it runs
    // horizontally from one to the other and rises from low.y to high.y.
    Object& addRamp(Object& parent, std::string name, Vec3 low, Vec3 high, float width, Surface surface);
    // An obstacle wall along x or z from `from` to `to` (plan points on the wall's centre line), with
    // openings (doors, gates) that leave a lintel above them.
    void addWall(Object& parent, const std::string& name, Vec2 from, Vec2 to, float thickness, float bottom,
                 float top, Surface surface, std::initializer_list<Opening> openings = {});
    // A walkable floor slab over `area` whose top is at `top`, left open over `holes` (stairwells).
    void addFloor(Object& parent, const std::string& name, const Rect& area, float top, Surface surface,
                  std::initializer_list<Rect> holes = {});
    // Looks only: a renderer without a collider.
    Object& addDecor(Object& parent, std::string name, Vec3 centre, Vec3 size, Surface surface,
                     PrimitiveKind kind = PrimitiveKind::Cube);

  private:
    Scene* scene_;
    std::array<MaterialPtr, static_cast<int>(Surface::Count)> materials_;
};

} // namespace gw::scenes
