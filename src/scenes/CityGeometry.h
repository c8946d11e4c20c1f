#pragma once
// The gameplay city's static geometry: ground, streets and pavements, the ordinary blocks, the square
// with its tall building, the bank, the market plaza, the house in its garden, the castle, the park,
// the meeting courtyard, parked cars and street furniture as cover, and the city wall.
#include "platform/core/Handle.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "scenes/CityKit.h"

namespace gw::scenes {

// The scenery pieces the level loader hides per level. The halls hold the bank's furniture (the
// shell, floors and ramps stay in `bankBuilding` so the floors are there whenever the bank is).
struct CityScenery {
    Handle<Object> bankBuilding;
    Handle<Object> uperHall;
    Handle<Object> lowerHall;
};

CityScenery buildCityGeometry(CityKit& kit);
// The same city seen from above for the minimap: streets, blocks and landmarks as coloured areas.
void buildCityMap(Scene& scene);

} // namespace gw::scenes
