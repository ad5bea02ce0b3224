#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovik::xml {

// Appends value with < & > " ' written as references, everything else as it is.
void appendEscaped(std::string& out, std::string_view value);

// Appends value with character references (decimal, hexadecimal and the named ones of
// HTML 4 plus "apos") replaced; anything that is not a reference stays as it is.
void appendUnescaped(std::string& out, std::string_view value);

// Code point of a reference body (the text between "&" and ";"), 0 when it is none.
uint32_t resolveReference(std::string_view body);

// Appends the UTF-8 form of a code point (which must be a valid scalar value).
void appendUtf8(std::string& out, uint32_t codePoint);

} // namespace tovik::xml
