/*
 * Hands out and takes back the slots that handles resolve through, and builds the error for an
 * empty dereference. Release moves a slot's generation on, so old ids stay empty even after the
 * slot is reused.
 */
#include "platform/core/Handle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace gw {

HandleId HandleTable::allocate(void* target) {
    auto& s = slots_;
    auto& f = freeList_;
    if (s.empty()) s.emplace_back();
    std::uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.size());
        s.push_back({});
    }
    s[index].target = target;
    return {index, s[index].generation};
}

void HandleTable::release(HandleId id) {
    auto& s = slots_;
    // A repeated release stops here, so no slot is freed twice: after {3, 1} is released, slot 3
    // holds generation 2.
    if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
    s[id.index].target = nullptr;
    ++s[id.index].generation;
    freeList_.push_back(id.index);
}

void throwMissingReference(const char* typeName) {
    int status = 0;
    // The demangler allocates with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeName, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeName;
    if (name.rfind("gw::", 0) == 0) name.erase(0, 4);
    throw MissingReferenceError("missing reference: the " + name + " is destroyed or was never set");
}

} // namespace gw
