#pragma once
// Generation-checked references to objects and components. A handle reads empty once its target is
// destroyed; dereferencing an empty handle raises MissingReferenceError, which the engine catches around
// every callback so only that callback ends.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace gw {

class Object;
class Component;

class MissingReferenceError : public std::runtime_error {
  public:
    explicit MissingReferenceError(const std::string& what) : std::runtime_error(what) {}
};

struct HandleId {
    std::uint32_t index = 0; ///< 0 is never a live slot
    std::uint32_t generation = 0;
    bool operator==(const HandleId&) const = default;
};

// The slot table behind every handle. Main thread only.
class HandleTable {
  public:
    static HandleId allocate(void* target);
    static void release(HandleId id);
    static void* resolve(HandleId id) {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation ? slot.target : nullptr;
    }

  private:
    struct Slot {
        void* target = nullptr;
        std::uint32_t generation = 1;
    };
    // Initialised before anything runs and destroyed after everything (constant initialisation), so a
    // handle made or let go in any other static's life is safe; slot 0 is made with the first handle
    // and stays unused, so a zero id is always empty.
    static inline constinit std::vector<Slot> slots_;
    static inline constinit std::vector<std::uint32_t> freeList_;
};

[[noreturn]] void throwMissingReference(const char* typeName);

template <class T> class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target) id_ = target->handleId();
    }
    Handle(T& target) : id_(target.handleId()) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    T* get() const {
        void* p = HandleTable::resolve(id_);
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(static_cast<Component*>(p));
        else
            return static_cast<T*>(p);
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    T& deref() const {
        T* p = get();
        if (!p) throwMissingReference(typeid(T).name());
        return *p;
    }
    bool operator==(const Handle& o) const { return id_ == o.id_; }
    bool operator==(const T* p) const { return get() == p; }
    HandleId id() const { return id_; }
    void reset() { id_ = {}; }

  private:
    HandleId id_;
};

// A checked component/object reference from a raw pointer that may be null (scene wiring).
template <class T> T& require(T* p) {
    if (!p) throwMissingReference(typeid(T).name());
    return *p;
}

} // namespace gw
