#pragma once

#include <cstdint>
#include <string>

namespace tovik {

// What the last load, save or parse of an XmlDocument found wrong. Whatever could be read
// stays reachable through the cursor whatever the status.
enum class XmlStatus : uint8_t {
    Ok,
    FileError,          // the file could not be opened, read or written, or is too large
    TooLong,            // the text is longer than a document can hold
    PartialCharacter,   // UTF-16 text that ends inside a character
    UnterminatedTag,    // a tag without its ">", or a "<" that starts no markup
    UnendedDeclaration, // "<?" without "?>"
    UnendedDoctype,     // "<!DOCTYPE" without its ">"
    UnendedMarkup,      // another "<!" without its ">"
    UnendedComment,     // "<!--" without "-->"
    UnendedCdata,       // "<![CDATA[" without "]]>"
    RootHasSibling,     // an element beside the root element
    NoRootElement,      // no element at all
    LoneEndTag,         // an end tag that closes no open element
    UnendedStartTag,    // an element that is never closed
};

// One fault: its kind, where in the document text it was found and, for the faults about a
// tag, the tag's name (cut to 64 bytes) or, for a file error, the system's reason.
struct XmlFault {
    XmlStatus status = XmlStatus::Ok;
    uint32_t offset = 0;
    std::string name;
};

} // namespace tovik
