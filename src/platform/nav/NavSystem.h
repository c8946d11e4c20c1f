#pragma once
// The engine's navigation: builds the mesh of each scene from its static colliders marked walkable or
// obstacle (in the background while the scene loads, cached on disk), runs the crowd before the
// per-frame calls and moves the agents' objects. With a focus in the scene (NavFocus), agents nobody
// watches closely walk at the crowd's low rate. The last mesh made is kept, through scenes without one
// (the menus), for the next scene of the same geometry: a level loaded again reads and builds nothing,
// and does not even collect its geometry when its colliders are the mesh's own to the bit.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMeshBuilder.h"

namespace gw {

class NavAgent;
class NavFocus;

class NavSystem : public EngineSystem {
  public:
    NavSystem() = default;
    ~NavSystem() override;

    // Where built meshes are cached (the data folder + "/navcache"); empty: no cache.
    void setCacheFolder(std::string folder) { cacheFolder_ = std::move(folder); }
    const std::string& cacheFolder() const { return cacheFolder_; }
    // Applies from the next build.
    void setBuildSettings(const NavBuildSettings& settings) { settings_ = settings; }
    const NavBuildSettings& buildSettings() const { return settings_; }
    // Agents a crowd holds; applies from the next mesh.
    void setCrowdCapacity(int capacity) { crowdCapacity_ = capacity; }

    // The current scene's mesh and crowd (null while the scene has no walkable geometry).
    NavMesh* mesh() const { return current_.mesh.get(); }
    NavCrowd* crowd() const { return crowd_.get(); }
    // Where the current scene's mesh came from.
    enum class MeshSource { None, Baked, Cache, Kept };
    MeshSource lastMeshSource() const { return lastSource_; }

    // Builds the active scene's mesh now, from its colliders as they are (tests, tools, changed levels).
    void rebuild();
    // The static colliders of `scene` that navigation sees, one shape at a time.
    static void collectGeometry(const Scene& scene, NavGeometry& out);

    void beginSceneLoad(Scene& staged) override;
    float sceneLoadProgress() override;
    void sceneActivated(Scene& scene) override;
    void beforeUpdate(float dt) override;

  private:
    friend class NavAgent;
    friend class NavFocus;
    void registerAgent(NavAgent& agent);
    void unregisterAgent(NavAgent& agent);
    void registerFocus(NavFocus& focus) { foci_.push_back(&focus); }
    void unregisterFocus(NavFocus& focus);
    bool watched(Vec3 position) const; // close to a focus or in its sight
    void addToCrowd(NavAgent& agent);
    // A mesh and what it was made from: the geometry, and the colliders' sources it was collected from.
    struct MadeMesh {
        std::unique_ptr<NavMesh> mesh;
        NavGeometry geometry;
        NavBuildSettings settings;
        std::vector<std::uint32_t> source;
        bool madeFrom(const NavGeometry& g, const NavBuildSettings& s) const {
            return mesh && settings == s && geometry == g;
        }
        bool madeFromSource(const std::vector<std::uint32_t>& sourceBits, const NavBuildSettings& s) const {
            return mesh && settings == s && source == sourceBits;
        }
    };
    // The current or the spare mesh when it serves `source` (or, collected, `geometry`); null if neither.
    MadeMesh* meshFor(const std::vector<std::uint32_t>& source, const NavGeometry* geometry);
    void buildNow(const Scene& scene);
    // The current scene's mesh from now on (null: none); the crowd starts afresh on it.
    void install(MadeMesh made, MeshSource source);
    void finishBackgroundBuild();
    // The object to its agent's place, and turned towards its way.
    void follow(NavAgent& agent, Vec3 at, Vec3 velocity, float dt); // the agent's position and velocity
    static constexpr float headingTolerance = 0.05f;                // degrees

    std::string cacheFolder_;
    NavBuildSettings settings_;
    int crowdCapacity_ = NavCrowd::defaultCapacity;
    MadeMesh current_;
    MadeMesh spare_; // the last mesh, set aside while a scene without one is active
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<NavAgent*> agents_; // every live agent that was ever enabled, in order
    std::vector<NavFocus*> foci_;   // the enabled foci
    MeshSource lastSource_ = MeshSource::None;

    // The background build of a staged scene: the worker owns geometry and builder until it is done.
    const Scene* pendingScene_ = nullptr;
    std::thread worker_;
    std::atomic<bool> workerDone_{true};
    NavGeometry pendingGeometry_; // collected only when no kept mesh has the staged scene's source
    std::vector<std::uint32_t> pendingSource_;
    std::unique_ptr<NavMeshBuilder> pendingBuilder_;
    std::unique_ptr<NavMesh> pendingMesh_;
    bool pendingKept_ = false; // the staged scene's geometry is that of the current or spare mesh
};

} // namespace gw
