// Differences between the C++ libraries the app is built with, in one place. The browser
// build's library has coroutines only under std::experimental, no floating-point
// std::from_chars or std::to_chars and no std::bit_cast, and the page has one thread; elsewhere
// the standard ones are used as they are.
#pragma once

#include <bit>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#endif

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_bit_cast)
// The browser build's library predates std::bit_cast; the compiler has the builtin.
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

namespace engine {

// The browser build runs on one thread (it is linked without pthreads): work meant for a thread
// of its own is done there on the thread that asks for it.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

// Hands control back to the host between frames where the host needs it to draw and to take
// input (the browser); a frame that already waited has done so.
inline void YieldFrame() {
#if defined(__EMSCRIPTEN__)
    emscripten_sleep(0);
#endif
}

// Waits ms before the next frame; in the browser the page runs meanwhile (it shows the frame
// and takes input).
inline void PauseFrame(uint32_t ms) {
#if defined(__EMSCRIPTEN__)
    emscripten_sleep(ms);
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
#endif
}

// std::from_chars for integers and floating point (the general format), with its result.
template <typename T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__EMSCRIPTEN__)
    if constexpr (std::is_floating_point_v<T>) {
        // strtod takes more than from_chars does: leading space, '+' and hexadecimal.
        const char* p = first;
        if (p != last && *p == '-') ++p;
        if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                           *p == 'I' || *p == 'n' || *p == 'N')) {
            return {first, std::errc::invalid_argument};
        }
        // "0x1p3" is the number 0 followed by other text, as from_chars reads it.
        const char* stopAt = last;
        if (last - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) stopAt = p + 1;
        std::string text(first, stopAt);
        char* end = nullptr;
        errno = 0;
        long double parsed = std::strtold(text.c_str(), &end);
        if (end == text.c_str()) return {first, std::errc::invalid_argument};
        const char* stop = first + (end - text.c_str());
        if (errno == ERANGE ||
            (std::isfinite(parsed) && std::fabs(parsed) > std::numeric_limits<T>::max()))
            return {stop, std::errc::result_out_of_range};
        value = static_cast<T>(parsed);
        return {stop, std::errc{}};
    } else {
        return std::from_chars(first, last, value);
    }
#else
    return std::from_chars(first, last, value);
#endif
}

// std::to_chars for integers and the shortest text that reads back as the same float.
template <typename T>
std::to_chars_result ToChars(char* first, char* last, T value) {
#if defined(__EMSCRIPTEN__)
    if constexpr (std::is_floating_point_v<T>) {
        char buf[64];
        int n = 0;
        for (int precision = 1; precision <= std::numeric_limits<T>::max_digits10; ++precision) {
            n = std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
            if (static_cast<T>(std::strtod(buf, nullptr)) == value || !std::isfinite(value)) break;
        }
        if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
        std::memcpy(first, buf, static_cast<size_t>(n));
        return {first + n, std::errc{}};
    } else {
        return std::to_chars(first, last, value);
    }
#else
    return std::to_chars(first, last, value);
#endif
}

}  // namespace engine
