#pragma once
// Where things are in the gameplay city, shared by the geometry and the levels that stand on it.
// Plan coordinates are metres: +x east, +z north, the city centre at the origin.
//
//   streets every 60 m (x and z = -60, 0, 60), the ring road on +-120, the city wall at +-150;
//   blocks of 44 m x 44 m between the pavements, centred on +-30 and +-90.
//
//   north  castle (-90, 90)    park (-30, 90)     block          block
//          block               square + tower     bank (30, 30)  block
//          block               block              market (30,-30) house (90,-30)
//   south  block               courtyard (-30,-90) block         block
//
// What stands inside a building (its floors, stairs, furniture and the people placed in it) is placed
// by offsets from the building's rectangle here (Rect::point, Rect::part), so moving a building is one
// edit of its rectangle.
#include "scenes/CityKit.h"

namespace gw::scenes::city {

inline constexpr float kCityHalf = 150;
inline constexpr float kRing = 120;      // ring road centre lines
inline constexpr float kStreetStep = 60; // grid street spacing
inline constexpr float kRoadHalf = 5;    // half the carriageway
inline constexpr float kPavement = 3;    // pavement width on each side
inline constexpr float kLane = 2.5f;     // a lane's centre from the road's centre line
inline constexpr float kBlockHalf = 22;  // half a block between the pavements

// The bank: ground-floor lower hall, first-floor upper hall, flat roof with parapets.
inline constexpr Rect kBank{{14, 12}, {46, 36}};
inline constexpr float kBankFirstFloor = 4.8f; // walking height of the upper hall
inline constexpr float kBankRoof = 9.3f;       // walking height of the roof

// The taller building across the square (west of it), whose roof overlooks the bank's roof.
inline constexpr Rect kTower{{-52, 14}, {-40, 46}};
inline constexpr float kTowerRoof = 12;

// The square between them, and the market plaza south of the bank.
inline constexpr Rect kSquare{{-38, 8}, {-8, 52}};
inline constexpr Rect kMarket{{8, -52}, {52, -8}};

// The house in its walled garden (east district).
inline constexpr Rect kGarden{{70, -50}, {110, -10}};
inline constexpr Rect kHouse{{83, -37}, {97, -25}};
inline constexpr float kHouseFirstFloor = 3.4f;

// The castle (north-west): curtain walls with walkways, corner towers, the royal gate in the south
// wall, a courtyard and the keep.
inline constexpr Rect kCastle{{-112, 68}, {-68, 112}};
inline constexpr float kCastleWalk = 8; // walking height of walls and towers
inline constexpr float kCastleWallThickness = 4;
inline constexpr float kCastleTower = 8; // tower edge
inline constexpr Rect kRoyalGate{{-93, 68}, {-87, 72}};
inline constexpr Rect kKeep{{-98, 82}, {-82, 98}};

// The courtyard where level 1's meeting happens (open to the street on its north side).
inline constexpr Rect kCourtyard{{-40, -100}, {-20, -68}};

} // namespace gw::scenes::city
