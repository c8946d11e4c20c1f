#pragma once
// Small things a player meets in the city: the clock on the tall building's face over the square and
// the mirror in the house's hall, opposite its door.
namespace gw::scenes {

class CityKit;

void buildCityDetails(CityKit& kit);

} // namespace gw::scenes
