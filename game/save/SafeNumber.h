// Numbers kept in memory only in masked form: the value XOR a mask of the build configuration.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "BuildConfig.h"

namespace safe_number {

// The 32-bit value of a hexadecimal text "0x..." (1 to 8 digits); compilation stops on
// anything else.
consteval uint32_t ParseMask(std::string_view text) {
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        throw "the mask must be written 0x followed by 1 to 8 hexadecimal digits";
    uint32_t value = 0;
    for (char c : text.substr(2)) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            throw "the mask has a character that is not a hexadecimal digit";
        }
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace safe_number

// The mask applied to the masked numbers (SAFE_NUMBER_MASK of config/build.conf).
inline constexpr uint32_t Mask = safe_number::ParseMask(buildconfig::SAFE_NUMBER_MASK);

// A 32-bit number held as the number XOR Mask.
struct SafeInteger {
    int32_t m_iValue = static_cast<int32_t>(Mask);

    SafeInteger() = default;
    SafeInteger(int32_t value)
        : m_iValue(static_cast<int32_t>(static_cast<uint32_t>(value) ^ Mask)) {}
    operator int32_t() const {
        return static_cast<int32_t>(static_cast<uint32_t>(m_iValue) ^ Mask);
    }
    std::string ToString() const { return std::to_string(static_cast<int32_t>(*this)); }
};

// A 64-bit number held with its low 32 bits XOR Mask and its high 32 bits as they are.
class SafeLong {
  public:
    int64_t m_lValue = static_cast<int64_t>(Mask);

    SafeLong() = default;
    SafeLong(int64_t value) : m_lValue(Apply(value)) {}
    operator int64_t() const { return Apply(m_lValue); }
    std::string ToString() const { return std::to_string(static_cast<int64_t>(*this)); }

  private:
    static int64_t Apply(int64_t v) {
        return static_cast<int64_t>(static_cast<uint64_t>(v) ^ static_cast<uint64_t>(Mask));
    }
};
