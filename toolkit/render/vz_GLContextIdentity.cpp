// SPDX-License-Identifier: MIT
#include <vz/render/vz_GLContextIdentity.h>

#include <GL/glx.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

// A fixed table, so asking needs no lock: lookups are only ever added.
constexpr int kMaxLookups = 4;
// Slots fill from the front and are never cleared, so the first null one ends the list.
std::atomic<vz_GLContextLookup> lookups[kMaxLookups];

}  // namespace

const void* vz_currentGLContext() {
    if (const GLXContext context = glXGetCurrentContext()) {
        static const auto contextId = reinterpret_cast<PFNGLXGETCONTEXTIDEXTPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXGetContextIDEXT")));
        const GLXContextID id = contextId ? contextId(context) : 0;
        // Without the extension function, or when it reports 0, the context's address has to serve
        // as its identity.
        if (id == 0) return context;
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id));
    }
    for (const auto& slot : lookups) {
        const vz_GLContextLookup lookup = slot.load(std::memory_order_acquire);
        if (lookup == nullptr) break;
        if (const void* identity = lookup()) return identity;
    }
    return nullptr;
}

void vz_addGLContextLookup(vz_GLContextLookup lookup) {
    if (lookup == nullptr) return;
    for (auto& slot : lookups) {
        vz_GLContextLookup expected = nullptr;
        // Succeeds only on an empty slot, so two threads cannot take the same one. On failure
        // expected receives the slot's content, which the next line uses to spot a duplicate.
        if (slot.compare_exchange_strong(expected, lookup, std::memory_order_acq_rel)) return;
        if (expected == lookup) return;
    }
}
