#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // Replaces the text and parses it. True when the text is well formed; whatever was
    // indexed stays reachable through the cursor either way.
    bool setDocumentText(std::string_view text = {});

    // Reads a file (byte-order marks, declared encodings, UTF-8 detection) and parses it.
    // On a read failure the document is empty and the result text holds "file_error".
    bool load(const std::filesystem::path& fileName);
    // Writes the text in the encoding its declaration names (UTF-8 when none).
    bool save(const std::filesystem::path& fileName);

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
    // Unescaped value; empty when absent or when there is no current element.
    std::string getAttribute(std::string_view name) const;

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
        uint32_t flags = 0;
        uint32_t parent = 0;
        uint32_t firstChild = 0;
        uint32_t lastChild = 0;
        uint32_t next = 0;
        uint32_t prev = 0;
    };
    struct AttrSpan;
    enum class Event : uint8_t;

    bool parse();
    void clearIndex();
    void addEvent(Event event, std::string_view text, uint64_t number, int64_t number2 = -1);
    bool nameIs(uint32_t pos, std::string_view name) const;
    bool findAttr(uint32_t pos, std::string_view name, AttrSpan& span) const;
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
    std::vector<Record> records_;
    std::vector<uint32_t> open_; // parse stack, kept to reuse its storage
    uint32_t flags_ = 0;
    uint32_t parentPos_ = 0;
    uint32_t currentPos_ = 0;
    uint32_t childPos_ = 0;
    // Length change of the current element's start tag not yet passed on to the elements
    // around and after it.
    uint32_t pendingPos_ = 0;
    int64_t pendingDelta_ = 0;
    // Attribute names set on the element added last, so that appending needs no search.
    uint32_t freshPos_ = 0;
    std::vector<uint64_t> freshNames_;
    std::string scratch_;
    // Where the last attribute lookup ended, so that reading in order does not rescan.
    mutable uint32_t attrHintPos_ = 0;
    mutable size_t attrHintOffset_ = 0;
};

} // namespace tovik
