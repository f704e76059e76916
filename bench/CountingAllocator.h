#pragma once
// The benchmarks' counting allocator: every operator new of the program goes
// through here and is counted, so a benchmark can tell how many heap
// allocations a game frame makes. Include it in one source file of a
// benchmark program only (each .cpp in bench/ is a program of its own): it
// replaces the program's global operators new and delete.

#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace gyrel::bench {

/// Allocations through operator new since the program started, all threads.
inline std::atomic<long long> gAllocations{0};
/// When set, called after each counted allocation (a benchmark samples call
/// stacks with it); it runs inside operator new, so it must not allocate
/// unless it guards against its own re-entry.
inline void (*gAllocationHook)() = nullptr;

inline long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }

namespace detail {

inline void Count() {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gAllocationHook) gAllocationHook();
}

inline void* Allocate(std::size_t n) {
  Count();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t n, std::align_val_t a) {
  Count();
  const std::size_t align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}

inline void* AllocateOrNull(std::size_t n) noexcept {
  Count();
  return std::malloc(n ? n : 1);
}

}  // namespace detail
}  // namespace gyrel::bench

void* operator new(std::size_t n) { return gyrel::bench::detail::Allocate(n); }
void* operator new[](std::size_t n) { return gyrel::bench::detail::Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return gyrel::bench::detail::AllocateOrNull(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return gyrel::bench::detail::AllocateOrNull(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return gyrel::bench::detail::AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return gyrel::bench::detail::AllocateAligned(n, a);
}
// Every operator new above takes its memory from malloc (or aligned_alloc),
// so free is the matching release; the compiler cannot see that pairing
// through the replaced operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
