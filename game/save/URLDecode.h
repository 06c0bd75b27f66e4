// Decoding of URL-encoded text: + for a space, %XX bytes and %uXXXX characters.
#pragma once

#include <string>

// The encoding of the decoded bytes (and of characters that stand for themselves).
enum class UrlEncoding { UTF8, Latin1 };

class URLDecode {
  public:
    // UrlDecode(str, UTF8).
    static std::string UrlDecode(const std::string& str);
    // str (UTF-8) decoded from left to right: + is a space; % and two hexadecimal digits is a
    // byte; %u and four hexadecimal digits is a UTF-16 code unit (a high and a low one in a
    // row make one character); any other % stands for itself, as does every other character.
    // The bytes are read in e at the end (a byte sequence e cannot read becomes U+FFFD). A
    // text with neither % nor + comes back as it is. The result is UTF-8.
    static std::string UrlDecode(const std::string& str, UrlEncoding e);
};
