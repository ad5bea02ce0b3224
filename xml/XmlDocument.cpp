/*
 * Holds a whole XML document as one UTF-8 string plus an index of element records, so reads and
 * edits work on the text itself. Record 0 stands for the document, and position 0 serves as "none"
 * in every link. parse builds the index in one pass, linking each record to its parent and
 * siblings and keeping attribute spans as offsets relative to the start tag. A cursor of parent,
 * current and last-left child positions drives findElement, enterElement and leaveElement. The
 * edit methods replace text in place and adjust offsets and lengths. Attribute edits defer moving
 * the elements that follow until flushPending runs. load decodes file bytes into the text before
 * parsing, save converts the text to the declared encoding, and each step appends records to the
 * result text.
 */
#include "xml/XmlDocument.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unordered_map>

#include "xml/InputFile.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlEscape.h"

namespace tovik {

using xml::Encoding;
using xml::EncodingKind;

// addEvent indexes kEventLayouts by these values, so this order and the order of that table must
// stay the same.
enum class XmlDocument::Event : uint8_t {
    Read,
    Write,
    FileError,
    Bom,
    NullsRemoved,
    EndianSwap,
    TruncationError,
    Utf8Detection,
    ConvertedTo,
    ConvertedFrom,
    ConversionLoss,
    UnterminatedTagSyntax,
    FirstTagSyntax,
    DoctypeTagSyntax,
    ExclamationTagSyntax,
    CommentTagSyntax,
    CdataSectionSyntax,
    RootHasSibling,
    NoRootElement,
    LoneEndTag,
    UnendedStartTag,
};

namespace {

// Result records: element name, its text attribute and its number attribute, by event.
struct EventLayout {
    const char* name;
    const char* textAttribute;
    const char* numberAttribute;
};
// One entry per Event, in enum order. For example, Bom with "UTF-8" and 3 is written as <bom
// encoding="UTF-8" length="3"/>.
constexpr EventLayout kEventLayouts[] = {
    {"read", "encoding", "length"},
    {"write", "encoding", "length"},
    {"file_error", "msg", "n"},
    {"bom", "encoding", "length"},
    {"nulls_removed", "type", "count"},
    {"endian_swap", "encoding", "length"},
    {"truncation_error", "type", "length"},
    {"utf8_detection", "encoding", "length"},
    {"converted_to", "encoding", "length"},
    {"converted_from", "encoding", "length"},
    {"conversion_loss", "encoding", "count"},
    {"unterminated_tag_syntax", "tagname", "offset"},
    {"first_tag_syntax", "type", "offset"},
    {"doctype_tag_syntax", "type", "offset"},
    {"exclamation_tag_syntax", "type", "offset"},
    {"comment_tag_syntax", "type", "offset"},
    {"cdata_section_syntax", "type", "offset"},
    {"root_has_sibling", "tagname", "offset"},
    {"no_root_element", "type", "length"},
    {"lone_end_tag", "tagname", "offset"},
    {"unended_start_tag", "tagname", "offset"},
};

// Records stop being added once the result text is longer than this.
constexpr size_t kResultLimit = 999;
// Names quoted in result records are cut to this length.
constexpr size_t kQuotedNameLimit = 64;
// Offsets are 32-bit, so the text must stay below 4 GiB.
constexpr size_t kMaxText = std::numeric_limits<uint32_t>::max() - 1;

constexpr uint16_t kRecordEmpty = 1;   // <name .../>
constexpr uint16_t kRecordUnended = 2; // start tag that was never ended
// The attributes are read from the start tag itself: it was edited, or its attributes do
// not fit the spans the parse records.
constexpr uint16_t kRecordRescan = 4;
// Spans are 16-bit offsets into their start tag.
constexpr size_t kMaxSpan = 0xFFFF;

// Characters that end a tag or attribute name.
constexpr std::array<bool, 256> makeNameStops() {
    // NUL is included so that a name scan stops at the string's terminating zero byte without a
    // separate bounds check.
    std::array<bool, 256> stops{};
    for (unsigned char c : std::string_view(" \t\r\n/>=<\"'", 11))
        stops[c] = true;
    stops[0] = true;
    return stops;
}
constexpr std::array<bool, 256> kNameStop = makeNameStops();

bool isNameStop(char c) {
    return kNameStop[static_cast<unsigned char>(c)];
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Bytes 0x80 and above count as name starts, so UTF-8 names pass without being decoded. Digits,
// "-" and "." may appear later in a name but not first.
bool isNameStart(char c) {
    auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

// For example, "t1" is valid, while "1t" and "a b" are not.
bool isValidName(std::string_view name) {
    if (name.empty() || !isNameStart(name[0])) return false;
    for (char c : name)
        if (isNameStop(c)) return false;
    return true;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// With ignoreCase, only the letters A to Z are folded. Other bytes must match exactly.
bool namesEqual(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    // Names are short: a plain loop costs less than a call to memcmp.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && (!ignoreCase || lowerAscii(a[i]) != lowerAscii(b[i]))) return false;
    return true;
}

// Position of needle at or after from, or npos.
size_t findFrom(std::string_view text, std::string_view needle, size_t from) {
    return from > text.size() ? std::string_view::npos : text.find(needle, from);
}

// Code pages are reported by the name they are converted with.
std::string encodingLabel(const Encoding& encoding) {
    switch (encoding.kind) {
    case EncodingKind::Utf8:
        return "UTF-8";
    case EncodingKind::Utf16LE:
        return "UTF-16LE";
    case EncodingKind::Utf16BE:
        return "UTF-16BE";
    case EncodingKind::CodePage:
        break;
    }
    return encoding.converterName;
}

// Bytes of an undeclared file that are not UTF-8 are read in this code page.
const char* const kDefaultCodePage = "CP1252";

} // namespace

// Unlike the 16-bit spans kept per record, these are absolute offsets into text_, found by
// scanning the start tag.
struct XmlDocument::AttrSpan {
    size_t nameEnd = 0;
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    size_t next = 0; // where the following attribute may start
    bool hasEquals = false;
    bool quoted = false;
};

XmlDocument::XmlDocument() {
    clearIndex();
}

// Record 0 takes the document's place, with a length that covers the whole text, so that 0 can
// mean "none" in every link. The fresh and pending edit state is reset with it, because it refers
// to records that no longer exist.
void XmlDocument::clearIndex() {
    freshPos_ = 0;
    pendingPos_ = 0;
    pendingDelta_ = 0;
    attrs_.clear();
    records_.clear();
    records_.push_back(Record{});
    records_[0].length = uint32_t(text_.size());
    resetCursor();
}

// A reservation that fails throws, and the exception is dropped, since the document grows on
// demand anyway.
void XmlDocument::reserve(size_t textBytes, size_t elements) {
    // Only a hint: without the room the document still grows as it needs.
    try {
        text_.reserve(std::min(textBytes, kMaxText));
        records_.reserve(std::min<size_t>(elements, std::numeric_limits<uint32_t>::max()) + 1);
    } catch (const std::exception&) {
    }
}

void XmlDocument::resetCursor() {
    parentPos_ = 0;
    currentPos_ = 0;
    childPos_ = 0;
}

void XmlDocument::clearResult() {
    result_.clear();
    faults_.clear();
    faultCount_ = 0;
}

// faultCount_ counts every fault, while faults_ keeps only the first kMaxFaults. The offset is
// clamped to fit 32 bits. The static_assert ties the table's size to the last XmlStatus value, so
// a status added at the end cannot index past it.
void XmlDocument::addFault(XmlStatus status, std::string_view text, uint64_t number, size_t offset,
                           int64_t number2) {
    // The result record each fault is written as, by XmlStatus.
    static constexpr Event kFaultEvents[] = {
        Event::Read, // Ok: never recorded
        Event::FileError,
        Event::TruncationError,
        Event::TruncationError,
        Event::UnterminatedTagSyntax,
        Event::FirstTagSyntax,
        Event::DoctypeTagSyntax,
        Event::ExclamationTagSyntax,
        Event::CommentTagSyntax,
        Event::CdataSectionSyntax,
        Event::RootHasSibling,
        Event::NoRootElement,
        Event::LoneEndTag,
        Event::UnendedStartTag,
    };
    static_assert(std::size(kFaultEvents) == size_t(XmlStatus::UnendedStartTag) + 1);
    addEvent(kFaultEvents[size_t(status)], text, number, number2);
    ++faultCount_;
    if (faults_.size() < kMaxFaults)
        faults_.push_back({status, uint32_t(std::min<size_t>(offset, kMaxText)), std::string(text)});
}

// Once the result text is past the limit, new records are dropped, so the last record added may
// carry the text somewhat beyond it. A negative number2 leaves out the offset2 attribute.
void XmlDocument::addEvent(Event event, std::string_view text, uint64_t number, int64_t number2) {
    if (result_.size() > kResultLimit) return;
    const EventLayout& layout = kEventLayouts[size_t(event)];
    result_ += '<';
    result_ += layout.name;
    result_ += ' ';
    result_ += layout.textAttribute;
    result_ += "=\"";
    xml::appendEscaped(result_, text);
    result_ += "\" ";
    result_ += layout.numberAttribute;
    result_ += "=\"";
    result_ += std::to_string(number);
    if (number2 >= 0) {
        result_ += "\" offset2=\"";
        result_ += std::to_string(number2);
    }
    result_ += "\"/>";
}

// Text too long for 32-bit offsets leaves an empty document and a TooLong fault. Any other text is
// parsed, and the return value says whether it was well-formed.
bool XmlDocument::setDocumentText(std::string_view text) {
    clearResult();
    if (text.size() > kMaxText) {
        text_.clear();
        clearIndex();
        addFault(XmlStatus::TooLong, "text too long", text.size(), 0);
        return false;
    }
    text_.assign(text);
    return parse();
}

// Appends the new record as the last child of parent and links it after the previous last child in
// both directions.
uint32_t XmlDocument::newRecord(uint32_t offset, uint32_t parent) {
    auto pos = uint32_t(records_.size());
    Record& r = records_.emplace_back();
    r.offset = offset;
    r.parent = parent;
    Record& p = records_[parent];
    if (p.lastChild != 0) {
        records_[p.lastChild].next = pos;
        r.prev = p.lastChild;
    } else {
        p.firstChild = pos;
    }
    p.lastChild = pos;
    return pos;
}

// Makes one left-to-right pass over the text. Only start tags get records, while declarations,
// comments, CDATA and DOCTYPE are stepped over. Every fault clears wellFormed, but the scan goes
// on, so malformed text still gives a usable tree.
bool XmlDocument::parse() {
    clearIndex();
    records_.reserve(text_.size() / 64 + 8);
    // About what a profile needs; reserved pages that stay unused cost no memory.
    attrs_.reserve(text_.size() / 12 + 8);
    open_.clear();
    const char* s = text_.data();
    const size_t n = text_.size();
    bool wellFormed = true;
    // The quoted name is cut to kQuotedNameLimit. The offset is given both as the record number
    // and as the fault's position.
    auto fail = [&](XmlStatus status, std::string_view what, size_t offset, int64_t offset2 = -1) {
        addFault(status, what.substr(0, kQuotedNameLimit), offset, offset, offset2);
        wellFormed = false;
    };
    // The text ends with the string's terminating NUL, which stops every name.
    auto nameAt = [&](size_t begin) {
        size_t end = begin;
        while (!isNameStop(s[end]))
            ++end;
        return std::string_view(s + begin, end - begin);
    };

    // Open element names by hash, kept only once an end tag failed to match.
    bool countingNames = false;
    std::unordered_map<uint64_t, uint32_t> openNames;
    // Folds case the same way namesEqual does, so names that compare equal hash alike. A hash
    // collision can only cost a stack walk that finds nothing, and it never hides a name that is
    // open.
    auto nameKey = [&](std::string_view name) {
        uint64_t h = 14695981039346656037ull;
        for (char c : name)
            h = (h ^ static_cast<unsigned char>((flags_ & FlagIgnoreCase) ? lowerAscii(c) : c)) *
                1099511628211ull;
        return h;
    };

    size_t i = 0;
    while (i < n) {
        // Text between tags is skipped by jumping to the next "<".
        const void* lt = std::memchr(s + i, '<', n - i);
        if (lt == nullptr) break;
        i = size_t(static_cast<const char*>(lt) - s);
        // A "<" as the last byte cannot start markup.
        if (i + 1 >= n) {
            fail(XmlStatus::UnterminatedTag, "", i);
            break;
        }
        const char c = s[i + 1];
        if (isNameStart(c)) {
            std::string_view name = nameAt(i + 1);
            size_t j = i + 1 + name.size();
            bool empty = false, ended = false;
            // The attributes are recorded on the way to the end of the tag.
            const size_t attrMark = attrs_.size();
            // Cleared once any attribute falls outside what 16-bit spans can hold. The record is
            // then read from its text instead.
            bool spansFit = true;
            auto keep = [&](size_t nameBegin, size_t nameEnd, size_t valueBegin, size_t valueEnd) {
                if (!spansFit) return;
                // Each span is relative to the tag start i. An offset past 0xFFFF, or more than
                // 0xFFFF attributes, makes the whole element fall back to rescanning.
                if (std::max(nameEnd, valueEnd) - i > kMaxSpan || attrs_.size() - attrMark >= kMaxSpan) {
                    spansFit = false;
                    return;
                }
                attrs_.push_back({uint16_t(nameBegin - i), uint16_t(nameEnd - nameBegin),
                                  uint16_t(valueBegin - i), uint16_t(valueEnd - valueBegin)});
            };
            // Quoted text may hold ">"; a "<" can only mean the tag was cut off.
            while (j < n) {
                const char d = s[j];
                if (d == '>') {
                    ended = true;
                    break;
                }
                if (d == '<') break;
                if (d == '/') {
                    if (j + 1 < n && s[j + 1] == '>') {
                        empty = ended = true;
                        ++j;
                        break;
                    }
                    ++j;
                    continue;
                }
                if (d == '"' || d == '\'') {
                    // Quoted text that belongs to no attribute.
                    ++j;
                    while (j < n && s[j] != d && s[j] != '<')
                        ++j;
                    if (j >= n || s[j] == '<') break;
                    ++j;
                    continue;
                }
                if (isNameStop(d)) { // blanks, a stray "=", NUL
                    ++j;
                    continue;
                }
                const size_t nameBegin = j;
                while (!isNameStop(s[j])) // the terminating NUL stops it too
                    ++j;
                const size_t nameEnd = j;
                while (j < n && isBlank(s[j]))
                    ++j;
                // An attribute without "=" is kept with an empty value placed at the end of its
                // name.
                size_t valueBegin = nameEnd, valueEnd = nameEnd;
                if (j < n && s[j] == '=') {
                    ++j;
                    while (j < n && isBlank(s[j]))
                        ++j;
                    if (j < n && (s[j] == '"' || s[j] == '\'')) {
                        const char quote = s[j++];
                        valueBegin = j;
                        while (j < n && s[j] != quote && s[j] != '<')
                            ++j;
                        // An unclosed quote leaves ended false, so the tag is reported as
                        // unterminated.
                        if (j >= n || s[j] == '<') break;
                        valueEnd = j++;
                    } else {
                        // A quote ends an unquoted value and starts quoted text of its own.
                        valueBegin = j;
                        // For example, in <a t1=8" "> the value "8" ends at the quote, and the
                        // next pass steps over " " as stray quoted text.
                        while (j < n && !isBlank(s[j]) && s[j] != '>' && s[j] != '<' && s[j] != '"' &&
                               s[j] != '\'' && !(s[j] == '/' && j + 1 < n && s[j + 1] == '>'))
                            ++j;
                        valueEnd = j;
                    }
                }
                keep(nameBegin, nameEnd, valueBegin, valueEnd);
            }
            // Resuming at j, which is the "<" that cut the tag or the end of the text, lets the
            // next tag still be parsed.
            if (!ended) {
                attrs_.resize(attrMark);
                fail(XmlStatus::UnterminatedTag, name, i);
                i = j;
                continue;
            }
            uint32_t parent = open_.empty() ? 0 : open_.back();
            // A second top-level element is reported but still recorded as a sibling of the first.
            if (parent == 0 && records_[0].firstChild != 0) fail(XmlStatus::RootHasSibling, name, i);
            uint32_t pos = newRecord(uint32_t(i), parent);
            Record& r = records_[pos];
            // j is on the closing ">" here (for "/>" it was moved onto it), so startLen counts the
            // whole start tag.
            r.startLen = uint32_t(j + 1 - i);
            r.nameLen = uint32_t(name.size());
            if (spansFit) {
                r.attrFirst = uint32_t(attrMark);
                r.attrCount = uint16_t(attrs_.size() - attrMark);
            } else {
                attrs_.resize(attrMark);
                r.flags = kRecordRescan;
            }
            // An empty element is complete already. Any other element waits on the open stack for
            // its end tag to set its length.
            if (empty) {
                r.length = r.startLen;
                r.flags |= kRecordEmpty;
            } else {
                open_.push_back(pos);
                if (countingNames) ++openNames[nameKey(name)];
            }
            i = j + 1;
        } else if (c == '/') {
            std::string_view name = nameAt(i + 2);
            size_t j = i + 2 + name.size();
            // Anything between the end-tag name and ">" is skipped. Reaching a "<" first means the
            // end tag was cut off.
            while (j < n && s[j] != '>' && s[j] != '<')
                ++j;
            if (j >= n || s[j] == '<') {
                fail(XmlStatus::UnterminatedTag, name, i);
                i = j;
                continue;
            }
            const bool ignoreCase = (flags_ & FlagIgnoreCase) != 0;
            auto openName = [&](size_t m) {
                return std::string_view(s + records_[open_[m]].offset + 1, records_[open_[m]].nameLen);
            };
            size_t k = open_.size();
            // The end tag usually closes the innermost open element. Otherwise the stack is
            // searched downward for a matching name.
            if (k > 0 && !namesEqual(openName(k - 1), name, ignoreCase)) {
                // Only malformed text gets here. Counting the open names from now on keeps a
                // run of unmatched end tags from searching the whole stack each time.
                if (!countingNames) {
                    countingNames = true;
                    for (size_t m = 0; m < open_.size(); ++m)
                        ++openNames[nameKey(openName(m))];
                }
                auto found = openNames.find(nameKey(name));
                // A name that is not open at all makes the end tag a lone one, and nothing is
                // closed.
                if (found == openNames.end() || found->second == 0) k = 0;
                while (k > 0 && !namesEqual(openName(k - 1), name, ignoreCase))
                    --k;
            }
            if (k == 0) {
                fail(XmlStatus::LoneEndTag, name, i);
            } else {
                // Elements left open inside the one being closed lose their content: their
                // children follow them as siblings. Going outward-in moves each node once.
                for (size_t m = k; m < open_.size(); ++m) {
                    uint32_t pos = open_[m];
                    Record& r = records_[pos];
                    fail(XmlStatus::UnendedStartTag, std::string_view(s + r.offset + 1, r.nameLen), r.offset,
                         int64_t(i));
                    r.flags |= kRecordUnended;
                    r.length = r.startLen;
                    if (r.firstChild == 0) continue;
                    uint32_t parent = r.parent;
                    for (uint32_t ch = r.firstChild; ch != 0; ch = records_[ch].next)
                        records_[ch].parent = parent;
                    records_[r.firstChild].prev = pos;
                    r.next = r.firstChild;
                    records_[parent].lastChild = r.lastChild;
                    r.firstChild = r.lastChild = 0;
                }
                // The closed element's length runs from its "<" through the ">" of its end tag.
                Record& closed = records_[open_[k - 1]];
                closed.endLen = uint32_t(j + 1 - i);
                closed.length = uint32_t(j + 1 - closed.offset);
                // The counts of the closed element and of every element it closes are decremented,
                // keeping openNames equal to the stack that remains.
                if (countingNames)
                    for (size_t m = k - 1; m < open_.size(); ++m)
                        --openNames[nameKey(openName(m))];
                open_.resize(k - 1);
            }
            i = j + 1;
        } else if (c == '?') {
            // A processing instruction or declaration is skipped through "?>".
            size_t end = findFrom(text_, "?>", i + 2);
            if (end == std::string::npos) {
                fail(XmlStatus::UnendedDeclaration, "?", i);
                break;
            }
            i = end + 2;
        } else if (c == '!') {
            std::string_view rest(s + i, n - i);
            if (rest.starts_with("<!--")) {
                size_t end = findFrom(text_, "-->", i + 4);
                if (end == std::string::npos) {
                    fail(XmlStatus::UnendedComment, "comment", i);
                    break;
                }
                i = end + 3;
            } else if (rest.starts_with("<![CDATA[")) {
                size_t end = findFrom(text_, "]]>", i + 9);
                if (end == std::string::npos) {
                    fail(XmlStatus::UnendedCdata, "cdata", i);
                    break;
                }
                i = end + 3;
            } else if (rest.starts_with("<!DOCTYPE")) {
                // The internal subset in [...] may hold ">" of its own declarations.
                size_t j = i + 9;
                // Brackets are counted and quoted text is skipped, so only a ">" at depth 0
                // outside quotes ends the DOCTYPE.
                int depth = 0;
                char quote = 0;
                for (; j < n; ++j) {
                    const char d = s[j];
                    if (quote != 0) {
                        if (d == quote) quote = 0;
                    } else if (d == '"' || d == '\'') {
                        quote = d;
                    } else if (d == '[') {
                        ++depth;
                    } else if (d == ']') {
                        if (depth > 0) --depth;
                    } else if (d == '>' && depth == 0) {
                        break;
                    }
                }
                if (j >= n) {
                    fail(XmlStatus::UnendedDoctype, "doctype", i);
                    break;
                }
                i = j + 1;
            } else {
                // Any other "<!" markup ends at the first ">".
                const void* gt = std::memchr(s + i, '>', n - i);
                if (gt == nullptr) {
                    fail(XmlStatus::UnendedMarkup, "!", i);
                    break;
                }
                i = size_t(static_cast<const char*>(gt) - s) + 1;
            }
        } else {
            // A "<" that starts no markup.
            fail(XmlStatus::UnterminatedTag, "", i);
            ++i;
        }
    }
    // Elements still open at the end keep their content up to the end of the text.
    while (!open_.empty()) {
        Record& r = records_[open_.back()];
        fail(XmlStatus::UnendedStartTag, std::string_view(s + r.offset + 1, r.nameLen), r.offset, int64_t(n));
        r.flags |= kRecordUnended;
        r.length = uint32_t(n - r.offset);
        open_.pop_back();
    }
    if (records_[0].firstChild == 0) fail(XmlStatus::NoRootElement, "", n);
    return wellFormed;
}

// The element name starts right after the "<" at the record's offset.
bool XmlDocument::nameIs(uint32_t pos, std::string_view name) const {
    const Record& r = records_[pos];
    return namesEqual(std::string_view(text_.data() + r.offset + 1, r.nameLen), name,
                      (flags_ & FlagIgnoreCase) != 0);
}

// Searches the siblings after the current element, or the parent's children from the first when
// there is no current element. Repeated calls therefore walk the same-named siblings in order.
// Pending attribute edits are applied first, because nameIs reads the text at record offsets.
bool XmlDocument::findElement(std::string_view name) {
    flushPending();
    uint32_t pos = currentPos_ != 0 ? records_[currentPos_].next : records_[parentPos_].firstChild;
    for (; pos != 0; pos = records_[pos].next) {
        if (nameIs(pos, name)) {
            currentPos_ = pos;
            childPos_ = 0;
            return true;
        }
    }
    return false;
}

// text_ is cleared after the move because a moved-from string is left in an unspecified state, and
// the index is reset to match the now empty text.
std::string XmlDocument::releaseText() {
    std::string text = std::move(text_);
    text_.clear();
    clearIndex();
    return text;
}

// Returns the current element's offset and length in the text, or {0, 0} when there is no current
// element.
std::pair<std::size_t, std::size_t> XmlDocument::elementSpan() {
    flushPending();
    if (currentPos_ == 0) return {0, 0};
    const Record& r = records_[currentPos_];
    return {r.offset, r.length};
}

// The remembered child becomes current: either 0, so the next findElement starts at the first
// child, or the child last left through leaveElement, so the search continues after it.
bool XmlDocument::enterElement() {
    if (currentPos_ == 0) return false;
    parentPos_ = currentPos_;
    currentPos_ = childPos_;
    childPos_ = 0;
    return true;
}

// The element being left is remembered as childPos_, so enterElement can return to it.
bool XmlDocument::leaveElement() {
    if (parentPos_ == 0) return false;
    childPos_ = currentPos_;
    currentPos_ = parentPos_;
    parentPos_ = records_[parentPos_].parent;
    return true;
}

// Links pos right after prev under prev's parent, and makes pos the parent's last child when prev
// was last.
void XmlDocument::linkAfter(uint32_t pos, uint32_t prev) {
    Record& r = records_[pos];
    Record& p = records_[prev];
    r.parent = p.parent;
    r.prev = prev;
    r.next = p.next;
    if (p.next != 0)
        records_[p.next].prev = pos;
    else
        records_[p.parent].lastChild = pos;
    p.next = pos;
}

// Walks the subtree under top in document order without recursion, adding delta to every offset.
// Climbing stops at top, so top's own siblings are never touched. Lengths do not change.
void XmlDocument::shiftSubtree(uint32_t top, int64_t delta) {
    uint32_t pos = top;
    for (;;) {
        records_[pos].offset = uint32_t(int64_t(records_[pos].offset) + delta);
        if (records_[pos].firstChild != 0) {
            pos = records_[pos].firstChild;
            continue;
        }
        while (pos != top && records_[pos].next == 0)
            pos = records_[pos].parent;
        if (pos == top) return;
        pos = records_[pos].next;
    }
}

// After text was inserted or removed inside or right after element pos, everything that
// follows it moves and every element around it changes length. Nothing else is touched, so
// appending in document order costs only the depth of the tree.
void XmlDocument::propagate(uint32_t pos, int64_t delta) {
    for (;;) {
        for (uint32_t sib = records_[pos].next; sib != 0; sib = records_[sib].next)
            shiftSubtree(sib, delta);
        uint32_t parent = records_[pos].parent;
        records_[parent].length = uint32_t(int64_t(records_[parent].length) + delta);
        if (parent == 0) return;
        pos = parent;
    }
}

// Applies the offset shift deferred by setAttribute, so that later reads see correct offsets.
void XmlDocument::flushPending() {
    if (pendingPos_ != 0 && pendingDelta_ != 0) propagate(pendingPos_, pendingDelta_);
    pendingPos_ = 0;
    pendingDelta_ = 0;
}

// A change that would push the text past kMaxText is refused and the text stays unchanged. Callers
// pass ranges inside the text.
bool XmlDocument::replaceText(size_t at, size_t removed, std::string_view inserted) {
    if (text_.size() - removed + inserted.size() > kMaxText) return false;
    text_.replace(at, removed, inserted);
    return true;
}

// Inserts "<name/>" on its own line: after the current element, at the end of the text when the
// cursor is at the top level with no current element, or as the parent's last child. The new
// element becomes current.
bool XmlDocument::addElement(std::string_view name) {
    if (!isValidName(name)) return false;
    flushPending();
    std::string line;
    line.reserve(name.size() + 16);
    const char* const kLineEnd = "\r\n";
    size_t at;
    size_t startInLine = 0; // where the new element starts within what is inserted
    size_t removed = 0;
    uint32_t after = 0, parent = parentPos_;
    bool openParent = false;

    auto endsLine = [&](size_t pos) { return pos > 0 && text_[pos - 1] == '\n'; };
    // The new line goes after the line end that follows the current element. If the element is not
    // followed by a line end, one is inserted before the new element.
    if (currentPos_ != 0) {
        // At the start of the line after the current element.
        const Record& c = records_[currentPos_];
        at = size_t(c.offset) + c.length;
        if (text_.compare(at, 2, kLineEnd) == 0)
            at += 2;
        else if (at < text_.size() && text_[at] == '\n')
            at += 1;
        else
            line += kLineEnd;
        after = currentPos_;
    } else if (parentPos_ == 0) {
        at = text_.size();
        if (at > 0 && !endsLine(at)) line += kLineEnd;
    } else if (records_[parentPos_].flags & kRecordEmpty) {
        // <parent .../> opens up: "/>" becomes ">", the child line and the end tag follow.
        const Record& p = records_[parentPos_];
        at = size_t(p.offset) + p.startLen - 2;
        removed = 2;
        line += ">\r\n";
        openParent = true;
    } else {
        // The new element goes right before the parent's end tag, starting on a new line.
        const Record& p = records_[parentPos_];
        at = size_t(p.offset) + p.length - p.endLen;
        if (!endsLine(at)) line += kLineEnd;
    }
    startInLine = line.size();
    line += '<';
    line += name;
    line += "/>\r\n";
    if (openParent) {
        const Record& p = records_[parentPos_];
        line += "</";
        line.append(text_, size_t(p.offset) + 1, p.nameLen);
        line += '>';
    }
    // A refused insert leaves the text and the index unchanged.
    if (!replaceText(at, removed, line)) return false;

    if (openParent) {
        Record& p = records_[parentPos_];
        p.startLen -= 1;
        p.endLen = p.nameLen + 3;
        p.flags = uint16_t((p.flags & ~kRecordEmpty) | kRecordRescan);
    }
    uint32_t pos;
    if (after != 0) {
        pos = uint32_t(records_.size());
        records_.emplace_back();
        linkAfter(pos, after);
    } else {
        // Without a current element, the new record becomes the parent's last child, which matches
        // where the text was inserted.
        pos = newRecord(0, parent);
    }
    Record& r = records_[pos];
    r.offset = uint32_t(at + startInLine);
    r.nameLen = uint32_t(name.size());
    // "<", the name and "/>" give nameLen + 3 bytes.
    r.startLen = r.nameLen + 3;
    r.length = r.startLen;
    // Its attributes are read from the text once it is no longer the element added last.
    r.flags = kRecordEmpty | kRecordRescan;
    // Moves the siblings after the new element and lengthens every ancestor by the net number of
    // inserted bytes, including the parent that opened up.
    propagate(pos, int64_t(line.size()) - int64_t(removed));
    currentPos_ = pos;
    childPos_ = 0;
    // The new element becomes fresh: freshAttrs_ will record each attribute set on it, and the
    // text scan is not needed.
    freshPos_ = pos;
    freshAttrs_.clear();
    return true;
}

// Looks for the attribute among those that lie whole within [from, end) of a start tag.
bool XmlDocument::scanAttrs(size_t from, size_t end, std::string_view name, AttrSpan& span) const {
    const char* s = text_.data();
    size_t j = from;
    const bool ignoreCase = (flags_ & FlagIgnoreCase) != 0;
    while (j < end) {
        const char c = s[j];
        if (c == '"' || c == '\'') {
            // Stray quoted text: step over it as the parser did.
            ++j;
            while (j < end && s[j] != c)
                ++j;
            ++j;
            continue;
        }
        if (isNameStop(c)) {
            ++j;
            continue;
        }
        size_t nameBegin = j;
        while (j < end && !isNameStop(s[j]))
            ++j;
        AttrSpan found;
        found.nameEnd = j;
        while (j < end && isBlank(s[j]))
            ++j;
        if (j < end && s[j] == '=') {
            found.hasEquals = true;
            ++j;
            while (j < end && isBlank(s[j]))
                ++j;
            if (j < end && (s[j] == '"' || s[j] == '\'')) {
                const char quote = s[j++];
                found.quoted = true;
                found.valueBegin = j;
                while (j < end && s[j] != quote)
                    ++j;
                found.valueEnd = j;
                ++j;
            } else {
                found.valueBegin = j;
                // A quote ends an unquoted value: the parser took it as the start of quoted
                // text, and a replaced value must leave that text whole.
                while (j < end && !isBlank(s[j]) && s[j] != '>' && s[j] != '"' && s[j] != '\'' &&
                       !(s[j] == '/' && j + 1 < end && s[j + 1] == '>'))
                    ++j;
                found.valueEnd = j;
            }
        } else {
            found.valueBegin = found.valueEnd = found.nameEnd;
        }
        if (namesEqual(std::string_view(s + nameBegin, found.nameEnd - nameBegin), name, ignoreCase)) {
            found.next = j;
            span = found;
            return true;
        }
    }
    return false;
}

// Only the part of the start tag after its name is searched.
bool XmlDocument::findAttr(uint32_t pos, std::string_view name, AttrSpan& span) const {
    const Record& r = records_[pos];
    return scanAttrs(size_t(r.offset) + 1 + r.nameLen, size_t(r.offset) + r.startLen, name, span);
}

// Replaces the value of an attribute found in the start tag, or adds the attribute before the
// tag's end. For example, in <a t1=8 x="1"/>, the "8" is replaced by "v" with quotes added. An
// attribute without "=" gets =" and the value and a closing quote inserted at the end of its name.
bool XmlDocument::setAttribute(std::string_view name, std::string_view value) {
    if (currentPos_ == 0 || !isValidName(name)) return false;
    // An edit still pending on another element is applied before this one changes offsets.
    if (pendingPos_ != currentPos_) flushPending();
    std::string& piece = scratch_;
    piece.clear();
    size_t at, removed = 0;
    AttrSpan span;
    const Record& current = records_[currentPos_];
    // On the element added last, every attribute set so far has its span: a name not among
    // them cannot be there, and a new one is appended without looking at the text.
    const bool fresh = freshPos_ == currentPos_;
    const bool mayExist = !fresh || findSpan(freshAttrs_.data(), freshAttrs_.size(), name) != nullptr;
    const bool replacing = mayExist && findAttr(currentPos_, name, span);
    if (replacing) {
        if (span.quoted) {
            at = span.valueBegin;
            removed = span.valueEnd - span.valueBegin;
            xml::appendEscaped(piece, value);
        } else {
            at = span.hasEquals ? span.valueBegin : span.nameEnd;
            removed = span.valueEnd - at;
            piece = span.hasEquals ? "\"" : "=\"";
            xml::appendEscaped(piece, value);
            piece += '"';
        }
    } else {
        // Before "/>" or ">", and before any blanks that precede them.
        const size_t nameEnd = size_t(current.offset) + 1 + current.nameLen;
        // For example, in "<a />" the insertion point moves back from ">" past "/" and the blank
        // to just after the name, giving <a t1="v" />.
        at = size_t(current.offset) + current.startLen - 1;
        if (at > nameEnd && text_[at - 1] == '/') --at;
        while (at > nameEnd && isBlank(text_[at - 1]))
            --at;
        piece += ' ';
        piece += name;
        piece += "=\"";
        xml::appendEscaped(piece, value);
        piece += '"';
    }
    if (!replaceText(at, removed, piece)) return false;
    if (fresh && replacing) {
        freshPos_ = 0; // a value changed its length: the spans recorded no longer hold
    } else if (fresh) {
        // The piece starts with a blank, so the name sits one byte after at. The value's length is
        // the piece minus the blank, the name, "=" and two quotes. For example, ` t1="x"` has 7
        // bytes, and 7 - 2 - 4 = 1.
        const size_t nameAt = at + 1 - current.offset;
        const size_t valueLen = piece.size() - name.size() - 4;
        if (nameAt + name.size() + 2 + valueLen <= kMaxSpan)
            freshAttrs_.push_back({uint16_t(nameAt), uint16_t(name.size()),
                                   uint16_t(nameAt + name.size() + 2), uint16_t(valueLen)});
        else
            freshPos_ = 0; // too long for a span: read from the text from now on
    }
    const int64_t delta = int64_t(piece.size()) - int64_t(removed);
    Record& r = records_[currentPos_];
    // The start tag and the element grow by delta, and its children move now. The siblings and
    // ancestors move later, in flushPending.
    r.flags |= kRecordRescan;
    r.startLen = uint32_t(int64_t(r.startLen) + delta);
    r.length = uint32_t(int64_t(r.length) + delta);
    for (uint32_t ch = r.firstChild; ch != 0; ch = records_[ch].next)
        shiftSubtree(ch, delta);
    // The elements around and after it are moved once the run of attributes on this
    // element ends, not once per attribute.
    pendingPos_ = currentPos_;
    pendingDelta_ += delta;
    return true;
}

// The span of the first attribute of that name among `count` spans of the current element.
const XmlDocument::Attr* XmlDocument::findSpan(const Attr* spans, size_t count, std::string_view name) const {
    // Span offsets are relative to the current element's start tag.
    const char* tag = text_.data() + records_[currentPos_].offset;
    const bool ignoreCase = (flags_ & FlagIgnoreCase) != 0;
    for (const Attr* a = spans; a != spans + count; ++a)
        if (a->nameLen == name.size() &&
            namesEqual(std::string_view(tag + a->nameBegin, a->nameLen), name, ignoreCase))
            return a;
    return nullptr;
}

// The value of the attribute as it stands in the text, still escaped.
bool XmlDocument::rawAttribute(std::string_view name, std::string_view& raw) const {
    if (currentPos_ == 0) return false;
    const Record& r = records_[currentPos_];
    const Attr* a = nullptr;
    if (currentPos_ == freshPos_) {
        a = findSpan(freshAttrs_.data(), freshAttrs_.size(), name);
    } else if (r.flags & kRecordRescan) {
        AttrSpan span;
        if (!findAttr(currentPos_, name, span)) return false;
        raw = std::string_view(text_.data() + span.valueBegin, span.valueEnd - span.valueBegin);
        return true;
    } else {
        a = findSpan(attrs_.data() + r.attrFirst, r.attrCount, name);
    }
    if (a == nullptr) return false;
    raw = std::string_view(text_.data() + r.offset + a->valueBegin, a->valueLen);
    return true;
}

// An attribute that is not there gives an empty string, the same as an empty value.
std::string XmlDocument::getAttribute(std::string_view name) const {
    std::string value;
    std::string_view raw;
    if (rawAttribute(name, raw)) xml::appendUnescaped(value, raw);
    return value;
}

// The view points either into the document text or into buffer, so it stays valid only until the
// next edit or the next change to buffer.
std::string_view XmlDocument::getAttribute(std::string_view name, std::string& buffer) const {
    std::string_view raw;
    if (!rawAttribute(name, raw)) return {};
    // Most values hold no reference and are read where they stand.
    if (std::find(raw.begin(), raw.end(), '&') == raw.end()) return raw;
    buffer.clear();
    xml::appendUnescaped(buffer, raw);
    return buffer;
}

size_t XmlDocument::currentOffset() const {
    return currentPos_ != 0 ? records_[currentPos_].offset : 0;
}

// False both when there is no current element and when the current element's start tag was never
// ended.
bool XmlDocument::currentIsEnded() const {
    return currentPos_ != 0 && (records_[currentPos_].flags & kRecordUnended) == 0;
}

bool XmlDocument::load(const std::filesystem::path& fileName) {
    // With a mode flag set, loadBytes clears the document and returns false without reading the
    // file.
    if (flags_ & (FlagReadMode | FlagWriteMode)) return loadBytes({});
    std::string error;
    // The smaller of the two limits keeps any file that is read within the 32-bit text limit.
    std::optional<std::string> bytes = readInputFile(fileName, error, std::min(kInputFileLimit, kMaxText));
    if (!bytes) {
        clearResult();
        text_.clear();
        clearIndex();
        addFault(XmlStatus::FileError, error, 0, 0);
        return false;
    }
    return loadBytes(std::move(*bytes));
}

// The document is emptied before any check, so a failed load leaves no earlier text behind.
bool XmlDocument::loadBytes(std::string bytes) {
    clearResult();
    text_.clear();
    clearIndex();
    if (flags_ & (FlagReadMode | FlagWriteMode)) return false;
    if (bytes.size() > kMaxText) {
        addFault(XmlStatus::FileError, std::strerror(EFBIG), uint64_t(EFBIG), 0);
        return false;
    }
    bool decoded = decodeFile(std::move(bytes));
    // Decoding can make the text longer than the file, for example from a code page to UTF-8, so
    // the limit is checked again.
    if (text_.size() > kMaxText) {
        text_.clear();
        clearIndex();
        addFault(XmlStatus::FileError, std::strerror(EFBIG), uint64_t(EFBIG), 0);
        return false;
    }
    bool parsed = parse();
    // The text is parsed even when decoding reported a cut-off file, so the complete part can
    // still be navigated.
    return decoded && parsed;
}

// Turns the bytes of a file into the document text. False when the file was cut off.
bool XmlDocument::decodeFile(std::string&& bytes) {
    const size_t fileSize = bytes.size();
    std::string_view data(bytes);
    std::optional<Encoding> encoding;
    if (data.starts_with("\xEF\xBB\xBF")) {
        encoding = Encoding{EncodingKind::Utf8, {}};
        data.remove_prefix(3);
        addEvent(Event::Bom, "UTF-8", 3);
    } else if (data.starts_with("\xFF\xFE")) {
        encoding = Encoding{EncodingKind::Utf16LE, {}};
        data.remove_prefix(2);
        addEvent(Event::Bom, "UTF-16LE", 2);
    } else if (data.starts_with("\xFE\xFF")) {
        encoding = Encoding{EncodingKind::Utf16BE, {}};
        data.remove_prefix(2);
        addEvent(Event::Bom, "UTF-16BE", 2);
    } else if (data.size() >= 2 && data[0] == '<' && data[1] == '\0') {
        // UTF-16 without a mark shows itself by the zero byte beside the first "<".
        encoding = Encoding{EncodingKind::Utf16LE, {}};
    } else if (data.size() >= 2 && data[0] == '\0' && data[1] == '<') {
        encoding = Encoding{EncodingKind::Utf16BE, {}};
    } else {
        std::string declared = xml::declaredEncoding(data);
        if (!declared.empty()) encoding = xml::encodingForName(declared);
        // UTF-16 named in the declaration of an 8-bit file cannot be right; read the bytes.
        if (encoding && encoding->kind != EncodingKind::Utf8 && encoding->kind != EncodingKind::CodePage)
            encoding.reset();
        // An undeclared file that begins with "<" is taken as UTF-8 without being checked.
        if (!encoding && declared.empty() && data.starts_with("<"))
            encoding = Encoding{EncodingKind::Utf8, {}};
        if (!encoding) {
            if (xml::isValidUtf8(data)) {
                encoding = Encoding{EncodingKind::Utf8, {}};
                addEvent(Event::Utf8Detection, "UTF-8", data.size());
            } else {
                encoding = Encoding{EncodingKind::CodePage, kDefaultCodePage};
            }
        }
    }

    bool complete = true;
    size_t lost = 0;
    text_.clear();
    switch (encoding->kind) {
    case EncodingKind::Utf8:
        // The bytes become the text; only a mark in front has to go.
        bytes.erase(0, bytes.size() - data.size());
        text_ = std::move(bytes);
        break;
    case EncodingKind::Utf16BE:
        // Big-endian also records its swap and then converts like little-endian, with the
        // byte-order argument set.
        addEvent(Event::EndianSwap, "UTF-16BE", data.size());
        [[fallthrough]];
    case EncodingKind::Utf16LE:
        xml::appendUtf16AsUtf8(text_, data, encoding->kind == EncodingKind::Utf16BE, lost);
        if (data.size() % 2 != 0) {
            addFault(XmlStatus::PartialCharacter, "odd byte", data.size(), text_.size());
            complete = false;
        }
        addEvent(Event::ConvertedFrom, encodingLabel(*encoding), data.size());
        break;
    case EncodingKind::CodePage:
        // A failed conversion keeps the raw bytes and reports a conversion loss instead of a
        // conversion.
        if (!xml::convert(encoding->converterName, "UTF-8", data, text_, lost)) {
            // The converter is missing: keep the bytes rather than nothing.
            text_.assign(data);
            addEvent(Event::ConversionLoss, encoding->converterName, data.size());
        } else {
            addEvent(Event::ConvertedFrom, encoding->converterName, data.size());
        }
        break;
    }
    if (lost > 0) addEvent(Event::ConversionLoss, encodingLabel(*encoding), lost);

    size_t nulls = 0;
    // memchr finds in one call whether any zero byte exists, so the counting loop runs only when
    // one does.
    if (std::memchr(text_.data(), '\0', text_.size()) != nullptr)
        for (char c : text_)
            nulls += c == '\0';
    if (nulls > 0) {
        std::erase(text_, '\0');
        addEvent(Event::NullsRemoved, "", nulls);
    }
    // The length recorded is the size of the file, including any mark.
    addEvent(Event::Read, encodingLabel(*encoding), fileSize);
    return complete;
}

// Writes the text in the encoding its declaration names, or in UTF-8 when there is no declaration
// or the name is unknown. The document text itself is never changed.
bool XmlDocument::save(const std::filesystem::path& fileName) {
    clearResult();
    if (flags_ & (FlagReadMode | FlagWriteMode)) return false;

    Encoding encoding{EncodingKind::Utf8, {}};
    std::string declared = xml::declaredEncoding(text_);
    if (!declared.empty())
        if (std::optional<Encoding> named = xml::encodingForName(declared)) encoding = *named;

    std::string converted;
    std::string_view out = text_;
    size_t lost = 0;
    switch (encoding.kind) {
    case EncodingKind::Utf8:
        if (flags_ & FlagWriteBom) {
            converted = "\xEF\xBB\xBF" + text_;
            out = converted;
        }
        break;
    case EncodingKind::Utf16LE:
    case EncodingKind::Utf16BE: {
        // UTF-16 always carries its mark so that it reads back unambiguously.
        const bool big = encoding.kind == EncodingKind::Utf16BE;
        converted = big ? "\xFE\xFF" : "\xFF\xFE";
        xml::appendUtf8AsUtf16(converted, text_, big, lost);
        out = converted;
        addEvent(Event::ConvertedTo, encodingLabel(encoding), converted.size());
        break;
    }
    case EncodingKind::CodePage:
        // If the code page cannot be converted to, the UTF-8 text is written unchanged and
        // reported as UTF-8.
        if (xml::convert("UTF-8", encoding.converterName, text_, converted, lost)) {
            out = converted;
            addEvent(Event::ConvertedTo, encoding.converterName, converted.size());
        } else {
            encoding = Encoding{EncodingKind::Utf8, {}};
        }
        break;
    }
    if (lost > 0) addEvent(Event::ConversionLoss, encodingLabel(encoding), lost);

    // "wb" truncates an existing file, so a save replaces the file's contents.
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr) {
        int error = errno;
        addFault(XmlStatus::FileError, std::strerror(error), uint64_t(error), 0);
        return false;
    }
    // fclose is checked as well, because buffered data may only be written when the file is
    // closed. The errno from a failed fwrite is kept over any later one from fclose.
    bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    int error = written ? 0 : errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        addFault(XmlStatus::FileError, std::strerror(error), uint64_t(error), 0);
        return false;
    }
    addEvent(Event::Write, encodingLabel(encoding), out.size());
    return true;
}

} // namespace tovik
