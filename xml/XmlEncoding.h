#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovik::xml {

enum class EncodingKind { Utf8, Utf16LE, Utf16BE, CodePage };

struct Encoding {
    EncodingKind kind = EncodingKind::Utf8;
    std::string converterName; // iconv name, for code pages
};

// Maps a declared encoding name to what reads and writes it; nullopt when unknown.
std::optional<Encoding> encodingForName(std::string_view name);

// Value of the encoding pseudo-attribute of a leading <?xml ...?> declaration, or of the
// charset of an HTML meta element when the text is HTML; empty when none is named.
std::string declaredEncoding(std::string_view text);

bool isValidUtf8(std::string_view bytes);

// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD and are counted in lost.
void appendUtf16AsUtf8(std::string& out, std::string_view bytes, bool bigEndian, size_t& lost);
// UTF-8 to UTF-16. Invalid sequences become U+FFFD and are counted in lost.
void appendUtf8AsUtf16(std::string& out, std::string_view text, bool bigEndian, size_t& lost);

// Conversion through iconv. Bytes that cannot be converted are replaced (U+FFFD when
// converting to UTF-8, "?" otherwise) and counted in lost. False when the converter
// cannot be opened.
[[nodiscard]] bool convert(const std::string& from, const std::string& to, std::string_view in,
                           std::string& out, size_t& lost);

} // namespace tovik::xml
