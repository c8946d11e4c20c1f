#pragma once
// A scene object: name, tag, layer, active flag, a transform and its components.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace gw {

namespace detail {

// Where a component of each kind (its most derived type) holds its T, or that it holds none: learnt with
// one dynamic cast per kind and kept, since a kind's layout never changes. A look-up by type that meets
// other kinds of component every frame then costs a probe of this table instead of a failed cast each.
// One table per thread: nothing is shared.
template <class T> class ComponentCast {
  public:
    static T* of(Component& c) {
        const std::type_info* kind = &typeid(c);
        Table& table = table_;
        std::size_t i = (reinterpret_cast<std::uintptr_t>(kind) >> 4) & (kSlots - 1);
        for (std::size_t probes = 0; probes < kSlots; ++probes, i = (i + 1) & (kSlots - 1)) {
            Slot& slot = table.slots[i];
            if (slot.kind == kind)
                return slot.offset == kNotA ? nullptr
                                            : reinterpret_cast<T*>(reinterpret_cast<char*>(&c) + slot.offset);
            if (slot.kind) continue;
            T* t = dynamic_cast<T*>(&c);
            if (table.used + 1 < kSlots) { // keep a free slot, so a probe for an unknown kind ends
                slot.kind = kind;
                slot.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(&c) : kNotA;
                ++table.used;
            }
            return t;
        }
        return dynamic_cast<T*>(&c);
    }

  private:
    static constexpr std::size_t kSlots = 64;
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    struct Slot {
        const std::type_info* kind = nullptr;
        std::ptrdiff_t offset = 0;
    };
    struct Table {
        Slot slots[kSlots];
        std::size_t used = 0;
    };
    static thread_local inline Table table_;
};

} // namespace detail

class Scene;
class Engine;
class Collider;
class Behaviour;
enum class TriggerPhase { Enter, Stay, Exit };

class Object {
  public:
    Object(Scene& scene, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HandleId handleId() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer); ///< [Limit: 0..31]
    std::uint32_t layerBit() const { return 1u << layer_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating wakes components that never woke and enables the enabled ones; deactivating disables
    // them and stops the routines of every behaviour in the subtree.
    void setActive(bool active);
    bool isDestroyed() const { return destroyed_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    Engine& engine() const { return *engine_; }

    // Adds a component; in a running scene on an active object it wakes and enables at once.
    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = as<T>(*c); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T> void getComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = as<T>(*c); t && !c->destroyed_) out.push_back(t);
    }
    // Self first, then children depth first; inactive children only when asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Transform* child : transform_.children_)
            if (auto* t = child->object().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        getComponents<T>(out);
        for (Transform* child : transform_.children_)
            child->object().getComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> T* getComponentInParent() const {
        for (const Object* o = this; o; o = o->transform_.parent_ ? o->transform_.parent_->object_ : nullptr)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the method registered under `method` on every behaviour of this object.
    // Returns whether any behaviour had it.
    bool sendMessage(std::string_view method);
    // Delivers a trigger callback to every enabled behaviour of this object.
    void sendTriggerEvent(TriggerPhase phase, Collider& other);

  private:
    // A look-up by a behaviour's type passes over the colliders, renderers and widgets (most of a city's
    // components) without a dynamic cast each.
    template <class T> static T* as(Component& c) {
        if constexpr (std::is_base_of_v<Behaviour, T>)
            if (!c.behaviour_) return nullptr;
        return detail::ComponentCast<T>::of(c);
    }
    friend class Scene;
    friend class Engine;
    friend class Transform;
    friend class Component;
    void attach(std::unique_ptr<Component> component);
    void refreshActiveInHierarchy(bool parentActive);

    Scene* scene_;
    Engine* engine_; // the scene's (an object may move to the kept scene, never to another engine)
    HandleId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace gw
