/*
 * Counts the bytes handed out by malloc against a settable capacity, so that requests fail once
 * the allowance is used up.
 */
#include "platform/dos/heap.h"

#include <cstdlib>
#include <string>

namespace heap {
namespace {

constexpr uint32_t kUnlimited = 0x7FFFFFFF;
uint32_t g_capacity = 0;  // 0: not yet read from the setting
uint32_t g_used = 0;

uint32_t capacity() {
  if (g_capacity == 0) g_capacity = size_setting("ZEVANORT_HEAP", kUnlimited);
  return g_capacity;
}

}  // namespace

uint32_t max_avail() {
  uint32_t cap = capacity();
  // The capacity can be set below what is in use; the test keeps the subtraction from wrapping.
  return g_used >= cap ? 0 : cap - g_used;
}

void* get(uint32_t size) {
  if (size > max_avail()) return nullptr;
  void* p = std::malloc(size ? size : 1);
  if (!p) return nullptr;
  g_used += size;
  return p;
}

// The size must be the one given to get(), as no block records its own.
void release(void* p, uint32_t size) {
  if (!p) return;
  std::free(p);
  g_used = size > g_used ? 0 : g_used - size;
}

uint32_t size_setting(const char* name, uint32_t fallback) {
  const char* s = std::getenv(name);
  if (!s) return fallback;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s, &end, 10);
  // An empty value or "64k" gives the fallback.
  if (end == s || *end != '\0') return fallback;
  return v > kUnlimited ? kUnlimited : static_cast<uint32_t>(v);
}

void set_capacity(uint32_t bytes) {
  g_capacity = bytes;
  if (bytes == 0) capacity();
}

}  // namespace heap
