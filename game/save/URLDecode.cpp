// URL decoding over code points, collecting bytes and reading them in the chosen encoding.
#include "game/save/URLDecode.h"

#include <cstdint>
#include <vector>

namespace {

// Decodes URL-encoded text in two passes. The first walks the input as code points and turns each
// plain character, plus sign or escape into bytes of the chosen encoding, gathered in a ByteList.
// The second reads those bytes back as characters and writes UTF-8. The detour is needed because
// one character may be spread over several escapes: %E4%BD%A0 is three bytes but the single
// character U+4F60. Input that cannot be read becomes U+FFFD instead of stopping the decoding.
constexpr char32_t kReplacement = 0xFFFD;

// Writes cp in one to four bytes, six bits to each trailing byte. U+00E9 takes the second branch:
// 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point starting at bytes[i] (advancing i); U+FFFD for one byte that starts no valid
// UTF-8 sequence (overlong forms, surrogates and values past U+10FFFF included).
char32_t NextUtf8(const std::string& bytes, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte tells how many trailing bytes follow. 0x80 to 0xC1 and 0xF5 upwards give -1,
    // as no valid sequence starts with them.
    int extra = c >= 0xF5 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= bytes.size()) {
        ++i;
        return kReplacement;
    }
    // The mask keeps the payload bits of the lead byte. For E4 BD A0, extra is 2 and the mask
    // 0x0F, so cp goes 0x4, 0x13D, 0x4F60.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char t = b(i + static_cast<size_t>(k));
        if ((t & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again as
            // a possible start.
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    // Smallest value that needs each length, indexed by extra; anything below it is an overlong
    // form.
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

std::vector<char32_t> CodePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) out.push_back(NextUtf8(s, i));
    return out;
}

// The value of n hexadecimal digits at cps[at]; -1 when any is not one.
long Hex(const std::vector<char32_t>& cps, size_t at, int n) {
    // The caller makes sure that at + n does not pass the end; there is no bounds check here.
    long value = 0;
    for (int k = 0; k < n; ++k) {
        char32_t c = cps[at + static_cast<size_t>(k)];
        int digit = c >= '0' && c <= '9'   ? static_cast<int>(c - '0')
                    : c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
                    : c >= 'A' && c <= 'F' ? static_cast<int>(c - 'A' + 10)
                                           : -1;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool IsHigh(long u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(long u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Gathers the decoded bytes and reads them only in Decode, so that escapes next to each other can
// form one character.
class ByteList {
  public:
    explicit ByteList(UrlEncoding e) : e_(e) {}
    void AddByte(unsigned char b) { bytes_.push_back(static_cast<char>(b)); }
    // A character as its bytes in the encoding.
    void AddChar(char32_t cp) {
        if (e_ == UrlEncoding::UTF8) {
            AppendUtf8(bytes_, cp);
        } else {
            // Latin1 has one byte per character, so a character from U+0100 up is kept as a
            // question mark.
            AddByte(cp < 256 ? static_cast<unsigned char>(cp) : static_cast<unsigned char>('?'));
        }
    }
    std::string Decode() const {
        std::string out;
        if (e_ == UrlEncoding::Latin1) {
            // Each Latin1 byte is its own code point: E9 becomes U+00E9. The cast to unsigned
            // keeps bytes from 0x80 up from turning negative.
            for (char c : bytes_) AppendUtf8(out, static_cast<unsigned char>(c));
            return out;
        }
        for (size_t i = 0; i < bytes_.size();) AppendUtf8(out, NextUtf8(bytes_, i));
        return out;
    }

  private:
    UrlEncoding e_;
    std::string bytes_;
};

}  // namespace

std::string URLDecode::UrlDecode(const std::string& str) {
    return UrlDecode(str, UrlEncoding::UTF8);
}

std::string URLDecode::UrlDecode(const std::string& str, UrlEncoding e) {
    if (str.find_first_of("%+") == std::string::npos) return str;
    const std::vector<char32_t> cps = CodePoints(str);
    const size_t n = cps.size();
    ByteList list(e);
    for (size_t i = 0; i < n; ++i) {
        char32_t c = cps[i];
        if (c == '+') {
            list.AddByte(' ');
            continue;
        }
        // Two more characters must follow the percent sign. In %%41 the first % stands for itself
        // and the second starts an escape, giving %A.
        if (c == '%' && i + 2 < n && cps[i + 1] != '%') {
            // A %u too near the end for four digits goes to the two-digit branch, where u is no
            // digit, so the % is kept as text.
            if (cps[i + 1] == 'u' && i + 5 < n) {
                long unit = Hex(cps, i + 2, 4);
                if (unit >= 0) {
                    // Five steps here and one from the loop pass the six characters of %uXXXX.
                    i += 5;
                    // A high code unit and a low one in a row are one character.
                    if (IsHigh(unit) && i + 6 < n && cps[i + 1] == '%' && cps[i + 2] == 'u') {
                        long low = Hex(cps, i + 3, 4);
                        // Hex gives -1 for bad digits, which IsLow also refuses; the second escape
                        // is then left for the next round.
                        if (IsLow(low)) {
                            // %uD83D%uDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                            list.AddChar(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                         (static_cast<char32_t>(low) - 0xDC00));
                            i += 6;
                            continue;
                        }
                    }
                    // Half of a pair on its own is not a character, so it becomes U+FFFD.
                    list.AddChar(IsHigh(unit) || IsLow(unit) ? kReplacement
                                                             : static_cast<char32_t>(unit));
                    continue;
                }
            } else {
                long byte = Hex(cps, i + 1, 2);
                if (byte >= 0) {
                    list.AddByte(static_cast<unsigned char>(byte));
                    i += 2;
                    continue;
                }
            }
        }
        list.AddChar(c);
    }
    return list.Decode();
}
