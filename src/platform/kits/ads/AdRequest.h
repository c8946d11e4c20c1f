#pragma once
// What a load sends to the network. The simulated network serves every request alike, so a
// request carries no targeting; callers still build one per load, as they would for a live network.
namespace gw::ads {

struct AdRequest {};

class AdRequestBuilder {
  public:
    AdRequest build() const { return {}; }
};

} // namespace gw::ads
