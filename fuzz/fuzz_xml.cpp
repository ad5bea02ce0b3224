// XML text into the document, then a walk of the whole tree with the cursor that reads the
// attributes a profile uses, edits it on the way, and parses the edited text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/XmlDocument.h"

namespace {

// Element names the walk looks for (a search for one passes over elements of other names)
// and the attributes it reads on each.
constexpr std::string_view kElements[] = {"Tovik", "List", "x", "KEY", "ComboKey", "AREA", "a", "b"};
constexpr std::string_view kAttributes[] = {"ID", "t1", "Mode", "Red", "a", "x"};
constexpr int kMaxDepth = 64;
constexpr int kMaxVisits = 4096;

void walk(tovik::XmlDocument& doc, int depth, int& visits, bool edit) {
    for (std::size_t i = 0; visits < kMaxVisits; ++i) {
        if (!doc.findElement(kElements[i % std::size(kElements)])) {
            if (i >= std::size(kElements)) break; // no name matched in a whole round
            continue;
        }
        i = 0;
        ++visits;
        for (std::string_view name : kAttributes)
            doc.getAttribute(name);
        if (edit && visits % 7 == 0) doc.setAttribute("t1", "<&\"'>");
        if (edit && visits % 11 == 0) doc.addElement("x");
        if (depth < kMaxDepth && doc.enterElement()) {
            walk(doc, depth + 1, visits, edit);
            doc.leaveElement();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tovik::XmlDocument doc;
    const bool wellFormed = doc.setDocumentText(text);
    int visits = 0;
    doc.resetCursor();
    walk(doc, 0, visits, false);

    if (wellFormed) {
        visits = 0;
        doc.resetCursor();
        walk(doc, 0, visits, true);
        // Edits of a well-formed document keep it well formed.
        const std::string edited = doc.documentText();
        tovik::XmlDocument again;
        if (!again.setDocumentText(edited)) __builtin_trap();
    }
    return 0;
}
