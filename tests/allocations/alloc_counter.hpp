#pragma once
// Counts heap allocations made through the global operator new, so the allocation tests
// and the benchmarks can hold the engine to "no heap allocation in the steady state of a
// frame". Counting is per thread and only while a CountDuring() call runs, so whatever
// gtest, the benchmark library or another thread allocates around the measured code is
// left out.
//
// The counting operator new is the implementation part at the end of this file. Exactly
// one source file of an executable that wants it defines LANEFIRE_ALLOC_COUNTER_IMPLEMENTATION
// before including this header. Replacing operator new affects the whole executable,
// which is why only the allocation tests and the bench do it, each in its own executable.
//
// To find out what allocated: break on lanefire::alloc::detail::Counted in gdb, or run
// with LANEFIRE_ALLOC_BACKTRACE=1 to print a backtrace of every counted allocation.
//
// AddressSanitizer brings its own operator new (and needs it for its new/delete checks),
// so under it nothing is replaced: the sanitizer's allocation hook counts instead, which
// sees malloc as well as new.

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define LANEFIRE_ALLOC_COUNTER_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LANEFIRE_ALLOC_COUNTER_UNDER_ASAN 1
#endif
#endif

namespace lanefire::alloc {

namespace detail {
struct Counters {
    std::uint64_t count = 0;
    bool on = false;
};
// Constant-initialised, so operator new can touch it at any time, even during start-up.
inline constinit thread_local Counters t_counters{};
} // namespace detail

/// Runs `work` and returns how many allocations it made on this thread. Nests: an inner
/// count is part of the outer one.
template <class F>
std::uint64_t CountDuring(F&& work) {
    detail::Counters& c = detail::t_counters;
    struct Restore {
        detail::Counters& c;
        bool was;
        ~Restore() { c.on = was; }
    } restore{c, c.on};
    const std::uint64_t before = c.count;
    c.on = true;
    static_cast<F&&>(work)();
    return c.count - before;
}

} // namespace lanefire::alloc

// ---------------------------------------------------------------------------------------
// The counting operator new and delete (one source file per executable).

#if defined(LANEFIRE_ALLOC_COUNTER_IMPLEMENTATION)

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#include <unistd.h>
#endif

namespace lanefire::alloc::detail {

// Out of line and named, so a debugger can stop on every counted allocation.
[[gnu::noinline]] void Counted(std::size_t size) noexcept {
    static const bool trace = std::getenv("LANEFIRE_ALLOC_BACKTRACE") != nullptr;
    if (!trace)
        return;
#if __has_include(<execinfo.h>)
    // Counting is off meanwhile: the first backtrace() loads the unwinder, which allocates.
    t_counters.on = false;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "counted allocation of %zu bytes:\n", size);
    if (write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0)
        return;
    void* frames[32];
    backtrace_symbols_fd(frames, backtrace(frames, 32), STDERR_FILENO);
    t_counters.on = true;
#else
    (void)size;
#endif
}

} // namespace lanefire::alloc::detail

#if defined(LANEFIRE_ALLOC_COUNTER_UNDER_ASAN)

// Part of the sanitizer runtime's public interface; declared here because g++ ships the
// runtime without its headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace lanefire::alloc::detail {
namespace {
void OnAllocate(const volatile void*, std::size_t size) {
    if (t_counters.on) {
        ++t_counters.count;
        Counted(size);
    }
}
void OnFree(const volatile void*) {}
[[maybe_unused]] const int g_hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree);
} // namespace
} // namespace lanefire::alloc::detail

#else

namespace lanefire::alloc::detail {
namespace {

void* Allocate(std::size_t size, std::size_t alignment) {
    if (t_counters.on) {
        ++t_counters.count;
        Counted(size);
    }
    if (size == 0)
        size = 1;
    for (;;) {
        void* p =
            alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__
                ? std::malloc(size)
                : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        if (p)
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateOrNull(std::size_t size, std::size_t alignment) noexcept {
    try {
        return Allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

} // namespace
} // namespace lanefire::alloc::detail

// Every replaceable form, so none of them falls back to the library's uncounted one.
void* operator new(std::size_t n) {
    return lanefire::alloc::detail::Allocate(n, 0);
}
void* operator new[](std::size_t n) {
    return lanefire::alloc::detail::Allocate(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return lanefire::alloc::detail::Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return lanefire::alloc::detail::Allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return lanefire::alloc::detail::AllocateOrNull(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return lanefire::alloc::detail::AllocateOrNull(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return lanefire::alloc::detail::AllocateOrNull(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return lanefire::alloc::detail::AllocateOrNull(n, static_cast<std::size_t>(a));
}

// malloc and aligned_alloc both hand out memory that free() takes back.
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

#endif // AddressSanitizer or the replacement

#endif // LANEFIRE_ALLOC_COUNTER_IMPLEMENTATION
