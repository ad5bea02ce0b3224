#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/XmlStatus.h"

namespace tovik {

// A whole XML document kept as one UTF-8 text plus an index of its elements, with a cursor
// that walks the element tree. Edits rewrite the text at once, so saving writes the current
// text. Only what the profile file needs is offered: elements and their attributes.
class XmlDocument {
public:
    // Document flags. The file-mode flags make load and save refuse.
    static constexpr uint32_t FlagIgnoreCase = 8;
    static constexpr uint32_t FlagReadMode = 16;
    static constexpr uint32_t FlagWriteMode = 32;
    static constexpr uint32_t FlagWriteBom = 0x100; // write a byte-order mark before UTF-8 text

    XmlDocument();

    // Faults kept per load, save or parse; all of them are counted.
    static constexpr size_t kMaxFaults = 100;

    // Replaces the text and parses it. True when the text is well formed; whatever was
    // indexed stays reachable through the cursor either way.
    bool setDocumentText(std::string_view text = {});

    // Reads a file (byte-order marks, declared encodings, UTF-8 detection) and parses it.
    // On a read failure the document is empty and the status is FileError.
    [[nodiscard]] bool load(const std::filesystem::path& fileName);
    // The same for the bytes of a file already read into memory.
    [[nodiscard]] bool loadBytes(std::string bytes);
    // Writes the text in the encoding its declaration names (UTF-8 when none).
    [[nodiscard]] bool save(const std::filesystem::path& fileName);

    // Makes room for a text of that many bytes holding that many elements, so that a document
    // built up to that size is never copied to grow.
    void reserve(size_t textBytes, size_t elements);

    void resetCursor();
    // Forward search among the siblings after the current element, or from the first child
    // of the parent when there is none. A failed search leaves the cursor where it was.
    bool findElement(std::string_view name);
    bool enterElement();
    bool leaveElement();
    // Adds <name/> on a line of its own after the current element, or at the end of the
    // parent's content; it becomes the current element.
    bool addElement(std::string_view name);
    // Replaces the attribute's value on the current element, or appends the attribute.
    bool setAttribute(std::string_view name, std::string_view value);
    // Unescaped value of the first attribute of that name; empty when absent or when there is
    // no current element.
    std::string getAttribute(std::string_view name) const;
    // The same without a copy where none is needed: a view into the text, or into `buffer`
    // when references had to be resolved. Valid until the next edit or use of the buffer.
    std::string_view getAttribute(std::string_view name, std::string& buffer) const;
    // True when the current element's end tag (or the "/>" of an empty one) was found, or it
    // was added; false when there is no current element.
    bool currentIsEnded() const;
    // Offset of the current element in the text; 0 when there is none.
    size_t currentOffset() const;

    // The first fault of the last load, save or parse (Ok when none) and its offset in the text.
    XmlStatus status() const { return faults_.empty() ? XmlStatus::Ok : faults_.front().status; }
    size_t statusOffset() const { return faults_.empty() ? 0 : faults_.front().offset; }
    // The faults in the order found, the first kMaxFaults of faultCount().
    const std::vector<XmlFault>& faults() const { return faults_; }
    size_t faultCount() const { return faultCount_; }

    const std::string& documentText() const { return text_; }
    // Hands the text over without copying it; the document is empty afterwards.
    std::string releaseText();
    // Where the current element lies in the text, from its start tag to the end of its end
    // tag; {0, 0} when there is no current element.
    std::pair<std::size_t, std::size_t> elementSpan();
    const std::string& resultText() const { return result_; }
    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }

private:
    struct Record {
        uint32_t offset = 0;
        uint32_t length = 0;
        uint32_t startLen = 0;
        uint32_t endLen = 0;
        uint32_t nameLen = 0;
        uint16_t flags = 0;
        uint16_t attrCount = 0; // attributes recorded by the parse, from attrFirst on
        uint32_t attrFirst = 0;
        uint32_t parent = 0;
        uint32_t firstChild = 0;
        uint32_t lastChild = 0;
        uint32_t next = 0;
        uint32_t prev = 0;
    };
    // An attribute as the parse found it, relative to the start of its element, so that
    // reading it needs no second look at the start tag.
    struct Attr {
        uint16_t nameBegin;
        uint16_t nameLen;
        uint16_t valueBegin;
        uint16_t valueLen;
    };
    struct AttrSpan;
    enum class Event : uint8_t;

    bool parse();
    void clearIndex();
    void clearResult();
    void addEvent(Event event, std::string_view text, uint64_t number, int64_t number2 = -1);
    void addFault(XmlStatus status, std::string_view text, uint64_t number, size_t offset,
                  int64_t number2 = -1);
    bool nameIs(uint32_t pos, std::string_view name) const;
    bool findAttr(uint32_t pos, std::string_view name, AttrSpan& span) const;
    bool rawAttribute(std::string_view name, std::string_view& raw) const;
    const Attr* findSpan(const Attr* spans, size_t count, std::string_view name) const;
    bool scanAttrs(size_t from, size_t end, std::string_view name, AttrSpan& span) const;
    uint32_t newRecord(uint32_t offset, uint32_t parent);
    void linkAfter(uint32_t pos, uint32_t prev);
    void shiftSubtree(uint32_t pos, int64_t delta);
    void propagate(uint32_t pos, int64_t delta);
    void flushPending();
    bool replaceText(size_t at, size_t removed, std::string_view inserted);
    bool decodeFile(std::string&& bytes);

    std::string text_;
    std::string result_;
    std::vector<XmlFault> faults_;
    size_t faultCount_ = 0;
    std::vector<Record> records_;
    std::vector<Attr> attrs_;
    std::vector<uint32_t> open_; // parse stack, kept to reuse its storage
    uint32_t flags_ = 0;
    uint32_t parentPos_ = 0;
    uint32_t currentPos_ = 0;
    uint32_t childPos_ = 0;
    // Length change of the current element's start tag not yet passed on to the elements
    // around and after it.
    uint32_t pendingPos_ = 0;
    int64_t pendingDelta_ = 0;
    // The element added last, with the spans of the attributes set on it so far.
    uint32_t freshPos_ = 0;
    std::vector<Attr> freshAttrs_;
    std::string scratch_;
};

} // namespace tovik
