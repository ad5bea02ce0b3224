// Inputs found by the fuzz targets, kept so that their faults stay mended.
#include <gtest/gtest.h>

#include <string>

#include "xml/XmlDocument.h"

namespace tovik {
namespace {

// A quote inside an unquoted attribute value starts quoted text for the parser. Replacing
// the value used to take the quote with it and leave the rest of that text unbalanced, so
// a document that parsed no longer did after the edit.
TEST(XmlFuzzRegressions, ReplacingAnUnquotedValueKeepsTheTagWellFormed) {
    struct Case {
        const char* text;
        const char* edited;
        const char* oldValue;
        bool inner = false; // the attribute is on the inner "a"
    };
    const Case cases[] = {
        {R"(<a t1=8" "></a>)", R"(<a t1="v"" "></a>)", "8"},
        {R"(<a t1=8' '/>)", R"(<a t1="v"' '/>)", "8"},
        {R"(<a t1=8 x="1"/>)", R"(<a t1="v" x="1"/>)", "8"},
        // As the fuzzer found it, reduced.
        {R"(<a><a t1=8" "><x></x></a></a>)", R"(<a><a t1="v"" "><x></x></a></a>)", "8", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc;
        ASSERT_TRUE(doc.setDocumentText(c.text));
        doc.resetCursor();
        ASSERT_TRUE(doc.findElement("a"));
        if (c.inner) {
            ASSERT_TRUE(doc.enterElement());
            ASSERT_TRUE(doc.findElement("a"));
        }
        EXPECT_EQ(doc.getAttribute("t1"), c.oldValue);
        ASSERT_TRUE(doc.setAttribute("t1", "v"));
        EXPECT_EQ(doc.documentText(), c.edited);
        EXPECT_EQ(doc.getAttribute("t1"), "v");
        XmlDocument again;
        EXPECT_TRUE(again.setDocumentText(doc.documentText()));
    }
}

} // namespace
} // namespace tovik
