/*
 * Keeps a scene's objects in one flat list that owns them, while the transform tree over them is
 * only raw pointers both ways, so creation and teardown must keep list and tree in step.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace gw {

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(&engine), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
    // Children first, so no object outlives a transform that points at it.
    while (!objects_.empty()) {
        Object& last = *objects_.back();
        if (Transform* p = last.transform().parent()) {
            auto& siblings = p->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), &last.transform()), siblings.end());
        }
        // Objects go newest first, so a child re-parented under a newer object is still alive
        // here. It becomes a root instead of pointing at a freed parent.
        for (Transform* c : last.transform().children_)
            c->parent_ = nullptr;
        Transform::changed();
        objects_.pop_back();
    }
}

Object& Scene::createObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
    Object& o = *objects_.back();
    if (parent) {
        o.transform_.parent_ = parent;
        Transform::changed();
        parent->children_.push_back(&o.transform_);
        o.activeInHierarchy_ = parent->object().activeInHierarchy();
    }
    return o;
}

void Scene::roots(std::vector<Object*>& out) const {
    for (auto& o : objects_)
        if (!o->transform().parent()) out.push_back(o.get());
}

// When several objects share the name, the one created first wins, at whatever depth it sits.
Object* Scene::find(std::string_view name, bool includeInactive) const {
    for (auto& o : objects_)
        if (o->name() == name && !o->isDestroyed() && (includeInactive || o->activeInHierarchy()))
            return o.get();
    return nullptr;
}

} // namespace gw
