/*
 * Builds the city as boxes, ramps, floors and decorations through CityKit, and separately lays the
 * same plan out as coloured rectangles for a minimap. buildCityGeometry makes one "City" group and
 * passes it to a helper for the streets and for each landmark, filling the remaining blocks with
 * ordinary buildings; only the bank's helper writes the scenery handles that are returned.
 * buildCityMap reads nothing from the built scene. The two agree because both use the CityLayout
 * rectangles and the street and block tables here, so a place written as plain numbers has to be
 * changed in both.
 */
#include "scenes/CityGeometry.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/kits/minimap/MinimapGround.h"
#include "scenes/CityLayout.h"

namespace gw::scenes {
namespace {

using namespace city;

// Centre lines of the streets. The same five values serve for both directions, as x for streets
// running along z and as z for streets running along x, so the network is a square grid.
constexpr float kStreets[] = {-kRing, -kStreetStep, 0, kStreetStep, kRing};
// Block centres, used for both x and z, which gives sixteen blocks. specialBlock compares against
// these exact values, so a number changed here must be changed there too.
constexpr float kBlockCentres[] = {-90, -30, 30, 90};

// The blocks that hold a landmark instead of four ordinary buildings.
bool specialBlock(float x, float z) {
    // Exact float comparison works because callers pass whole numbers taken straight from
    // kBlockCentres. Seven of the sixteen blocks match, leaving nine ordinary ones. A landmark
    // placed on a block that is not listed would share its ground with four ordinary buildings, in
    // the scene and on the minimap alike.
    return (x == -90 && z == 90) || (x == -30 && z == 90) || (x == -30 && z == 30) || (x == 30 && z == 30) ||
           (x == 30 && z == -30) || (x == 90 && z == -30) || (x == -30 && z == -90);
}

// Puts an object on the cover layer and hands the same reference back, so a call can be wrapped
// round addBlock and its result still used as a parent, as parkedCar does for the cabin.
Object& cover(Object& o) {
    o.setLayer(kCoverLayer);
    return o;
}

// A parapet or railing: a low obstacle on top of something walkable.
void parapet(CityKit& kit, Object& parent, const std::string& name, const Rect& r, float walk, float height,
             Surface s) {
    // `walk` is the height of the surface the parapet stands on and `height` is measured from
    // there: walk 20 and height 1 give a block from 20 to 21. Marking it as an obstacle keeps
    // navigation off that strip.
    kit.addBlock(parent, name, r.at(walk, walk + height), s, NavArea::Obstacle);
}

// A tree: a trunk agents walk round and a crown that is only looks.
void tree(CityKit& kit, Object& parent, Vec2 at) {
    // Only this half-unit-wide trunk is an obstacle, so agents can pass close to it under the much
    // wider crown.
    Object& trunk =
        kit.addBlock(parent, "Tree", {{at.x - 0.25f, 0, at.y - 0.25f}, {at.x + 0.25f, 3, at.y + 0.25f}},
                     Surface::Wood, NavArea::Obstacle);
    // The crown is 3.2 across and centred at 4.2, so it reaches down to 2.6 and swallows the top
    // of the trunk, which ends at 3. Raising it by more than 0.4 would leave it floating.
    kit.addDecor(trunk, "Crown", {at.x, 4.2f, at.y}, {3.2f, 3.2f, 3.2f}, Surface::Foliage,
                 PrimitiveKind::Sphere);
}

// A bench is 2 long and 0.6 deep, centred on `at`. `alongX` swaps the two half sizes instead of
// rotating the object, so the block stays aligned with the axes.
void bench(CityKit& kit, Object& parent, Vec2 at, bool alongX) {
    const Vec2 half = alongX ? Vec2{1, 0.3f} : Vec2{0.3f, 1};
    cover(kit.addBlock(parent, "Bench",
                       {{at.x - half.x, 0, at.y - half.y}, {at.x + half.x, 0.9f, at.y + half.y}},
                       Surface::Wood, NavArea::Obstacle));
}

// A car is 4.4 by 1.9 and turned by swapping its half sizes, as in bench. Only the body is an
// obstacle and on the cover layer by its own call; the cabin is decoration.
void parkedCar(CityKit& kit, Object& parent, Vec2 at, bool alongX, Surface paint) {
    const Vec2 half = alongX ? Vec2{2.2f, 0.95f} : Vec2{0.95f, 2.2f};
    Object& car = cover(kit.addBlock(
        parent, "Parked Car", {{at.x - half.x, 0, at.y - half.y}, {at.x + half.x, 1.1f, at.y + half.y}},
        paint, NavArea::Obstacle));
    // Sizes are full extents, so 1.2 times a half size is 60 percent of the body: 2.64 of 4.4
    // lengthways. With centre 1.4 and height 0.6 the cabin starts at 1.1, exactly on the body's
    // top.
    kit.addDecor(car, "Cabin", {at.x, 1.4f, at.y}, {half.x * 1.2f, 0.6f, half.y * 1.2f}, Surface::Glass);
}

// Lays the ground, the street grid with its lamps, and the wall with its trees. Flat surfaces are
// stacked by tiny height steps so that they do not flicker against each other: ground at 0,
// pavement at 0.01, roads at 0.02, and the landmarks' paving and lawns at 0.03.
void groundAndStreets(CityKit& kit, Object& city) {
    // The slab's top is at height 0, the level that buildings, props and the feet of ramps
    // elsewhere start from. It is the walkable surface; the streets on it are decoration only.
    kit.addBlock(city, "Ground", {{-kCityHalf, -1, -kCityHalf}, {kCityHalf, 0, kCityHalf}}, Surface::Ground,
                 NavArea::Walkable);
    Object& streets = kit.group("Streets", &city);
    // Runs from the outer pavement edge on one side of the city to the outer edge on the other, so
    // the strips of the outermost streets meet at the corners.
    const float length = 2 * (kRing + kRoadHalf + kPavement);
    for (float line : kStreets) {
        const float side = 2 * (kRoadHalf + kPavement);
        kit.addDecor(streets, "Pavement", {line, 0.01f, 0}, {side, 1, length}, Surface::Pavement,
                     PrimitiveKind::Plane);
        kit.addDecor(streets, "Pavement", {0, 0.01f, line}, {length, 1, side}, Surface::Pavement,
                     PrimitiveKind::Plane);
        // A road is shorter than its pavement strip by one pavement width at each end, which
        // leaves a border of pavement round the outside. Being 0.01 higher, it also covers the
        // pavement of the streets it crosses.
        kit.addDecor(streets, "Road", {line, 0.02f, 0}, {2 * kRoadHalf, 1, length - 2 * kPavement},
                     Surface::Road, PrimitiveKind::Plane);
        kit.addDecor(streets, "Road", {0, 0.02f, line}, {length - 2 * kPavement, 1, 2 * kRoadHalf},
                     Surface::Road, PrimitiveKind::Plane);
    }
    // Street lamps on the pavements, away from the crossings.
    Object& lamps = kit.group("Street Lamps", &city);
    // Places lamps 0.6 inside the pavement's outer edge. Streets along z get theirs on the +x
    // side, streets along x on the -z side.
    const float offset = kRoadHalf + kPavement - 0.6f;
    for (float line : kStreets)
        for (float along = -105; along <= 105; along += 30) {
            // The candidates are -105, -75, -45 and so on to 105, symmetric about zero. fabs makes
            // the remainder the same on both sides, since fmod keeps the sign of its first
            // argument and a negative remainder would always pass as less than 1.
            if (std::fmod(std::fabs(along), kStreetStep) < 1) continue;
            for (Vec2 at : {Vec2{line + offset, along}, Vec2{along, line - offset}}) {
                Object& lamp = cover(kit.addBlock(
                    lamps, "Lamp", {{at.x - 0.15f, 0, at.y - 0.15f}, {at.x + 0.15f, 4.5f, at.y + 0.15f}},
                    Surface::Metal, NavArea::Obstacle));
                kit.addDecor(lamp, "Light", {at.x, 4.7f, at.y}, {0.5f, 0.4f, 0.5f}, Surface::BankTrim);
            }
        }
    // The city wall all round.
    Object& wall = kit.group("City Wall", &city);
    const float h = kCityHalf;
    // The south and north walls take the full width, and the west and east ones start 2 further
    // in, which is the wall's thickness, so no two blocks overlap in a corner.
    kit.addBlock(wall, "City Wall South", {{-h, 0, -h}, {h, 6, -h + 2}}, Surface::Brick, NavArea::Obstacle);
    kit.addBlock(wall, "City Wall North", {{-h, 0, h - 2}, {h, 6, h}}, Surface::Brick, NavArea::Obstacle);
    kit.addBlock(wall, "City Wall West", {{-h, 0, -h + 2}, {-h + 2, 6, h - 2}}, Surface::Brick,
                 NavArea::Obstacle);
    kit.addBlock(wall, "City Wall East", {{h - 2, 0, -h + 2}, {h, 6, h - 2}}, Surface::Brick,
                 NavArea::Obstacle);
    // Ten trees along each side, from -135 to 135 in steps of 30, forty in all. The 141 is a fixed
    // number and does not follow kCityHalf.
    for (float along = -135; along <= 135; along += 30)
        for (Vec2 at : {Vec2{along, -141}, Vec2{along, 141}, Vec2{-141, along}, Vec2{141, along}})
            tree(kit, wall, at);
}

// An ordinary block: four buildings round a cross of alleys, heights and colours by `style`.
void ordinaryBlock(CityKit& kit, Object& city, Vec2 centre, int style) {
    // One row for each `style % 4` and one column for each quarter of the block. Both this table
    // and kPaint wrap at four, so any non-negative style is valid; a negative one would index
    // outside them.
    static constexpr float kHeights[][4] = {
        {12, 18, 9, 15}, {21, 9, 12, 6}, {8, 14, 24, 11}, {15, 6, 10, 18}};
    static constexpr Surface kPaint[] = {Surface::Brick, Surface::Plaster, Surface::Concrete, Surface::Glass};
    Object& block = kit.group("Block " + std::to_string(style), &city);
    // Buildings start 3 from the block's centre lines, which makes the alleys between them 6 wide.
    // buildCityMap repeats this 3 as a plain number.
    const float inner = 3, outer = kBlockHalf;
    int q = 0;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            const float x0 = centre.x + sx * inner, x1 = centre.x + sx * outer;
            const float z0 = centre.y + sz * inner, z1 = centre.y + sz * outer;
            // For a negative sign the outer edge is the smaller coordinate, so the corners are
            // sorted to keep min below max: around centre -30 with sx -1, x0 is -33 and x1 lies
            // further down.
            const Rect r{{std::fmin(x0, x1), std::fmin(z0, z1)}, {std::fmax(x0, x1), std::fmax(z0, z1)}};
            // Example: style 5 with q 2 takes row 1, column 2, so height 12, and paint (5 + 2) % 4
            // = 3, glass. Window bands then start at 2 and repeat every 3 while more than 1 unit
            // of wall remains above, here at 2, 5 and 8; the one at 11 is dropped because 11 + 1
            // is not below 12.
            const float height = kHeights[style % 4][q];
            Object& house =
                kit.addBlock(block, "Building", r.at(0, height), kPaint[(style + q) % 4], NavArea::Obstacle);
            // A band of windows on the street side of each floor.
            for (float y = 2; y + 1 < height; y += 3)
                kit.addDecor(house, "Windows",
                             {(r.min.x + r.max.x) * 0.5f, y, sz > 0 ? r.max.y + 0.05f : r.min.y - 0.05f},
                             {r.max.x - r.min.x - 2, 1.2f, 0.1f}, Surface::Windows);
            // Counts the quarters in loop order: (-x, -z), (-x, +z), (+x, -z), (+x, +z). Swapping
            // the two sign loops would hand heights and colours to different corners.
            ++q;
        }
}

// Furnishes the square and builds the climbable tower beside it. The paving follows kSquare, but
// the fountain, statue and benches stand at fixed world positions, so moving the rectangle would
// leave them behind. The tower is placed entirely relative to kTower.
void squareAndTower(CityKit& kit, Object& city) {
    Object& square = kit.group("Square", &city);
    const Rect& s = kSquare;
    kit.addDecor(square, "Paving", {(s.min.x + s.max.x) * 0.5f, 0.03f, (s.min.y + s.max.y) * 0.5f},
                 {s.max.x - s.min.x, 1, s.max.y - s.min.y}, Surface::Paving, PrimitiveKind::Plane);
    Object& fountain =
        kit.addBlock(square, "Fountain", {{-26, 0, 27}, {-20, 0.8f, 33}}, Surface::Marble, NavArea::Obstacle);
    // Changes the look from a box to a cylinder. Its size repeats the block's 6 by 0.8 by 6
    // extents and should change together with them.
    fountain.getComponent<Renderer>()->setMesh(Mesh::primitive(PrimitiveKind::Cylinder, {6, 0.8f, 6}));
    // Centre 1.6 and height 1.6 make the spout run from 0.8, the basin's top, up to 2.4.
    kit.addDecor(fountain, "Spout", {-23, 1.6f, 30}, {0.6f, 1.6f, 0.6f}, Surface::Marble,
                 PrimitiveKind::Cylinder);
    kit.addBlock(square, "Statue", {{-23.75f, 0, 17.25f}, {-22.25f, 4, 18.75f}}, Surface::Metal,
                 NavArea::Obstacle);
    for (Vec2 at : {Vec2{-31, 14}, Vec2{-15, 14}, Vec2{-31, 46}, Vec2{-15, 46}})
        bench(kit, square, at, true);

    // The tall building on the square's west side; a ramp and a landing lead to its roof.
    Object& tower = kit.group("Tall Building", &city);
    const Rect& t = kTower;
    const float roof = kTowerRoof;
    kit.addPlatform(tower, "Tower Body", t.at(0, roof), Surface::Concrete);
    // point() and part() take offsets from the rectangle's minimum corner. The ramp is 3 wide
    // about x 13.5, so it fills 12 to 15, the landing's width, and reaches roof height at z 22.8,
    // where the landing begins. These numbers must stay equal or the way up is broken.
    kit.addRamp(tower, "Tower Ramp", t.point(13.5f, 0, 2), t.point(13.5f, roof, 22.8f), 3, Surface::Concrete);
    kit.addPlatform(tower, "Tower Landing", t.part({12, 0, 22.8f}, {15, roof, 26}), Surface::Concrete);
    // The west parapet takes the full length and the others start half a unit in, so corners are
    // not built twice.
    parapet(kit, tower, "Parapet", {{t.min.x, t.min.y}, {t.min.x + 0.5f, t.max.y}}, roof, 1,
            Surface::Concrete);
    parapet(kit, tower, "Parapet", {{t.min.x + 0.5f, t.min.y}, {t.max.x, t.min.y + 0.5f}}, roof, 1,
            Surface::Concrete);
    parapet(kit, tower, "Parapet", {{t.min.x + 0.5f, t.max.y - 0.5f}, {t.max.x, t.max.y}}, roof, 1,
            Surface::Concrete);
    // The east parapet comes in two pieces with a gap from z 22.8 to 26, the same span as the
    // landing. Closing it would cut the roof off from the ramp.
    parapet(kit, tower, "Parapet", {{t.max.x - 0.5f, t.min.y + 0.5f}, {t.max.x, t.min.y + 22.8f}}, roof, 1,
            Surface::Concrete);
    parapet(kit, tower, "Parapet", {{t.max.x - 0.5f, t.min.y + 26}, {t.max.x, t.max.y - 0.5f}}, roof, 1,
            Surface::Concrete);
    // Rails for the landing's north and east edges, meeting at z 25.5. The south edge stays open
    // for the ramp and the west edge for the step onto the roof.
    parapet(kit, tower, "Parapet", t.part({12, 25.5f}, {15, 26}), roof, 1, Surface::Concrete);
    parapet(kit, tower, "Parapet", t.part({14.5f, 22.8f}, {15, 25.5f}), roof, 1, Surface::Concrete);
    for (float y = 2; y < roof - 1; y += 3)
        kit.addDecor(tower, "Windows", t.point(-0.05f, y, 16), {0.1f, 1.2f, 28}, Surface::Windows);
}

// Builds the bank's shell, stairs, portico and the furniture of its two halls, all relative to
// kBank. It records three groups in `out`: the whole building and one for each hall, the halls
// being children of the building. Walls, floors and stairs hang directly under the building, so
// the hall groups hold only what stands in them.
void bank(CityKit& kit, Object& city, CityScenery& out) {
    Object& bank = kit.group("bankBuilding", &city);
    out.bankBuilding = bank;
    const Rect& b = kBank;
    // A floor's given height is its walking surface, with the slab below it. Stopping the walls
    // one slab thickness short lets the roof rest on them without overlapping.
    const float wallTop = kBankRoof - CityKit::kSlabThickness;
    const Surface stone = Surface::BankStone;
    // The shell: the west wall has the entrance, facing the square.
    kit.addWall(bank, "Bank Wall West", {b.min.x + 0.5f, b.min.y}, {b.min.x + 0.5f, b.max.y}, 1, 0, wallTop,
                stone, {{10, 14, 3.2f}});
    kit.addWall(bank, "Bank Wall East", {b.max.x - 0.5f, b.min.y}, {b.max.x - 0.5f, b.max.y}, 1, 0, wallTop,
                stone);
    // The south and north walls fit between the west and east ones, which are 1 thick, hence the
    // inset of 1 at both ends.
    kit.addWall(bank, "Bank Wall South", {b.min.x + 1, b.min.y + 0.5f}, {b.max.x - 1, b.min.y + 0.5f}, 1, 0,
                wallTop, stone);
    kit.addWall(bank, "Bank Wall North", {b.min.x + 1, b.max.y - 0.5f}, {b.max.x - 1, b.max.y - 0.5f}, 1, 0,
                wallTop, stone);
    // The area between the inner wall faces. The first floor fills just this, while the roof slab
    // spans the whole of kBank and covers the wall tops.
    const Rect inside{{b.min.x + 1, b.min.y + 1}, {b.max.x - 1, b.max.y - 1}};
    // Stairs: lower hall to upper hall along the north wall, upper hall to the roof along the south.
    kit.addFloor(bank, "Bank First Floor", inside, kBankFirstFloor, Surface::Marble,
                 {b.part({1, 19.5f}, {12.3f, 23})});
    // This ramp is 3 wide about z 21.5, so it covers 20 to 23 and lies within the opening cut in
    // the first floor, z 19.5 to 23. It ends at x 12.3, the opening's edge, so a walker steps
    // straight onto the floor. The opening begins 3 before the ramp's foot, which leaves headroom.
    kit.addRamp(bank, "Bank Stairs Up", b.point(4, 0, 21.5f), b.point(12.3f, kBankFirstFloor, 21.5f), 3,
                Surface::Marble);
    // The opening matches the second ramp, which climbs towards -x and ends at 20.2, the opening's
    // west edge. The rail added later follows only the long side at z 4.5, so the stair's top end
    // stays open.
    kit.addFloor(bank, "Bank Roof", b, kBankRoof, Surface::BankTrim, {b.part({20.2f, 1}, {31, 4.5f})});
    kit.addRamp(bank, "Bank Stairs Roof", b.point(28, kBankFirstFloor, 2.5f), b.point(20.2f, kBankRoof, 2.5f),
                3, Surface::Marble);
    parapet(kit, bank, "Bank Parapet", {b.min, {b.min.x + 0.5f, b.max.y}}, kBankRoof, 1, Surface::BankTrim);
    parapet(kit, bank, "Bank Parapet", {{b.max.x - 0.5f, b.min.y}, b.max}, kBankRoof, 1, Surface::BankTrim);
    parapet(kit, bank, "Bank Parapet", {{b.min.x + 0.5f, b.min.y}, {b.max.x - 0.5f, b.min.y + 0.5f}},
            kBankRoof, 1, Surface::BankTrim);
    parapet(kit, bank, "Bank Parapet", {{b.min.x + 0.5f, b.max.y - 0.5f}, {b.max.x - 0.5f, b.max.y}},
            kBankRoof, 1, Surface::BankTrim);
    // Around the roof stairwell, so nobody walks off into it.
    parapet(kit, bank, "Stairwell Rail", b.part({20.2f, 4.5f}, {31, 4.8f}), kBankRoof, 1, Surface::BankTrim);
    // The portico: columns either side of the entrance, a gold band over it, windows on two floors.
    for (float z : {6.5f, 8.5f, 15.5f, 17.5f})
        kit.addBlock(bank, "Column", b.part({-1.4f, 0, z - 0.4f}, {-0.6f, 8.5f, z + 0.4f}), Surface::BankTrim,
                     NavArea::Obstacle)
            .getComponent<Renderer>()
            ->setMesh(Mesh::primitive(PrimitiveKind::Cylinder, {0.8f, 8.5f, 0.8f}));
    // Centred at 8.8 and 0.6 high, the band starts at 8.5, the height of the columns. Its 13
    // length covers z 5.5 to 18.5, just past the outermost columns.
    kit.addDecor(bank, "Portico", b.point(-1, 8.8f, 12), {1.4f, 0.6f, 13}, Surface::BankTrim);
    // Four wide about z 12, the sign matches the doorway from 10 to 14, and its lower edge at 3.6
    // clears the opening's height of 3.2.
    kit.addDecor(bank, "Sign", b.point(-0.15f, 4, 12), {0.1f, 0.8f, 4}, Surface::Vault);
    for (float y : {2.2f, 6.8f})
        for (float z : {3.5f, 20.5f})
            kit.addDecor(bank, "Window", b.point(-0.05f, y, z), {0.1f, 1.2f, 2.4f}, Surface::Windows);

    Object& lower = kit.group("lowerHall", &bank);
    out.lowerHall = lower;
    kit.addBlock(lower, "Counter", b.part({12, 0, 3}, {13.2f, 1.1f, 15}), Surface::Marble, NavArea::Obstacle);
    // Stands on the counter: centre 1.6 and height 1 give 1.1 to 2.1, and length 12 about z 9
    // gives the counter's 3 to 15.
    kit.addDecor(lower, "Counter Glass", b.point(12.6f, 1.6f, 9), {0.05f, 1, 12}, Surface::Glass);
    // An opening is given as start and end distance along the wall, then height. This wall starts
    // at z 8, so 3.5 to 5.5 puts the vault's doorway at z 11.5 to 13.5.
    kit.addWall(lower, "Vault Wall", b.point(24.3f, 8), b.point(24.3f, 17), 0.6f, 0, 3.5f, Surface::Vault,
                {{3.5f, 5.5f, 2.4f}});
    // The side walls begin at 24.6, the inner face of the 0.6 thick front wall centred on 24.3.
    // Their centre lines at 8.3 and 16.7 bring their outer faces level with its ends at 8 and 17.
    kit.addWall(lower, "Vault Wall", b.point(24.6f, 8.3f), b.point(31, 8.3f), 0.6f, 0, 3.5f, Surface::Vault);
    kit.addWall(lower, "Vault Wall", b.point(24.6f, 16.7f), b.point(31, 16.7f), 0.6f, 0, 3.5f,
                Surface::Vault);
    // Decoration that stands at z 10.4, beside the doorway and not in it, so the vault can be
    // entered.
    kit.addDecor(lower, "Vault Door", b.point(23.4f, 1.2f, 10.4f), {1.6f, 2.4f, 0.3f}, Surface::Metal,
                 PrimitiveKind::Cylinder);
    for (float z : {10.f, 12.f, 14.f})
        kit.addDecor(lower, "Gold", b.point(30, 0.3f, z), {1, 0.6f, 1.2f}, Surface::BankStone);
    // The pillars stop 0.2 below the upper hall's walking surface, so they do not poke through it.
    for (Vec2 at : {b.point(7, 5), b.point(7, 15), b.point(19, 5), b.point(19, 15)})
        kit.addBlock(lower, "Pillar",
                     {{at.x - 0.4f, 0, at.y - 0.4f}, {at.x + 0.4f, kBankFirstFloor - 0.2f, at.y + 0.4f}},
                     Surface::BankTrim, NavArea::Obstacle);
    bench(kit, lower, b.point(4, 8), false);

    // Everything in this group is raised by the first floor's height, since coordinates are not
    // relative to the group. The desks, table and shelves keep clear of both stair openings: the
    // shelves on the north side, for instance, start at x 16, past the opening's end at 12.3.
    Object& upper = kit.group("uperHall", &bank);
    out.uperHall = upper;
    const float f = kBankFirstFloor;
    for (Vec2 at : {b.point(5, 6), b.point(5, 12), b.point(15, 8), b.point(15, 15)})
        kit.addBlock(upper, "Desk", {{at.x - 0.8f, f, at.y - 0.4f}, {at.x + 0.8f, f + 0.8f, at.y + 0.4f}},
                     Surface::Wood, NavArea::Obstacle);
    kit.addBlock(upper, "Table", b.part({21, f, 12}, {25, f + 0.8f, 14}), Surface::Wood, NavArea::Obstacle);
    kit.addBlock(upper, "Shelves", b.part({16, f, 22.4f}, {30, f + 2.2f, 23}), Surface::Wood,
                 NavArea::Obstacle);
}

// Only the paving follows kMarket; the stalls, planters and trees use fixed world positions and
// would have to be moved by hand with it.
void market(CityKit& kit, Object& city) {
    Object& market = kit.group("Market", &city);
    const Rect& m = kMarket;
    kit.addDecor(market, "Paving", {(m.min.x + m.max.x) * 0.5f, 0.03f, (m.min.y + m.max.y) * 0.5f},
                 {m.max.x - m.min.x, 1, m.max.y - m.min.y}, Surface::Pavement, PrimitiveKind::Plane);
    for (Vec2 at :
         {Vec2{16, -16}, Vec2{30, -14}, Vec2{44, -16}, Vec2{16, -44}, Vec2{30, -46}, Vec2{44, -44}}) {
        Object& stall = cover(kit.addBlock(market, "Stall",
                                           {{at.x - 1.5f, 0, at.y - 1.5f}, {at.x + 1.5f, 2.4f, at.y + 1.5f}},
                                           Surface::Wood, NavArea::Obstacle));
        // The awning overhangs the 3 by 3 stall by 0.3 on each side and floats 0.2 above it, from
        // 2.6 to 2.8. It is decoration and blocks nobody.
        kit.addDecor(stall, "Awning", {at.x, 2.7f, at.y}, {3.6f, 0.2f, 3.6f}, Surface::HouseRoof);
    }
    for (Vec2 at : {Vec2{22, -30}, Vec2{38, -30}})
        cover(kit.addBlock(market, "Planter", {{at.x - 0.5f, 0, at.y - 2}, {at.x + 0.5f, 0.9f, at.y + 2}},
                           Surface::GardenWall, NavArea::Obstacle));
    tree(kit, market, {30, -24});
    tree(kit, market, {30, -36});
}

// A pitched roof over `area` from `eaves` up to a ridge `rise` higher along its long side: two slopes
// and two gables (looks only, on the flat roof that blocks).
void gableRoof(CityKit& kit, Object& parent, const Rect& area, float eaves, float rise) {
    // The object sits at the centre of the area at eaves height, and the vertices below are
    // offsets from that point, so y 0 in the mesh is the eaves.
    Object& roof = kit.scene().createObject("Gable Roof", parent);
    const Vec3 centre{(area.min.x + area.max.x) * 0.5f, eaves, (area.min.y + area.max.y) * 0.5f};
    roof.transform().setPosition(centre);
    const float hx = (area.max.x - area.min.x) * 0.5f, hz = (area.max.y - area.min.y) * 0.5f;
    // The ridge follows the longer side, and x wins when both are equal. An area of 10 by 6 gives
    // half sizes 5 and 3 and a ridge from x -5 to 5 at z 0.
    const bool alongX = hx >= hz;
    // Turns a position along and across the ridge into x and z, so the corners need writing only
    // once for both directions.
    auto at = [&](float along, float across, float y) {
        return alongX ? Vec3{along, y, across} : Vec3{across, y, along};
    };
    const float a = alongX ? hx : hz, c = alongX ? hz : hx;
    // The l and r points are the eaves corners on either side of the ridge, and the t points are
    // its two ends; 0 and 1 mark the two ends of the roof.
    const Vec3 l0 = at(-a, -c, 0), l1 = at(a, -c, 0), r0 = at(-a, c, 0), r1 = at(a, c, 0),
               t0 = at(-a, 0, rise), t1 = at(a, 0, rise);
    // Six triangles: two for each slope, then one for each gable. Corners are repeated for each
    // triangle, so slopes and gables share no vertices and the index list simply counts from 0 to
    // 17.
    std::vector<Vec3> v = {l0, l1, t1, l0, t1, t0, r0, t0, t1, r0, t1, r1, l0, t0, r0, l1, r1, t1};
    // Sized from v here because v is moved into the mesh further down and its size could not be
    // relied on after that.
    std::vector<std::uint32_t> indices(v.size());
    for (std::uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    roof.addComponent<Renderer>(Mesh::triangles(std::move(v), std::move(indices)))
        .setSharedMaterial(kit.material(Surface::HouseRoof));
}

// Builds the walled garden relative to kGarden, then the house inside it relative to kHouse. The
// house group is a child of the garden group, but its coordinates come from its own rectangle.
void houseAndGarden(CityKit& kit, Object& city) {
    Object& garden = kit.group("House Garden", &city);
    const Rect& g = kGarden;
    kit.addDecor(garden, "Lawn", {(g.min.x + g.max.x) * 0.5f, 0.03f, (g.min.y + g.max.y) * 0.5f},
                 {g.max.x - g.min.x, 1, g.max.y - g.min.y}, Surface::Grass, PrimitiveKind::Plane);
    const Surface w = Surface::GardenWall;
    // The gate faces the street on the west.
    kit.addWall(garden, "Garden Wall West", {g.min.x + 0.25f, g.min.y}, {g.min.x + 0.25f, g.max.y}, 0.5f, 0,
                2.5f, w, {{18, 22, 3}});
    // Only the west wall has an opening. It is 3 high in a wall of 2.5, so no wall is left above
    // the gate.
    kit.addWall(garden, "Garden Wall East", {g.max.x - 0.25f, g.min.y}, {g.max.x - 0.25f, g.max.y}, 0.5f, 0,
                2.5f, w);
    kit.addWall(garden, "Garden Wall South", {g.min.x + 0.5f, g.min.y + 0.25f},
                {g.max.x - 0.5f, g.min.y + 0.25f}, 0.5f, 0, 2.5f, w);
    kit.addWall(garden, "Garden Wall North", {g.min.x + 0.5f, g.max.y - 0.25f},
                {g.max.x - 0.5f, g.max.y - 0.25f}, 0.5f, 0, 2.5f, w);
    // The leaves stand at z 17.8 and 22.2, just outside the opening from 18 to 22, and reach
    // inwards from x 0.2 to 2.2, so they look swung open and leave the way free.
    kit.addDecor(garden, "Gate Leaf", g.point(1.2f, 1.2f, 17.8f), {2, 2.4f, 0.1f}, Surface::Metal);
    kit.addDecor(garden, "Gate Leaf", g.point(1.2f, 1.2f, 22.2f), {2, 2.4f, 0.1f}, Surface::Metal);
    for (Vec2 at : {g.point(5, 5), g.point(35, 5), g.point(5, 35), g.point(35, 35), g.point(32, 20)})
        tree(kit, garden, at);
    cover(kit.addBlock(garden, "Hedge", g.part({6, 0, 28}, {10, 1.2f, 29}), Surface::Foliage,
                       NavArea::Obstacle));
    cover(kit.addBlock(garden, "Hedge", g.part({6, 0, 11}, {10, 1.2f, 12}), Surface::Foliage,
                       NavArea::Obstacle));

    Object& house = kit.group("House", &garden);
    const Rect& h = kHouse;
    // Top of the walls and underside of the flat roof block, 0.5 thick; the gable roof then starts
    // at 6.9.
    const float top = 6.4f;
    const Surface hw = Surface::HouseWall;
    kit.addWall(house, "House Wall West", {h.min.x + 0.25f, h.min.y}, {h.min.x + 0.25f, h.max.y}, 0.5f, 0,
                top, hw, {{5, 7, 2.4f}});
    kit.addWall(house, "House Wall East", {h.max.x - 0.25f, h.min.y}, {h.max.x - 0.25f, h.max.y}, 0.5f, 0,
                top, hw);
    kit.addWall(house, "House Wall South", {h.min.x + 0.5f, h.min.y + 0.25f},
                {h.max.x - 0.5f, h.min.y + 0.25f}, 0.5f, 0, top, hw);
    kit.addWall(house, "House Wall North", {h.min.x + 0.5f, h.max.y - 0.25f},
                {h.max.x - 0.5f, h.max.y - 0.25f}, 0.5f, 0, top, hw);
    const Rect inside{{h.min.x + 0.5f, h.min.y + 0.5f}, {h.max.x - 0.5f, h.max.y - 0.5f}};
    kit.addFloor(house, "House First Floor", inside, kHouseFirstFloor, Surface::Wood,
                 {h.part({0.5f, 8}, {8.9f, 11.5f})});
    // Works like the bank's stairs: 3 wide about z 10 fills 8.5 to 11.5 within the floor's
    // opening, and the top meets the opening's edge at x 8.9.
    kit.addRamp(house, "House Stairs", h.point(3, 0, 10), h.point(8.9f, kHouseFirstFloor, 10), 3,
                Surface::Wood);
    kit.addBlock(house, "House Roof",
                 {{h.min.x - 0.2f, top, h.min.y - 0.2f}, {h.max.x + 0.2f, top + 0.5f, h.max.y + 0.2f}},
                 Surface::HouseRoof, NavArea::Obstacle);
    // The pitched roof overhangs the walls by 0.4, twice as far as the flat block below, and so
    // hides its edge from above. With a rise of 3 the ridge is at 9.9.
    gableRoof(kit, house, {{h.min.x - 0.4f, h.min.y - 0.4f}, {h.max.x + 0.4f, h.max.y + 0.4f}}, top + 0.5f,
              3);
    // Centre 9 and height 2.6 run the chimney from 7.7 to 10.3, so its foot is above the eaves and
    // its top clears the ridge by 0.4.
    kit.addDecor(house, "Chimney", h.point(10.5f, top + 2.6f, 8.5f), {0.9f, 2.6f, 0.9f}, Surface::Brick);
    kit.addBlock(house, "Safe", h.part({11, 0, 1}, {12.5f, 1.2f, 2}), Surface::Vault, NavArea::Obstacle);
    // One row for each floor, at z 2 and 10, on either side of the front door's opening from 5 to
    // 7.
    for (float y : {1.6f, 4.8f})
        for (float z : {2.f, 10.f})
            kit.addDecor(house, "Window", h.point(-0.05f, y, z), {0.1f, 1.2f, 1.2f}, Surface::Windows);
}

// Builds the castle from kCastle: four towers, walls with walkways between them, ramps up from the
// courtyard, and the keep. Towers and walkways share the height kCastleWalk, which is what lets
// someone walk all the way round on top.
void castle(CityKit& kit, Object& city) {
    Object& castle = kit.group("Castle", &city);
    const Rect& c = kCastle;
    // `body` is the wall height below a walkway slab, so that wall plus slab ends at the same
    // level as the towers.
    const float walk = kCastleWalk, body = walk - CityKit::kSlabThickness, t = kCastleTower,
                w = kCastleWallThickness;
    const Surface stone = Surface::CastleStone;
    kit.addDecor(castle, "Courtyard", {(c.min.x + c.max.x) * 0.5f, 0.03f, (c.min.y + c.max.y) * 0.5f},
                 {c.max.x - c.min.x, 1, c.max.y - c.min.y}, Surface::Pavement, PrimitiveKind::Plane);
    // Corner towers, as high as the walkways so that the walls make one loop.
    const char* corners[] = {"Tower SW", "Tower NW", "Tower SE", "Tower NE"};
    // Picks the corner names in the order the loops visit them: low x with low z, low x with high
    // z, then the same for high x. Changing the loops means reordering the names.
    int k = 0;
    for (float x : {c.min.x, c.max.x - t})
        for (float z : {c.min.y, c.max.y - t}) {
            Object& tower =
                kit.addPlatform(castle, corners[k++], Rect{{x, z}, {x + t, z + t}}.at(0, walk), stone);
            const Vec2 mid{x + t * 0.5f, z + t * 0.5f};
            // A 3 by 3 turret in the middle of the tower top, leaving a strip round it as the way
            // from one walkway to the next.
            kit.addBlock(tower, "Turret",
                         Rect{{mid.x - 1.5f, mid.y - 1.5f}, {mid.x + 1.5f, mid.y + 1.5f}}.at(walk, walk + 5),
                         Surface::CastleDark, NavArea::Obstacle)
                .getComponent<Renderer>()
                ->setMesh(Mesh::primitive(PrimitiveKind::Cylinder, {3, 5, 3}));
        }
    // Curtain walls: the royal gate is in the south wall; a walkway runs along every wall top.
    kit.addWall(castle, "Wall South", {c.min.x + t, c.min.y + w * 0.5f}, {c.max.x - t, c.min.y + w * 0.5f}, w,
                0, body, stone, {{kRoyalGate.min.x - (c.min.x + t), kRoyalGate.max.x - (c.min.x + t), 5}});
    // These three walls are unbroken. The south wall's opening is measured from where that wall
    // starts, at c.min.x + t, which is why that value is subtracted from the gate's world x.
    kit.addWall(castle, "Wall North", {c.min.x + t, c.max.y - w * 0.5f}, {c.max.x - t, c.max.y - w * 0.5f}, w,
                0, body, stone);
    kit.addWall(castle, "Wall West", {c.min.x + w * 0.5f, c.min.y + t}, {c.min.x + w * 0.5f, c.max.y - t}, w,
                0, body, stone);
    kit.addWall(castle, "Wall East", {c.max.x - w * 0.5f, c.min.y + t}, {c.max.x - w * 0.5f, c.max.y - t}, w,
                0, body, stone);
    // Each walkway is as wide as its wall and spans only the distance between two towers, so it
    // meets their tops edge to edge at the same height.
    kit.addFloor(castle, "Walk South", {{c.min.x + t, c.min.y}, {c.max.x - t, c.min.y + w}}, walk, stone);
    kit.addFloor(castle, "Walk North", {{c.min.x + t, c.max.y - w}, {c.max.x - t, c.max.y}}, walk, stone);
    kit.addFloor(castle, "Walk West", {{c.min.x, c.min.y + t}, {c.min.x + w, c.max.y - t}}, walk, stone);
    kit.addFloor(castle, "Walk East", {{c.max.x - w, c.min.y + t}, {c.max.x, c.max.y - t}}, walk, stone);
    // Battlements on the outer edge, with merlons for the look.
    const float p = 0.5f, ph = 1.2f;
    // The battlements cross the tower tops as well and guard only the outer edge. The inner edge
    // has no rail, and it is there that the ramps arrive.
    parapet(kit, castle, "Battlement", {c.min, {c.max.x, c.min.y + p}}, walk, ph, stone);
    parapet(kit, castle, "Battlement", {{c.min.x, c.max.y - p}, c.max}, walk, ph, stone);
    parapet(kit, castle, "Battlement", {{c.min.x, c.min.y + p}, {c.min.x + p, c.max.y - p}}, walk, ph, stone);
    parapet(kit, castle, "Battlement", {{c.max.x - p, c.min.y + p}, {c.max.x, c.max.y - p}}, walk, ph, stone);
    // Merlons are 1 wide and repeat every 2.5, leaving gaps of 1.5. Being 0.6 high, they need the
    // extra 0.3 to rest exactly on the battlement.
    for (float a = c.min.x + 1; a < c.max.x; a += 2.5f) {
        kit.addDecor(castle, "Merlon", {a, walk + ph + 0.3f, c.min.y + p * 0.5f}, {1, 0.6f, p}, stone);
        kit.addDecor(castle, "Merlon", {a, walk + ph + 0.3f, c.max.y - p * 0.5f}, {1, 0.6f, p}, stone);
    }
    for (float a = c.min.y + 1; a < c.max.y; a += 2.5f) {
        kit.addDecor(castle, "Merlon", {c.min.x + p * 0.5f, walk + ph + 0.3f, a}, {p, 0.6f, 1}, stone);
        kit.addDecor(castle, "Merlon", {c.max.x - p * 0.5f, walk + ph + 0.3f, a}, {p, 0.6f, 1}, stone);
    }
    // Ramps from the courtyard to the north and east walkways.
    kit.addRamp(castle, "Ramp North", {c.min.x + 10, 0, c.max.y - w - 14.4f},
                {c.min.x + 10, walk, c.max.y - w}, 4, Surface::CastleDark);
    kit.addRamp(castle, "Ramp East", {c.max.x - w - 14.4f, 0, c.min.y + 34},
                {c.max.x - w, walk, c.min.y + 34}, 4, Surface::CastleDark);
    // The royal gate's leaves stand open inside the passage.
    kit.addDecor(castle, "Royal Gate Leaf", {kRoyalGate.min.x + 0.2f, 2.5f, c.min.y + 5.5f}, {0.3f, 5, 3},
                 Surface::Wood);
    kit.addDecor(castle, "Royal Gate Leaf", {kRoyalGate.max.x - 0.2f, 2.5f, c.min.y + 5.5f}, {0.3f, 5, 3},
                 Surface::Wood);
    Object& well = kit.addBlock(castle, "Well", c.part({9, 0, 11}, {11, 1, 13}), stone, NavArea::Obstacle);
    well.getComponent<Renderer>()->setMesh(Mesh::primitive(PrimitiveKind::Cylinder, {2, 1, 2}));

    // The keep: a hall with a door on its south side.
    Object& keep = kit.group("Keep", &castle);
    const Rect& k2 = kKeep;
    const Surface dark = Surface::CastleDark;
    // The south and north walls span the full width and the other two fit between them. The door,
    // at 6 to 10, is centred on x 8, in line with the throne, and the pillars at x 4 and 12 leave
    // that line free.
    kit.addWall(keep, "Keep Wall South", {k2.min.x, k2.min.y + 0.5f}, {k2.max.x, k2.min.y + 0.5f}, 1, 0, 10,
                dark, {{6, 10, 3.5f}});
    kit.addWall(keep, "Keep Wall North", {k2.min.x, k2.max.y - 0.5f}, {k2.max.x, k2.max.y - 0.5f}, 1, 0, 10,
                dark);
    kit.addWall(keep, "Keep Wall West", {k2.min.x + 0.5f, k2.min.y + 1}, {k2.min.x + 0.5f, k2.max.y - 1}, 1,
                0, 10, dark);
    kit.addWall(keep, "Keep Wall East", {k2.max.x - 0.5f, k2.min.y + 1}, {k2.max.x - 0.5f, k2.max.y - 1}, 1,
                0, 10, dark);
    // An obstacle, so unlike the walkways the keep's roof is not meant for walking. The turret on
    // it starts at 10.5, the roof's top.
    kit.addBlock(keep, "Keep Roof", k2.at(10, 10.5f), dark, NavArea::Obstacle);
    kit.addDecor(keep, "Keep Turret", k2.point(8, 12.5f, 8), {5, 4, 5}, stone, PrimitiveKind::Cylinder);
    kit.addBlock(keep, "Throne", k2.part({7, 0, 12.5f}, {9, 1.4f, 14}), Surface::Wood, NavArea::Obstacle);
    for (Vec2 at : {k2.point(4, 4), k2.point(12, 4), k2.point(4, 11), k2.point(12, 11)})
        kit.addBlock(keep, "Keep Pillar", {{at.x - 0.4f, 0, at.y - 0.4f}, {at.x + 0.4f, 10, at.y + 0.4f}},
                     stone, NavArea::Obstacle);
}

void park(CityKit& kit, Object& city) {
    Object& park = kit.group("Park", &city);
    // Centred on (-30, 90) with side 44, the lawn covers x -52 to -8 and z 68 to 112. buildCityMap
    // writes out those same limits by hand.
    kit.addDecor(park, "Lawn", {-30, 0.03f, 90}, {44, 1, 44}, Surface::Grass, PrimitiveKind::Plane);
    for (Vec2 at : {Vec2{-46, 74}, Vec2{-38, 84}, Vec2{-22, 78}, Vec2{-14, 96}, Vec2{-44, 104},
                    Vec2{-26, 106}, Vec2{-34, 96}})
        tree(kit, park, at);
    for (Vec2 at : {Vec2{-30, 72}, Vec2{-18, 88}})
        bench(kit, park, at, true);
}

// Level 1's meeting place: a courtyard framed by three buildings, open to the street on the north.
void courtyard(CityKit& kit, Object& city) {
    Object& yard = kit.group("Courtyard", &city);
    const Rect& y = kCourtyard;
    // The three buildings fill the block from x -52 to -8 and z -112 to -68 except for kCourtyard.
    // Their inner faces follow that rectangle, while the outer limits, paving, tree and bench are
    // fixed numbers.
    kit.addBlock(yard, "Courtyard West", {{-52, 0, -112}, {y.min.x, 10, -68}}, Surface::Plaster,
                 NavArea::Obstacle);
    kit.addBlock(yard, "Courtyard East", {{y.max.x, 0, -112}, {-8, 9, -68}}, Surface::Brick,
                 NavArea::Obstacle);
    kit.addBlock(yard, "Courtyard South", {{y.min.x, 0, -112}, {y.max.x, 8, y.min.y}}, Surface::Plaster,
                 NavArea::Obstacle);
    kit.addDecor(yard, "Paving", {-30, 0.03f, -84}, {20, 1, 32}, Surface::Paving, PrimitiveKind::Plane);
    tree(kit, yard, {-36, -94});
    bench(kit, yard, {-24, -94}, true);
}

void parkedCarsAndCover(CityKit& kit, Object& city) {
    Object& parked = kit.group("Parked Cars", &city);
    // Distance of a parked car's centre from the street's middle. With a half width of 0.95, a car
    // 1.2 from the road's edge leaves 0.25 to the pavement.
    const float kerb = kRoadHalf - 1.2f;
    const Surface paints[] = {Surface::CarRed, Surface::CarBlue, Surface::CarYellow, Surface::Metal};
    int i = 0;
    // Along the quiet streets (the traffic keeps to the ring and the cross street).
    for (float line : {-kStreetStep, kStreetStep})
        for (float along : {-100.f, -82.f, -40.f, -20.f, 20.f, 44.f, 80.f, 100.f}) {
            // `i` advances twice in each pass, so cars parked along z take paints 0 and 2, red and
            // yellow, while those along x take 1 and 3, blue and metal.
            parkedCar(kit, parked, {line + kerb, along}, false, paints[i++ % 4]);
            // The shift of 3 along the street keeps this row from mirroring the other: along -40
            // puts the car at x -37.
            parkedCar(kit, parked, {along + 3, line - kerb}, true, paints[i++ % 4]);
        }
    Object& props = kit.group("Street Furniture", &city);
    for (Vec2 at : {Vec2{-22, -7}, Vec2{34, -7}, Vec2{-46, 7}, Vec2{74, 7}})
        cover(kit.addBlock(props, "Bus Shelter", {{at.x - 2, 0, at.y - 0.5f}, {at.x + 2, 2.5f, at.y + 0.5f}},
                           Surface::Glass, NavArea::Obstacle));
    for (Vec2 at : {Vec2{7, 14}, Vec2{7, 46}, Vec2{53, 7}, Vec2{-7, -20}, Vec2{67, -60 + 7}, Vec2{-53, -67}})
        cover(kit.addBlock(props, "Bin", {{at.x - 0.4f, 0, at.y - 0.4f}, {at.x + 0.4f, 1, at.y + 0.4f}},
                           Surface::Metal, NavArea::Obstacle));
}

} // namespace

// Creates the whole city under one root group and returns the handles that bank() fills in.
CityScenery buildCityGeometry(CityKit& kit) {
    CityScenery scenery;
    Object& city = kit.group("City");
    groundAndStreets(kit, city);
    int style = 0;
    for (float x : kBlockCentres)
        for (float z : kBlockCentres) {
            // `style` advances only when an ordinary block is built, so the nine blocks are
            // numbered 0 to 8 without gaps, whatever landmarks lie between them.
            if (!specialBlock(x, z)) ordinaryBlock(kit, city, {x, z}, style++);
        }
    squareAndTower(kit, city);
    bank(kit, city, scenery);
    market(kit, city);
    houseAndGarden(kit, city);
    castle(kit, city);
    park(kit, city);
    courtyard(kit, city);
    parkedCarsAndCover(kit, city);
    return scenery;
}

// Draws the city plan as flat rectangles, working from the ground up to details. The order of the
// calls matters: it counts on a later rectangle covering an earlier one, as with the house on its
// lawn or the keep in the castle's courtyard.
void buildCityMap(Scene& scene) {
    auto& map = scene.createObject("CityMap").addComponent<MinimapGround>();
    constexpr Color ground{0.24f, 0.3f, 0.22f, 1}, pavement{0.46f, 0.46f, 0.47f, 1},
        road{0.28f, 0.29f, 0.32f, 1}, building{0.62f, 0.58f, 0.52f, 1}, paving{0.72f, 0.7f, 0.64f, 1},
        lawn{0.3f, 0.52f, 0.28f, 1}, bankGold{0.9f, 0.72f, 0.25f, 1}, roof{0.75f, 0.3f, 0.22f, 1},
        stone{0.78f, 0.78f, 0.76f, 1}, keep{0.58f, 0.58f, 0.6f, 1}, cityWall{0.55f, 0.3f, 0.25f, 1};
    const float h = kCityHalf;
    map.add({-h, -h}, {h, h}, ground);
    const float reach = kRing + kRoadHalf + kPavement, side = kRoadHalf + kPavement;
    // All pavements are added before any road, in two separate loops. In a single loop the
    // pavement of a later street would cut across the roads already drawn at each crossing.
    for (float line : kStreets) {
        map.add({line - side, -reach}, {line + side, reach}, pavement);
        map.add({-reach, line - side}, {reach, line + side}, pavement);
    }
    for (float line : kStreets) {
        map.add({line - kRoadHalf, -reach}, {line + kRoadHalf, reach}, road);
        map.add({-reach, line - kRoadHalf}, {reach, line + kRoadHalf}, road);
    }
    for (float x : kBlockCentres)
        for (float z : kBlockCentres) {
            // Landmark blocks are skipped here just as in buildCityGeometry and get their own
            // rectangles below. The 3 repeats the alley half width from ordinaryBlock.
            if (specialBlock(x, z)) continue;
            for (float sx : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f})
                    map.add({x + sx * 3, z + sz * 3}, {x + sx * kBlockHalf, z + sz * kBlockHalf}, building);
        }
    map.add(kSquare.min, kSquare.max, paving);
    map.add(kTower.min, kTower.max, building);
    map.add(kBank.min, kBank.max, bankGold);
    map.add(kMarket.min, kMarket.max, paving);
    map.add(kGarden.min, kGarden.max, lawn);
    map.add(kHouse.min, kHouse.max, roof);
    map.add({-52, 68}, {-8, 112}, lawn); // the park
    // The meeting courtyard between its three buildings.
    map.add({-52, -112}, {kCourtyard.min.x, -68}, building);
    map.add({kCourtyard.max.x, -112}, {-8, -68}, building);
    map.add({kCourtyard.min.x, -112}, {kCourtyard.max.x, kCourtyard.min.y}, building);
    map.add(kCourtyard.min, kCourtyard.max, paving);
    // The castle: courtyard, keep, curtain walls with the royal gate, corner towers.
    const Rect& c = kCastle;
    const float w = kCastleWallThickness, t = kCastleTower;
    // The whole castle is filled as courtyard first, then the keep and walls go on top. The south
    // wall is drawn in two pieces, so the pavement colour shows through as the royal gate.
    map.add(c.min, c.max, pavement);
    map.add(kKeep.min, kKeep.max, keep);
    map.add({c.min.x, c.min.y}, {kRoyalGate.min.x, c.min.y + w}, stone);
    map.add({kRoyalGate.max.x, c.min.y}, {c.max.x, c.min.y + w}, stone);
    map.add({c.min.x, c.max.y - w}, {c.max.x, c.max.y}, stone);
    map.add({c.min.x, c.min.y}, {c.min.x + w, c.max.y}, stone);
    map.add({c.max.x - w, c.min.y}, {c.max.x, c.max.y}, stone);
    for (float x : {c.min.x, c.max.x - t})
        for (float z : {c.min.y, c.max.y - t})
            map.add({x, z}, {x + t, z + t}, stone);
    // The city wall all round.
    map.add({-h, -h}, {h, -h + 2}, cityWall);
    // These strips overlap in the corners, which does not show because all four share one colour.
    map.add({-h, h - 2}, {h, h}, cityWall);
    map.add({-h, -h}, {-h + 2, h}, cityWall);
    map.add({h - 2, -h}, {h, h}, cityWall);
}

} // namespace gw::scenes
