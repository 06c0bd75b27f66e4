// A counting allocator for the benchmarks: replaces the global operator new and delete of the
// program that includes it (include it from exactly one file of a benchmark program). While
// counting is on, every allocation through operator new is counted; with PP_ALLOC_TRACE=1 in the
// environment each counted allocation also prints its call stack to stderr.
#pragma once

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloc_counter {

inline std::atomic<bool> gCounting{false};
inline std::atomic<long> gCount{0};
inline thread_local bool tInside = false;

inline void Note() {
    if (!gCounting.load(std::memory_order_relaxed) || tInside) return;
    gCount.fetch_add(1, std::memory_order_relaxed);
    static const bool trace = std::getenv("PP_ALLOC_TRACE") != nullptr;
    if (!trace) return;
    tInside = true;
    void* frames[24];
    const int n = ::backtrace(frames, 24);
    ::write(2, "---- allocation\n", 16);
    ::backtrace_symbols_fd(frames, n, 2);
    tInside = false;
}

// Counts the allocations made while it lives.
class Scope {
  public:
    Scope() : start_(gCount.load()) { gCounting = true; }
    ~Scope() { gCounting = false; }
    long count() const { return gCount.load() - start_; }

  private:
    long start_;
};

inline void* Allocate(std::size_t n) {
    Note();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t n, std::align_val_t a) {
    Note();
    const std::size_t align = static_cast<std::size_t>(a);
    const std::size_t size = (n + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
    throw std::bad_alloc();
}

}  // namespace alloc_counter

void* operator new(std::size_t n) {
    return alloc_counter::Allocate(n);
}
void* operator new[](std::size_t n) {
    return alloc_counter::Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    alloc_counter::Note();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    alloc_counter::Note();
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return alloc_counter::AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return alloc_counter::AllocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
