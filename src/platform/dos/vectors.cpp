/*
 * Keeps two global tables, one of interrupt handlers by vector number and one of memory regions
 * that segment:offset pairs are resolved against.
 */
#include "platform/dos/vectors.h"

#include <cstddef>
#include <vector>

namespace dos {

IntHandler detail::g_vectors[256] = {};

namespace {

using detail::g_vectors;

struct FarRegion {
  uint8_t* base = nullptr;
  uint32_t size = 0;
};
// Segment s is g_regions[s - 1]; segment 0 stays the null segment.
std::vector<FarRegion> g_regions;

}  // namespace

IntHandler get_vector(uint8_t number) { return g_vectors[number]; }

void set_vector(uint8_t number, IntHandler handler) { g_vectors[number] = handler; }

uint16_t far_register(void* base, uint32_t size) {
  for (size_t i = 0; i < g_regions.size(); ++i) {
    // A null base marks a free slot, so the lowest unregistered segment number is handed out
    // again.
    if (!g_regions[i].base) {
      g_regions[i] = {static_cast<uint8_t*>(base), size};
      return static_cast<uint16_t>(i + 1);
    }
  }
  g_regions.push_back({static_cast<uint8_t*>(base), size});
  return static_cast<uint16_t>(g_regions.size());
}

void far_unregister(uint16_t segment) {
  // The slot is emptied, not erased, so that later regions keep their segment numbers.
  if (segment >= 1 && segment <= g_regions.size()) g_regions[segment - 1] = {};
}

uint8_t* far_resolve(uint16_t segment, uint16_t offset) {
  if (segment < 1 || segment > g_regions.size()) return nullptr;
  const FarRegion& r = g_regions[segment - 1];
  // With size 16, offset 15 is the last that resolves.
  if (!r.base || offset >= r.size) return nullptr;
  return r.base + offset;
}

void vectors_reset() {
  for (auto& v : g_vectors) v = nullptr;
  g_regions.clear();
}

}  // namespace dos
