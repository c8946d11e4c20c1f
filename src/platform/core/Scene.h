#pragma once
// A scene: the objects built by one scene builder of the build list. Objects end with their scene
// unless kept across loads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace gw {

class Engine;
class Scene;

using SceneBuilder = std::function<void(Scene&)>;

struct SceneDefinition {
    std::string name;
    SceneBuilder build;
};

class Scene {
  public:
    Scene(Engine& engine, int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    // Running: its objects wake as they are created and get their callbacks.
    bool isRunning() const { return running_; }

    // Creates an object (active) at the root, or under `parent`.
    Object& createObject(std::string name, Transform* parent = nullptr);
    Object& createObject(std::string name, Object& parent) {
        return createObject(std::move(name), &parent.transform());
    }
    // Every live object, in creation order (including inactive ones and children).
    const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
    // Root objects in scene order.
    void roots(std::vector<Object*>& out) const;
    Object* find(std::string_view name, bool includeInactive = false) const;

  private:
    friend class Engine;
    friend class Object;
    Engine* engine_;
    int buildIndex_;
    std::string name_;
    bool running_ = false;
    std::vector<std::unique_ptr<Object>> objects_;
};

// A background load: the scene is built at once and switched to at the start of a later frame, when
// every engine system has finished its share (the navigation mesh, say).
struct SceneLoadProgress {
    int buildIndex = -1;
    float progress = 0; ///< 0..1
    bool done = false;
};

} // namespace gw
