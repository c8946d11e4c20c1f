#pragma once
// The base of a service that exists once and is reached from anywhere without being placed in a
// scene: the first access finds it among the loaded scenes, or creates it and keeps it across scene
// loads. Once the service's object has been destroyed (its scene ended, or the application quit), no
// service is handed out or created again.
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/Log.h"

// T derives from Singleton<T> and names itself in `static constexpr const char* kClassName`.
template <class T> class Singleton : public gw::Behaviour {
  public:
    // Every access takes the type's lock; the lookup and the creation happen under it.
    static gw::Handle<T> Instance() {
        if (applicationIsQuitting) {
            gw::Log::warning(std::string("[Singleton] Instance '") + T::kClassName +
                             "' already destroyed on application quit. Won't create again - returning null.");
            return {};
        }
        std::lock_guard lock(_lock);
        if (_instance) return _instance;

        gw::Engine& engine = gw::Engine::current();
        _instance = engine.findObjectOfType<T>();
        std::vector<T*> found;
        engine.findObjectsOfType<T>(found);
        if (found.size() > 1) {
            gw::Log::error("[Singleton] Something went really wrong  - there should never be more than 1 "
                           "singleton! Reopening the scene might fix it.");
            return _instance;
        }
        if (!_instance) {
            gw::Object& object = engine.createObject("");
            _instance = &object.addComponent<T>(); // wakes at once
            object.setName(std::string("(singleton) ") + T::kClassName);
            engine.keepAcrossLoads(object);
            gw::Log::info(std::string("[Singleton] An instance of ") + T::kClassName +
                          " is needed in the scene, so '" + object.name() +
                          "' was created and is kept across scene loads.");
        } else {
            gw::Log::info("[Singleton] Using instance already created: " + _instance->object().name());
        }
        return _instance;
    }

    // Per service type, for the whole process.
    static inline gw::Handle<T> _instance;
    // Recursive: a service may reach its own Instance while it wakes inside the creating access.
    static inline std::recursive_mutex _lock;
    static inline bool applicationIsQuitting = false;

  protected:
    // A service ends with its object: with its scene, or when the application quits.
    void onDestroy() override { applicationIsQuitting = true; }
};
