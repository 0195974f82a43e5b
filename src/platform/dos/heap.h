// The program's heap, as the suite measures it: allocations that a program
// tests against the largest free block go through here. Its capacity is the
// setting ZEVANORT_HEAP in bytes (unset: no limit below 2 GB), so that a short
// heap can be tried.
#pragma once

#include <cstdint>

namespace heap {

// Largest block that can be had now (MaxAvail).
uint32_t max_avail();
// A block of size bytes, or null when the heap cannot give it.
void* get(uint32_t size);
void release(void* p, uint32_t size);
// Sets the capacity (for tests); 0 restores the setting's value.
void set_capacity(uint32_t bytes);

// A memory size setting of the environment (ZEVANORT_HEAP,
// ZEVANORT_PAGE_MEMORY): its decimal number of bytes, at most 2147483647,
// or fallback when it is unset or not a number.
uint32_t size_setting(const char* name, uint32_t fallback);

}  // namespace heap
