/*
 * Maps the encoding names that files declare to converter names, finds the encoding a document
 * declares near its start, and converts text between UTF-8, UTF-16 and other code pages.
 * declaredEncoding pulls the name out of an XML declaration or an HTML meta tag, and
 * encodingForName turns that name into an Encoding, asking iconv about names the tables lack.
 * UTF-16 is converted by hand here; every other page goes through convert and iconv. Every
 * conversion routine writes a replacement for input it cannot convert, adds one to the caller's
 * lost count for each, and keeps going.
 */
#include "xml/XmlEncoding.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

#include "xml/XmlEscape.h"

namespace tovik::xml {
namespace {

// Code page numbers used only inside this file to pick the three encodings that get their own
// EncodingKind; all others are looked up in kCodePages.
constexpr int kUtf8 = 65001;
constexpr int kUtf16LE = 1200;
constexpr int kUtf16BE = 1201;

// Encoding names as files declare them, and the code page each stands for.
struct EncodingAlias {
    const char* name;
    int codePage;
};
// Several aliases share one code page. Plain "utf-16", "unicode" and "ucs-2" count as
// little-endian, and only "utf-16be" and "unicodefffe" give big-endian.
constexpr EncodingAlias kAliases[] = {
    {"utf-8", kUtf8},       {"utf8", kUtf8},        {"utf-16", kUtf16LE},   {"utf-16le", kUtf16LE},
    {"ucs-2", kUtf16LE},    {"unicode", kUtf16LE},  {"utf-16be", kUtf16BE}, {"unicodefffe", kUtf16BE},
    {"us-ascii", 20127},    {"ascii", 20127},       {"windows-1250", 1250}, {"windows-1251", 1251},
    {"windows-1252", 1252}, {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},
    {"windows-1256", 1256}, {"windows-1257", 1257}, {"windows-1258", 1258}, {"x-cp1250", 1250},
    {"x-cp1251", 1251},     {"cp1252", 1252},       {"iso-8859-1", 28591},  {"iso_8859-1", 28591},
    {"latin1", 28591},      {"l1", 28591},          {"iso-ir-100", 28591},  {"cp819", 28591},
    {"ibm819", 28591},      {"iso-8859-2", 28592},  {"latin2", 28592},      {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},  {"iso-8859-5", 28595},  {"cyrillic", 28595},    {"iso-8859-6", 28596},
    {"arabic", 28596},      {"iso-8859-7", 28597},  {"greek", 28597},       {"iso-8859-8", 28598},
    {"hebrew", 28598},      {"iso-8859-9", 28599},  {"latin5", 28599},      {"iso-8859-13", 28603},
    {"iso-8859-15", 28605}, {"latin-9", 28605},     {"gb2312", 936},        {"gbk", 936},
    {"cp936", 936},         {"x-gbk", 936},         {"chinese", 936},       {"csgb2312", 936},
    {"gb_2312-80", 936},    {"iso-ir-58", 936},     {"gb18030", 54936},     {"big5", 950},
    {"cn-big5", 950},       {"x-x-big5", 950},      {"csbig5", 950},        {"shift_jis", 932},
    {"shift-jis", 932},     {"sjis", 932},          {"x-sjis", 932},        {"ms_kanji", 932},
    {"csshiftjis", 932},    {"windows-31j", 932},   {"cp932", 932},         {"euc-jp", 51932},
    {"x-euc-jp", 51932},    {"iso-2022-jp", 50220}, {"euc-kr", 949},        {"ks_c_5601-1987", 949},
    {"ks_c_5601", 949},     {"ksc_5601", 949},      {"ksc5601", 949},       {"korean", 949},
    {"iso-ir-149", 949},    {"cp949", 949},         {"koi8-r", 20866},      {"koi", 20866},
    {"koi8", 20866},        {"cskoi8r", 20866},     {"koi8-u", 21866},      {"ibm437", 437},
    {"cp437", 437},         {"ibm850", 850},        {"cp850", 850},         {"ibm866", 866},
    {"cp866", 866},         {"windows-874", 874},   {"tis-620", 874},       {"macintosh", 10000},
};

// What the platform's converter calls each code page.
struct CodePageName {
    int codePage;
    const char* converterName;
};
// Each code page in kAliases other than the three UTF ones needs an entry here to get its
// converter name; without one, encodingForName falls back to passing the declared name to iconv
// unchanged.
constexpr CodePageName kCodePages[] = {
    {20127, "ASCII"},       {1250, "CP1250"},      {1251, "CP1251"},       {1252, "CP1252"},
    {1253, "CP1253"},       {1254, "CP1254"},      {1255, "CP1255"},       {1256, "CP1256"},
    {1257, "CP1257"},       {1258, "CP1258"},      {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"},  {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"}, {936, "CP936"},        {54936, "GB18030"},     {950, "BIG5"},
    {932, "CP932"},         {51932, "EUC-JP"},     {50220, "ISO-2022-JP"}, {949, "CP949"},
    {20866, "KOI8-R"},      {21866, "KOI8-U"},     {437, "CP437"},         {850, "CP850"},
    {866, "CP866"},         {874, "CP874"},        {10000, "MACINTOSH"},
};

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Folds only ASCII letters, so bytes above 0x7F must match exactly; lengths must be equal, so
// "utf8" never matches "utf-8".
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// Naive scan that compares needle at every start from `from`; a `from` past the end just finds
// nothing.
size_t findIgnoreCase(std::string_view hay, std::string_view needle, size_t from = 0) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (equalsIgnoreCase(hay.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Value after "name=" at pos (quoted or not), within text.
std::string valueAt(std::string_view text, size_t pos) {
    // Blanks between "=" and the value are skipped, so `encoding = 'x'` yields "x".
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    // A quoted value runs to the matching quote; an unterminated quote gives an empty string, not
    // the rest of the tag.
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
        char quote = text[pos++];
        size_t end = text.find(quote, pos);
        if (end == std::string_view::npos) return {};
        return std::string(text.substr(pos, end - pos));
    }
    // An unquoted value stops at a blank, a quote, ';', '>' or '/'. For `content="text/html;
    // charset=utf-8"`, the search finds "charset=" inside the content value, and the closing '"'
    // ends the result at "utf-8".
    size_t end = pos;
    while (end < text.size() && !isBlank(text[end]) && text[end] != '"' && text[end] != '\'' &&
           text[end] != ';' && text[end] != '>' && text[end] != '/')
        ++end;
    return std::string(text.substr(pos, end - pos));
}

// Finds name, blanks, "=" and returns the position after "=".
size_t findPseudoAttribute(std::string_view tag, std::string_view name) {
    // The name can also match inside a longer word, so each occurrence is tried until one is
    // followed, after optional blanks, by "=".
    for (size_t at = findIgnoreCase(tag, name); at != std::string_view::npos;
         at = findIgnoreCase(tag, name, at + 1)) {
        size_t pos = at + name.size();
        while (pos < tag.size() && isBlank(tag[pos]))
            ++pos;
        if (pos < tag.size() && tag[pos] == '=') return pos + 1;
    }
    return std::string_view::npos;
}

// Only the start of a file is looked at for the encoding it names.
constexpr size_t kSniffLength = 4096;

} // namespace

// Alias lookup ignores ASCII case. A name in no alias leaves codePage at 0, which no kCodePages
// entry has, so it goes to the iconv check.
std::optional<Encoding> encodingForName(std::string_view name) {
    int codePage = 0;
    for (const EncodingAlias& alias : kAliases)
        if (equalsIgnoreCase(name, alias.name)) {
            codePage = alias.codePage;
            break;
        }
    if (codePage == kUtf8) return Encoding{EncodingKind::Utf8, {}};
    if (codePage == kUtf16LE) return Encoding{EncodingKind::Utf16LE, {}};
    if (codePage == kUtf16BE) return Encoding{EncodingKind::Utf16BE, {}};
    for (const CodePageName& page : kCodePages)
        if (page.codePage == codePage) return Encoding{EncodingKind::CodePage, page.converterName};
    // A name outside the table may still be one the converter knows.
    if (name.empty() || name.size() > 64) return std::nullopt;
    std::string converter(name);
    // The converter is only opened to test whether iconv knows the name, with UTF-8 as the target,
    // and is closed at once. The name is kept exactly as declared.
    iconv_t cd = iconv_open("UTF-8", converter.c_str());
    if (cd == iconv_t(-1)) return std::nullopt;
    iconv_close(cd);
    return Encoding{EncodingKind::CodePage, converter};
}

std::string declaredEncoding(std::string_view text) {
    std::string_view head = text.substr(0, kSniffLength);
    // The declaration is recognised only at the very first byte, so text with anything before
    // "<?xml" is handled by the HTML branch. A declaration without "?>" inside the first
    // kSniffLength bytes gives no encoding.
    if (head.starts_with("<?xml")) {
        size_t end = head.find("?>");
        if (end == std::string_view::npos) return {};
        std::string_view decl = head.substr(0, end);
        size_t value = findPseudoAttribute(decl, "encoding");
        return value == std::string_view::npos ? std::string() : valueAt(decl, value);
    }
    // Meta tags are only looked at when "<html" appears in the sniffed head; each "<meta" in turn
    // is checked for a charset pseudo-attribute.
    if (findIgnoreCase(head, "<html") == std::string_view::npos) return {};
    for (size_t meta = findIgnoreCase(head, "<meta"); meta != std::string_view::npos;
         meta = findIgnoreCase(head, "<meta", meta + 1)) {
        size_t end = head.find('>', meta);
        // A meta tag whose '>' lies beyond the sniffed head stops the search with no encoding,
        // even if a later tag would name one.
        if (end == std::string_view::npos) return {};
        std::string_view tag = head.substr(meta, end - meta);
        size_t value = findPseudoAttribute(tag, "charset");
        if (value != std::string_view::npos) return valueAt(tag, value);
    }
    return {};
}

// Strict check: the shortest form only, nothing above 0x10FFFF, no surrogate code points, and no
// sequence cut off at the end. For example C0 80 decodes to 0, which is below the two-byte minimum
// of 0x80, so it fails.
bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        size_t extra;
        uint32_t min;
        if ((c & 0xE0) == 0xC0)
            extra = 1, min = 0x80, c &= 0x1F;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, min = 0x800, c &= 0x0F;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, min = 0x10000, c &= 0x07;
        else
            return false;
        // There must be room for the lead byte plus `extra` continuation bytes; with exactly
        // `extra` bytes left, the sequence is cut off.
        if (size_t(end - p) <= extra) return false;
        uint32_t cp = c;
        for (size_t i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

// Appends to `out` without clearing it. A trailing odd byte is dropped, because only whole 16-bit
// units are read.
void appendUtf16AsUtf8(std::string& out, std::string_view bytes, bool bigEndian, size_t& lost) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) -> uint32_t {
        return bigEndian ? uint32_t(p[2 * i] << 8 | p[2 * i + 1]) : uint32_t(p[2 * i + 1] << 8 | p[2 * i]);
    };
    // The reserve assumes about one output byte per unit, a lower bound when the text is mostly
    // ASCII.
    out.reserve(out.size() + units);
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = unit(i);
        if (u < 0x80) {
            out.push_back(char(u));
            continue;
        }
        // A high surrogate joins with a following low one. D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600, and both units are used up.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            uint32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A surrogate left unpaired here, high or low, becomes U+FFFD and is counted as lost.
        if (u >= 0xD800 && u <= 0xDFFF) {
            ++lost;
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
}

// Appends to `out`, two bytes per unit in the chosen byte order; code points above 0xFFFF become
// surrogate pairs.
void appendUtf8AsUtf16(std::string& out, std::string_view text, bool bigEndian, size_t& lost) {
    auto put = [&](uint32_t u) {
        char hi = char(u >> 8), lo = char(u & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    };
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    out.reserve(out.size() + 2 * n);
    for (size_t i = 0; i < n;) {
        unsigned c = p[i];
        // 9 marks a byte that cannot start a sequence (a continuation byte or 0xF8 and above), so
        // the check below fails and it is replaced.
        size_t extra = c < 0x80             ? 0
                       : (c & 0xE0) == 0xC0 ? 1
                       : (c & 0xF0) == 0xE0 ? 2
                       : (c & 0xF8) == 0xF0 ? 3
                                            : 9;
        if (extra == 0) {
            put(c);
            ++i;
            continue;
        }
        // Each sequence is checked on its own, so invalid bytes cost one replacement each.
        if (extra <= 3 && isValidUtf8(text.substr(i, extra + 1))) {
            // The mask keeps the lead byte's payload bits: 0x1F for two-byte, 0x0F for three-byte
            // and 0x07 for four-byte sequences.
            uint32_t cp = c & (0x3F >> extra);
            for (size_t k = 1; k <= extra; ++k)
                cp = (cp << 6) | (p[i + k] & 0x3F);
            // F0 9F 98 80 decodes to 0x1F600; minus 0x10000 that is 0xF600, which gives the high
            // unit D800 + 0x3D = D83D and the low unit DC00 + 0x200 = DE00.
            if (cp >= 0x10000) {
                cp -= 0x10000;
                put(0xD800 + (cp >> 10));
                put(0xDC00 + (cp & 0x3FF));
            } else {
                put(cp);
            }
            i += extra + 1;
        } else {
            put(0xFFFD);
            ++lost;
            ++i;
        }
    }
}

// Appends the conversion of `in` to `out`. Returns false only when iconv cannot open the pair,
// leaving `out` as it was; otherwise every input byte is either converted or replaced.
bool convert(const std::string& from, const std::string& to, std::string_view in, std::string& out,
             size_t& lost) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == iconv_t(-1)) return false;
    const bool toUtf8 = equalsIgnoreCase(to, "UTF-8");
    const bool fromUtf8 = equalsIgnoreCase(from, "UTF-8");
    // iconv's signature takes non-const input pointers; the input is only read.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t base = out.size();
    // The buffer is sized ahead and grown by doubling on E2BIG. Pointers are rebuilt from `used`
    // on every pass because resizing may move the string's storage.
    out.resize(base + in.size() * 2 + 16);
    size_t used = base;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = size_t(dst - out.data());
        // A result other than -1 means all input was consumed.
        if (r != size_t(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or a sequence cut off at the end: replace one character and go on.
        size_t skip = 1;
        if (fromUtf8) {
            auto lead = static_cast<unsigned char>(*src);
            // For UTF-8 input, the bad sequence is skipped as a whole, cut short at the first byte
            // that is not a continuation byte. E2 82 41 has a lead byte for three bytes, but 41
            // stops it at two, so 41 is converted next.
            skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            size_t k = 1;
            while (k < skip && k < srcLeft && (static_cast<unsigned char>(src[k]) & 0xC0) == 0x80)
                ++k;
            skip = k;
        }
        // The replacement is U+FFFD for UTF-8 output and '?' for other targets.
        const std::string_view replacement = toUtf8 ? "\xEF\xBF\xBD" : "?";
        if (out.size() - used < replacement.size()) out.resize(out.size() * 2);
        std::memcpy(out.data() + used, replacement.data(), replacement.size());
        used += replacement.size();
        src += skip;
        srcLeft -= skip;
        ++lost;
        // Resets the converter's shift state so the next sequence starts fresh after the skipped
        // bytes.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state the output encoding needs.
    for (;;) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        // A null input asks iconv to write any closing shift sequence the output encoding needs;
        // the buffer is grown until it fits.
        size_t r = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        used = size_t(dst - out.data());
        if (r != size_t(-1) || errno != E2BIG) break;
        out.resize(out.size() * 2 + 16);
    }
    // Trims the spare capacity, so `out` ends right after the converted text.
    out.resize(used);
    iconv_close(cd);
    return true;
}

} // namespace tovik::xml
