/*
 * Converts between plain text and XML/HTML character references, in both directions. appendEscaped
 * writes the five markup characters as named references. appendUnescaped finds each "&" and the
 * ";" that closes it, then passes the text between them to resolveReference. resolveReference
 * tries an exact name, then a lowercased name or a decimal or hexadecimal number. appendUtf8
 * writes the resulting code point. A code point of 0 means "no reference" throughout, so text that
 * fails to resolve is copied literally.
 */
#include "xml/XmlEscape.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tovik::xml {
namespace {

struct NamedReference {
    const char* name;
    uint32_t codePoint;
};

// The named character references of HTML 4, plus "apos" from XML.
constexpr NamedReference kNamedReferences[] = {
    {"quot", 34},     {"amp", 38},      {"lt", 60},        {"gt", 62},       {"apos", 39},
    {"OElig", 338},   {"oelig", 339},   {"Scaron", 352},   {"scaron", 353},  {"Yuml", 376},
    {"circ", 710},    {"tilde", 732},   {"ensp", 8194},    {"emsp", 8195},   {"thinsp", 8201},
    {"zwnj", 8204},   {"zwj", 8205},    {"lrm", 8206},     {"rlm", 8207},    {"ndash", 8211},
    {"mdash", 8212},  {"lsquo", 8216},  {"rsquo", 8217},   {"sbquo", 8218},  {"ldquo", 8220},
    {"rdquo", 8221},  {"bdquo", 8222},  {"dagger", 8224},  {"Dagger", 8225}, {"permil", 8240},
    {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364},    {"nbsp", 160},    {"iexcl", 161},
    {"cent", 162},    {"pound", 163},   {"curren", 164},   {"yen", 165},     {"brvbar", 166},
    {"sect", 167},    {"uml", 168},     {"copy", 169},     {"ordf", 170},    {"laquo", 171},
    {"not", 172},     {"shy", 173},     {"reg", 174},      {"macr", 175},    {"deg", 176},
    {"plusmn", 177},  {"sup2", 178},    {"sup3", 179},     {"acute", 180},   {"micro", 181},
    {"para", 182},    {"middot", 183},  {"cedil", 184},    {"sup1", 185},    {"ordm", 186},
    {"raquo", 187},   {"frac14", 188},  {"frac12", 189},   {"frac34", 190},  {"iquest", 191},
    {"Agrave", 192},  {"Aacute", 193},  {"Acirc", 194},    {"Atilde", 195},  {"Auml", 196},
    {"Aring", 197},   {"AElig", 198},   {"Ccedil", 199},   {"Egrave", 200},  {"Eacute", 201},
    {"Ecirc", 202},   {"Euml", 203},    {"Igrave", 204},   {"Iacute", 205},  {"Icirc", 206},
    {"Iuml", 207},    {"ETH", 208},     {"Ntilde", 209},   {"Ograve", 210},  {"Oacute", 211},
    {"Ocirc", 212},   {"Otilde", 213},  {"Ouml", 214},     {"times", 215},   {"Oslash", 216},
    {"Ugrave", 217},  {"Uacute", 218},  {"Ucirc", 219},    {"Uuml", 220},    {"Yacute", 221},
    {"THORN", 222},   {"szlig", 223},   {"agrave", 224},   {"aacute", 225},  {"acirc", 226},
    {"atilde", 227},  {"auml", 228},    {"aring", 229},    {"aelig", 230},   {"ccedil", 231},
    {"egrave", 232},  {"eacute", 233},  {"ecirc", 234},    {"euml", 235},    {"igrave", 236},
    {"iacute", 237},  {"icirc", 238},   {"iuml", 239},     {"eth", 240},     {"ntilde", 241},
    {"ograve", 242},  {"oacute", 243},  {"ocirc", 244},    {"otilde", 245},  {"ouml", 246},
    {"divide", 247},  {"oslash", 248},  {"ugrave", 249},   {"uacute", 250},  {"ucirc", 251},
    {"uuml", 252},    {"yacute", 253},  {"thorn", 254},    {"yuml", 255},    {"fnof", 402},
    {"Alpha", 913},   {"Beta", 914},    {"Gamma", 915},    {"Delta", 916},   {"Epsilon", 917},
    {"Zeta", 918},    {"Eta", 919},     {"Theta", 920},    {"Iota", 921},    {"Kappa", 922},
    {"Lambda", 923},  {"Mu", 924},      {"Nu", 925},       {"Xi", 926},      {"Omicron", 927},
    {"Pi", 928},      {"Rho", 929},     {"Sigma", 931},    {"Tau", 932},     {"Upsilon", 933},
    {"Phi", 934},     {"Chi", 935},     {"Psi", 936},      {"Omega", 937},   {"alpha", 945},
    {"beta", 946},    {"gamma", 947},   {"delta", 948},    {"epsilon", 949}, {"zeta", 950},
    {"eta", 951},     {"theta", 952},   {"iota", 953},     {"kappa", 954},   {"lambda", 955},
    {"mu", 956},      {"nu", 957},      {"xi", 958},       {"omicron", 959}, {"pi", 960},
    {"rho", 961},     {"sigmaf", 962},  {"sigma", 963},    {"tau", 964},     {"upsilon", 965},
    {"phi", 966},     {"chi", 967},     {"psi", 968},      {"omega", 969},   {"thetasym", 977},
    {"upsih", 978},   {"piv", 982},     {"bull", 8226},    {"hellip", 8230}, {"prime", 8242},
    {"Prime", 8243},  {"oline", 8254},  {"frasl", 8260},   {"weierp", 8472}, {"image", 8465},
    {"real", 8476},   {"trade", 8482},  {"alefsym", 8501}, {"larr", 8592},   {"uarr", 8593},
    {"rarr", 8594},   {"darr", 8595},   {"harr", 8596},    {"crarr", 8629},  {"lArr", 8656},
    {"uArr", 8657},   {"rArr", 8658},   {"dArr", 8659},    {"hArr", 8660},   {"forall", 8704},
    {"part", 8706},   {"exist", 8707},  {"empty", 8709},   {"nabla", 8711},  {"isin", 8712},
    {"notin", 8713},  {"ni", 8715},     {"prod", 8719},    {"sum", 8721},    {"minus", 8722},
    {"lowast", 8727}, {"radic", 8730},  {"prop", 8733},    {"infin", 8734},  {"ang", 8736},
    {"and", 8743},    {"or", 8744},     {"cap", 8745},     {"cup", 8746},    {"int", 8747},
    {"there4", 8756}, {"sim", 8764},    {"cong", 8773},    {"asymp", 8776},  {"ne", 8800},
    {"equiv", 8801},  {"le", 8804},     {"ge", 8805},      {"sub", 8834},    {"sup", 8835},
    {"nsub", 8836},   {"sube", 8838},   {"supe", 8839},    {"oplus", 8853},  {"otimes", 8855},
    {"perp", 8869},   {"sdot", 8901},   {"lceil", 8968},   {"rceil", 8969},  {"lfloor", 8970},
    {"rfloor", 8971}, {"lang", 9001},   {"rang", 9002},    {"loz", 9674},    {"spades", 9824},
    {"clubs", 9827},  {"hearts", 9829}, {"diams", 9830},
};
// The entry count is checked at compile time, so adding or removing a reference without updating
// this number stops the build.
static_assert(std::size(kNamedReferences) == 253);

// A reference body is at most this long ("&" + body + ";").
constexpr size_t kMaxReferenceBody = 9;

// Linear, case-sensitive scan of the table; 0 is the not-found result, which no entry uses.
uint32_t lookupName(std::string_view name) {
    for (const NamedReference& ref : kNamedReferences)
        if (name == ref.name) return ref.codePoint;
    return 0;
}

// Expects lowercase input, since resolveReference lowercases the body first, and returns 0 for
// empty, non-digit, out-of-range or surrogate values. The range check runs after each digit, so
// the value is at most 0x10FFFF before the next multiply and cannot overflow 32 bits. Leading
// zeros are accepted, and "&#0;" yields 0 and so stays literal.
uint32_t parseNumber(std::string_view digits, unsigned base) {
    if (digits.empty()) return 0;
    uint32_t value = 0;
    for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else
            return 0;
        value = value * base + d;
        if (value > 0x10FFFF) return 0;
    }
    if (value >= 0xD800 && value <= 0xDFFF) return 0; // a lone surrogate is no character
    return value;
}

} // namespace

// Writes 1 to 4 bytes by range. For example, 8364 (0x20AC) is below 0x10000, so it becomes 0xE0|2,
// 0x80|2, 0x80|0x2C, which is E2 82 AC. Values above 0x10FFFF or in the surrogate range are not
// rejected here.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// The length cap also makes the copy into the fixed nine-byte buffer below safe from overrun.
uint32_t resolveReference(std::string_view body) {
    if (body.empty() || body.size() > kMaxReferenceBody) return 0;
    // Exact spelling first, so that pairs differing only in case (Dagger, dagger) both
    // resolve; any other capitals are read as small letters.
    if (body[0] != '#')
        if (uint32_t cp = lookupName(body)) return cp;
    // Lowercasing turns "#X" into "#x" and hex digits A–F into a–f, so "#X20AC" resolves to 8364
    // just as "#x20ac" does. A name that missed the exact lookup, such as "AMP", then matches
    // "amp" (38). "DAGGER" falls through to "dagger" (8224), not "Dagger".
    std::array<char, kMaxReferenceBody> lower{};
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    std::string_view name(lower.data(), body.size());
    if (name[0] == '#') {
        // "#x" with no digits passes an empty string to parseNumber and gives 0.
        if (name.size() > 1 && name[1] == 'x') return parseNumber(name.substr(2), 16);
        return parseNumber(name.substr(1), 10);
    }
    return lookupName(name);
}

// run marks the start of the stretch not yet copied, so unchanged text is appended in bulk rather
// than byte by byte.
void appendEscaped(std::string& out, std::string_view value) {
    size_t run = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char* ref;
        switch (value[i]) {
        case '<':
            ref = "&lt;";
            break;
        case '>':
            ref = "&gt;";
            break;
        case '&':
            ref = "&amp;";
            break;
        case '"':
            ref = "&quot;";
            break;
        case '\'':
            ref = "&apos;";
            break;
        default:
            continue;
        }
        // Flushes the pending plain text before the reference, keeping the output in order.
        out.append(value.data() + run, i - run);
        out.append(ref);
        run = i + 1;
    }
    out.append(value.data() + run, value.size() - run);
}

// The output is never rescanned, so "&amp;lt;" becomes "&lt;", not "<".
void appendUnescaped(std::string& out, std::string_view value) {
    size_t pos = 0;
    for (;;) {
        size_t amp = value.find('&', pos);
        if (amp == std::string_view::npos) {
            out.append(value.substr(pos));
            return;
        }
        out.append(value.substr(pos, amp - pos));
        // Limits the search for ";" to the largest body resolveReference accepts. The ";" may sit
        // at most at amp + 1 + 9, which lies below this bound. A longer candidate is left as
        // literal text without scanning the rest of the value.
        size_t limit = std::min(value.size(), amp + 2 + kMaxReferenceBody);
        size_t semi = amp + 1;
        while (semi < limit && value[semi] != ';')
            ++semi;
        uint32_t cp = 0;
        // When no ";" falls inside the limit, cp stays 0 and the "&" is kept literally.
        if (semi < limit) cp = resolveReference(value.substr(amp + 1, semi - amp - 1));
        if (cp != 0) {
            appendUtf8(out, cp);
            pos = semi + 1;
        } else {
            // Only the "&" is consumed, so the next search starts right after it. A later "&"
            // inside the same stretch can still be resolved, for example "&&amp;" becomes "&&".
            out.push_back('&');
            pos = amp + 1;
        }
    }
}

} // namespace tovik::xml
