#pragma once
// Builds a tiled navigation mesh from geometry: tiles are voxelised on worker threads and added to the
// mesh one by one. With a cache folder, the result is stored under a hash of geometry and settings,
// and a later build of the same input loads it instead.
#include <atomic>
#include <memory>
#include <string>

#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"

namespace gw {

class NavMeshBuilder {
  public:
    explicit NavMeshBuilder(NavBuildSettings settings = {}) : settings_(settings) {}

    const NavBuildSettings& settings() const { return settings_; }
    // Worker threads for tiles; 0 means one per hardware thread. Capped at 8.
    void setWorkerCount(int workers) { workers_ = workers; }

    // Builds (or loads from `cacheFolder` when it is not empty) the mesh of `geometry`. Returns
    // nullptr with a log line when the settings are out of range or nothing walkable was found.
    std::unique_ptr<NavMesh> build(const NavGeometry& geometry, const std::string& cacheFolder = "");

    // 0..1 through the current build; safe to read from any thread while `build` runs.
    float progress() const { return progress_.load(std::memory_order_relaxed); }
    // Whether the last build came from the cache.
    bool lastBuildFromCache() const { return fromCache_; }
    // The file the last build read or wrote (empty without a cache folder).
    const std::string& lastCachePath() const { return cachePath_; }

  private:
    std::unique_ptr<NavMesh> buildTiles(const NavGeometry& geometry);

    NavBuildSettings settings_;
    int workers_ = 0;
    std::atomic<float> progress_{0};
    bool fromCache_ = false;
    std::string cachePath_;
};

} // namespace gw
