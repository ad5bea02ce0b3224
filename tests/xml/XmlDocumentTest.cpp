/*
 * Tests of XmlDocument, an XML editor that works on the text in place through a cursor, and of the
 * escape helpers in tovik::xml. A test either builds text or parses it with setDocumentText. It
 * then moves the cursor with findElement, enterElement, leaveElement and resetCursor, edits with
 * addElement and setAttribute, and checks documentText, getAttribute, status and the fault
 * records. Several tests compare an edited document with a fresh parse of its own text, so the
 * element index kept while editing must match the one parsing builds. Each test uses its own
 * documents; they share only kDecl and the helper functions.
 */
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "xml/XmlEscape.h"

using tovik::XmlDocument;
using tovik::XmlStatus;

namespace {

// A declaration ending in CR LF, used as the starting text for built documents; the layout tests
// expect each added element to follow it on its own CR LF line.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Matches only a record written as '<event ' with a space after the name, so the record must carry
// at least one attribute; the bare name appearing elsewhere in resultText does not count.
bool hasEvent(const XmlDocument& doc, const std::string& event) {
    return doc.resultText().find("<" + event + " ") != std::string::npos;
}

// enterElement puts b and c inside a, and leaveElement makes a current again; a now has content
// and is written as a start and end tag pair, while the childless b and c stay self-closing.
TEST(XmlDocumentLayout, BuildsOneElementPerLineWithCrLf) {
    XmlDocument doc;
    doc.setDocumentText(kDecl);
    ASSERT_TRUE(doc.addElement("a"));
    ASSERT_TRUE(doc.enterElement());
    ASSERT_TRUE(doc.addElement("b"));
    ASSERT_TRUE(doc.addElement("c"));
    ASSERT_TRUE(doc.leaveElement());
    EXPECT_EQ(doc.documentText(), kDecl + "<a>\r\n<b/>\r\n<c/>\r\n</a>\r\n");
}

// Attributes are written in the order they are set, and adding a child to the x with ID 0 turns
// its self-closing tag into a pair; the second x gets no child and stays self-closing.
TEST(XmlDocumentLayout, NestedBuildWithAttributesInCallOrder) {
    XmlDocument doc;
    doc.setDocumentText(kDecl);
    doc.addElement("Tovik");
    doc.enterElement();
    doc.addElement("List");
    doc.setAttribute("SizeOfView", "2");
    doc.setAttribute("Delay", "10");
    doc.enterElement();
    doc.addElement("x");
    doc.setAttribute("ID", "0");
    doc.enterElement();
    doc.addElement("List");
    doc.leaveElement();
    doc.addElement("x");
    doc.setAttribute("ID", "1");
    doc.leaveElement();
    // Leaving the x level makes List current again, so Tail is added as List's next sibling, still
    // inside Tovik.
    doc.addElement("Tail");
    EXPECT_EQ(doc.documentText(), kDecl + "<Tovik>\r\n"
                                          "<List SizeOfView=\"2\" Delay=\"10\">\r\n"
                                          "<x ID=\"0\">\r\n"
                                          "<List/>\r\n"
                                          "</x>\r\n"
                                          "<x ID=\"1\"/>\r\n"
                                          "</List>\r\n"
                                          "<Tail/>\r\n"
                                          "</Tovik>\r\n");
    // The index must agree with the edited text: a fresh parse walks the same way.
    XmlDocument reparsed;
    EXPECT_TRUE(reparsed.setDocumentText(doc.documentText()));
    EXPECT_EQ(reparsed.documentText(), doc.documentText());
}

// Lengthening an attribute and inserting an element shift all the text after them; z and y must
// still be found and read at their new positions.
TEST(XmlDocumentLayout, InsertionInTheMiddleKeepsLaterElementsReachable) {
    XmlDocument doc;
    ASSERT_TRUE(
        doc.setDocumentText("<r>\r\n<a n=\"1\"/>\r\n<z n=\"26\">\r\n<y n=\"25\"/>\r\n</z>\r\n</r>\r\n"));
    ASSERT_TRUE(doc.findElement("r"));
    ASSERT_TRUE(doc.enterElement());
    ASSERT_TRUE(doc.findElement("a"));
    // The new value is much longer than '1', so every later tag moves; the later finds of z and y
    // would fail if their offsets were not shifted.
    ASSERT_TRUE(doc.setAttribute("n", "a much longer value"));
    // addElement inserts after the current element a, so b lands between a and z, not at the end
    // of r.
    ASSERT_TRUE(doc.addElement("b"));
    ASSERT_TRUE(doc.setAttribute("n", "2"));
    EXPECT_EQ(doc.documentText(), "<r>\r\n<a n=\"a much longer value\"/>\r\n<b n=\"2\"/>\r\n<z "
                                  "n=\"26\">\r\n<y n=\"25\"/>\r\n</z>\r\n</r>\r\n");
    ASSERT_TRUE(doc.findElement("z"));
    EXPECT_EQ(doc.getAttribute("n"), "26");
    ASSERT_TRUE(doc.setAttribute("m", "x"));
    ASSERT_TRUE(doc.enterElement());
    ASSERT_TRUE(doc.findElement("y"));
    EXPECT_EQ(doc.getAttribute("n"), "25");
    // Appending at the end of a parent with content goes before its end tag.
    ASSERT_TRUE(doc.leaveElement());
    ASSERT_TRUE(doc.leaveElement());
    ASSERT_TRUE(doc.enterElement()); // back on the remembered child z
    // From z, findElement searches only z's later siblings, and none of them is named z.
    EXPECT_FALSE(doc.findElement("z"));
    ASSERT_TRUE(doc.enterElement()); // only one child is remembered: no current element in z
    // With nothing current inside z, the new element w goes after y, the last existing child.
    ASSERT_TRUE(doc.addElement("w"));
    EXPECT_EQ(doc.documentText(),
              "<r>\r\n<a n=\"a much longer value\"/>\r\n<b n=\"2\"/>\r\n<z n=\"26\" m=\"x\">\r\n"
              "<y n=\"25\"/>\r\n<w/>\r\n</z>\r\n</r>\r\n");
    doc.resetCursor();
    // The && chain stops at the first failure; walking down again from the top shows that w is
    // reachable through a fresh search as well as from the cursor.
    ASSERT_TRUE(doc.findElement("r") && doc.enterElement() && doc.findElement("z") && doc.enterElement());
    EXPECT_TRUE(doc.findElement("y"));
    EXPECT_EQ(doc.getAttribute("n"), "25");
    EXPECT_TRUE(doc.findElement("w"));
    XmlDocument reparsed;
    EXPECT_TRUE(reparsed.setDocumentText(doc.documentText()));
}

// This text has no line breaks, yet an inserted element still gets a CR LF before and after it, so
// '<a/>' is followed by '\r\n<b/>\r\n'.
TEST(XmlDocumentLayout, ElementsGoOnTheirOwnLineWhenTheTextHasNone) {
    XmlDocument doc;
    ASSERT_TRUE(doc.setDocumentText("<r><a/></r>"));
    doc.findElement("r");
    doc.enterElement();
    doc.findElement("a");
    ASSERT_TRUE(doc.addElement("b"));
    EXPECT_EQ(doc.documentText(), "<r><a/>\r\n<b/>\r\n</r>");
    doc.leaveElement();
    doc.leaveElement();
    // Leaving twice puts the cursor on r at the document level, so s becomes r's sibling after its
    // end tag; addElement accepts this second top-level element.
    ASSERT_TRUE(doc.addElement("s"));
    EXPECT_EQ(doc.documentText(), "<r><a/>\r\n<b/>\r\n</r>\r\n<s/>\r\n");
}

// Empty names, names with a space and names with tag characters are refused, and setAttribute
// needs a current element; no refused call adds any text.
TEST(XmlDocumentLayout, RefusesInvalidNamesAndAttributesWithoutElement) {
    XmlDocument doc;
    EXPECT_FALSE(doc.addElement(""));
    EXPECT_FALSE(doc.addElement("a b"));
    EXPECT_FALSE(doc.addElement("a/>"));
    EXPECT_FALSE(doc.setAttribute("n", "1"));
    EXPECT_EQ(doc.getAttribute("n"), "");
    ASSERT_TRUE(doc.addElement("a"));
    // A name holding '=' and a quote is refused, so only the bare <a/> remains.
    EXPECT_FALSE(doc.setAttribute("x=\"", "1"));
    EXPECT_EQ(doc.documentText(), "<a/>\r\n");
}

// Each case uses a fresh document. Markup and quote characters become entity references, '|' and
// the multibyte bytes pass through unchanged, and getAttribute returns the original value. A value
// that already looks like a reference is escaped again, so it reads back literally.
TEST(XmlDocumentAttributes, EscapesOnWriteAndUnescapesOnRead) {
    struct Case {
        std::string value;
        std::string written;
    };
    const Case cases[] = {
        {"<>|", "t1=\"&lt;&gt;|\""},
        {"say \"hi\" it's", "t1=\"say &quot;hi&quot; it&apos;s\""},
        {"a&b", "t1=\"a&amp;b\""},
        {"&lt;", "t1=\"&amp;lt;\""},
        {"\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", "t1=\"\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\""},
        {"", "t1=\"\""},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        doc.addElement("x");
        ASSERT_TRUE(doc.setAttribute("t1", c.value));
        EXPECT_EQ(doc.documentText(), "<x " + c.written + "/>\r\n") << c.value;
        EXPECT_EQ(doc.getAttribute("t1"), c.value);
    }
}

// Setting a name that already exists replaces its value in its first position, while new names go
// at the end. Without the ignore-case flag, 'A' does not match 'a', and a missing name reads as
// empty.
TEST(XmlDocumentAttributes, ReplacesExistingValueAndAppendsNewOnes) {
    XmlDocument doc;
    doc.addElement("k");
    doc.setAttribute("a", "1");
    doc.setAttribute("b", "2");
    doc.setAttribute("a", "333");
    doc.setAttribute("c", "");
    EXPECT_EQ(doc.documentText(), "<k a=\"333\" b=\"2\" c=\"\"/>\r\n");
    EXPECT_EQ(doc.getAttribute("a"), "333");
    EXPECT_EQ(doc.getAttribute("b"), "2");
    EXPECT_EQ(doc.getAttribute("c"), "");
    EXPECT_EQ(doc.getAttribute("d"), "");
    EXPECT_EQ(doc.getAttribute("A"), "");
}

// The flag is set before building, so names match in any case. Setting 'Id' overwrites the value
// of 'ID' and keeps the spelling written first.
TEST(XmlDocumentAttributes, AddedElementsReadBackWhatWasSet) {
    XmlDocument doc;
    doc.setFlags(XmlDocument::FlagIgnoreCase);
    doc.addElement("p");
    doc.setAttribute("ID", "1");
    doc.setAttribute("t1", "a<b");
    EXPECT_EQ(doc.getAttribute("id"), "1");
    EXPECT_EQ(doc.getAttribute("T1"), "a<b");
    doc.setAttribute("Id", "22"); // the same name when case is ignored
    EXPECT_EQ(doc.documentText(), "<p ID=\"22\" t1=\"a&lt;b\"/>\r\n");
    EXPECT_EQ(doc.getAttribute("ID"), "22");
    doc.enterElement();
    doc.addElement("c");
    doc.setAttribute("n", "3");
    doc.leaveElement();
    EXPECT_EQ(doc.getAttribute("t1"), "a<b") << "the parent, opened for its child";
    // enterElement after a leave goes back to the remembered child c, not to the start of p's
    // children.
    doc.enterElement();
    EXPECT_EQ(doc.getAttribute("n"), "3");
}

// A rewrite keeps each attribute's original form. The single-quoted a stays single-quoted, the
// unquoted c gains double quotes, and the valueless flag gains '="on"'. The new e goes after the
// last attribute, before ' />'. Looking up 'a' does not match 'ab', and the '>' inside d's quotes
// does not end the tag.
TEST(XmlDocumentAttributes, ReadsAndRewritesParsedForms) {
    XmlDocument doc;
    ASSERT_TRUE(doc.setDocumentText("<k a='x\"y' b = \"2\" ab=\"3\" c=4 flag d=\"1>2\" />"));
    ASSERT_TRUE(doc.findElement("k"));
    EXPECT_EQ(doc.getAttribute("a"), "x\"y");
    EXPECT_EQ(doc.getAttribute("b"), "2");
    EXPECT_EQ(doc.getAttribute("ab"), "3");
    EXPECT_EQ(doc.getAttribute("c"), "4");
    EXPECT_EQ(doc.getAttribute("d"), "1>2");
    EXPECT_EQ(doc.getAttribute("flag"), "");
    doc.setAttribute("a", "q");
    doc.setAttribute("c", "5");
    doc.setAttribute("flag", "on");
    doc.setAttribute("e", "6");
    EXPECT_EQ(doc.documentText(), "<k a='q' b = \"2\" ab=\"3\" c=\"5\" flag=\"on\" d=\"1>2\" e=\"6\" />");
    EXPECT_EQ(doc.getAttribute("flag"), "on");
}

// Loosely written tags. An unquoted value keeps a '/' that is not followed by '>', '=' may be
// surrounded by tabs and line breaks, and the first of two duplicate names wins. Quoted text with
// no name and an '=' with no name are skipped. In the last case references in the value are
// resolved, and 'id' does not match 'ID' because case is compared.
TEST(XmlDocumentAttributes, ParsedTagsReadAsTheyAreWritten) {
    struct Case {
        const char* text;
        std::vector<std::pair<const char*, const char*>> values; // name, value ("(none)": absent)
    };
    const Case cases[] = {
        {"<k a=1/>", {{"a", "1"}}},
        {"<k a=x/y/>", {{"a", "x/y"}}},
        {"<k a=1 b/>", {{"a", "1"}, {"b", ""}}},
        {"<k\r\n\ta\t=\r\n'1' b=\"2\"\n>", {{"a", "1"}, {"b", "2"}}},
        {"<k a=\"1\" a=\"2\"/>", {{"a", "1"}}},
        {"<k \"stray\" a='q\"' ='x' b=/>", {{"a", "q\""}, {"b", ""}, {"stray", "(none)"}}},
        {"<k a=8\" b=\"><b>", {{"a", "8"}, {"b", "(none)"}}},
        {"<k t1=\"&lt;&#x41;&amp;\" ID=\"7\"></k>", {{"ID", "7"}, {"t1", "<A&"}, {"id", "(none)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc;
        doc.setDocumentText(c.text);
        ASSERT_TRUE(doc.findElement("k"));
        // One buffer is reused for every name with the two-argument overload, and both overloads
        // must return the same value for each name.
        std::string buffer;
        for (const auto& [name, value] : c.values) {
            const std::string want = std::string(value) == "(none)" ? "" : value;
            EXPECT_EQ(doc.getAttribute(name), want) << name;
            EXPECT_EQ(doc.getAttribute(name, buffer), want) << name;
        }
        // Read again in reverse order: the order of reading does not matter.
        for (auto it = c.values.rbegin(); it != c.values.rend(); ++it) {
            const std::string want = std::string(it->second) == "(none)" ? "" : it->second;
            EXPECT_EQ(doc.getAttribute(it->first), want) << it->first;
        }
        // Edited documents read the same as the text they now hold.
        XmlDocument edited = doc;
        // The added zz rewrites k's tag; each earlier attribute must then read the same from the
        // edited document as from a fresh parse of its text.
        ASSERT_TRUE(edited.setAttribute("zz", "1"));
        XmlDocument reparsed;
        reparsed.setDocumentText(edited.documentText());
        ASSERT_TRUE(reparsed.findElement("k"));
        for (const auto& [name, value] : c.values)
            EXPECT_EQ(edited.getAttribute(name), reparsed.getAttribute(name)) << name;
    }
}

// appendUnescaped resolves decimal and hex references (with x or X), the XML entities and HTML
// named entities, and writes the code points as UTF-8. Case handling of names is fixed by the
// cases, not by a single rule. Anything that is not a complete, known reference with an allowed
// code point is copied unchanged. A lone '&' is copied and the reference after it still resolves.
TEST(XmlEscape, ResolvesReferences) {
    struct Case {
        const char* escaped;
        const char* plain;
    };
    const Case cases[] = {
        {"&#65;&#x42;", "AB"},
        {"&#X43;&#068;", "CD"},
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&AMP;&Lt;", "&<"},
        {"&nbsp;|&yuml;|&Yuml;", "\xC2\xA0|\xC3\xBF|\xC5\xB8"},
        {"&dagger;&Dagger;&DAGGER;", "\xE2\x80\xA0\xE2\x80\xA1\xE2\x80\xA0"},
        {"&Omega;&omega;&thetasym;&alefsym;", "\xCE\xA9\xCF\x89\xCF\x91\xE2\x84\xB5"},
        {"&hArr;&rArr;&sdot;&diams;&euro;", "\xE2\x87\x94\xE2\x87\x92\xE2\x8B\x85\xE2\x99\xA6\xE2\x82\xAC"},
        {"&#x1F600;&#128512;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        // Not references: left as they are.
        {"&unknown;", "&unknown;"},
        {"&amp", "&amp"},
        {"& amp;", "& amp;"},
        {"&;", "&;"},
        {"&#0;&#x0;", "&#0;&#x0;"},
        {"&#xD800;&#x110000;&#99999999;", "&#xD800;&#x110000;&#99999999;"},
        {"&#x;&#;&#12a;&#xG1;", "&#x;&#;&#12a;&#xG1;"},
        {"&abcdefghij;", "&abcdefghij;"},
        {"&&lt;", "&<"},
        {"tail&", "tail&"},
    };
    for (const Case& c : cases) {
        std::string out;
        tovik::xml::appendUnescaped(out, c.escaped);
        EXPECT_EQ(out, c.plain) << c.escaped;
    }
}

TEST(XmlEscape, NamedReferenceTableCoversHtmlAndApos) {
    // One name from each group of the table, with its code point.
    struct Case {
        const char* name;
        uint32_t codePoint;
    };
    const Case cases[] = {
        {"iexcl", 161},   {"THORN", 222},   {"szlig", 223},   {"fnof", 402},  {"Rho", 929},
        {"Sigma", 931},   {"sigmaf", 962},  {"piv", 982},     {"bull", 8226}, {"image", 8465},
        {"crarr", 8629},  {"forall", 8704}, {"there4", 8756}, {"lang", 9001}, {"rang", 9002},
        {"loz", 9674},    {"OElig", 338},   {"circ", 710},    {"zwj", 8205},  {"permil", 8240},
        {"rsaquo", 8250}, {"apos", 39},     {"spades", 9824},
    };
    // resolveReference takes the bare name, without '&' and ';', and returns its code point.
    for (const Case& c : cases)
        EXPECT_EQ(tovik::xml::resolveReference(c.name), c.codePoint) << c.name;
}

// findElement searches forward from the current element among its siblings, or from the first
// child of the entered element when nothing is current. It compares names case-sensitively, never
// descends into children, and leaves the cursor where it was when it fails.
TEST(XmlDocumentCursor, FindsSiblingsInOrderAndStaysOnTheLast) {
    XmlDocument doc;
    ASSERT_TRUE(doc.setDocumentText(
        kDecl + "<T>\r\n<KEY ID=\"1\"/>\r\n<X/>\r\n<KEY ID=\"2\">\r\n<KEY ID=\"inner\"/>\r\n"
                "</KEY>\r\n<key ID=\"lower\"/>\r\n<KEY ID=\"3\"/>\r\n</T>\r\n"));
    EXPECT_FALSE(doc.enterElement()); // nothing current yet
    EXPECT_FALSE(doc.leaveElement());
    EXPECT_FALSE(doc.findElement("KEY")); // not at the document level
    ASSERT_TRUE(doc.findElement("T"));
    ASSERT_TRUE(doc.enterElement());
    std::string ids;
    // Each successful find moves the cursor, so the loop visits KEY 1, 2 and 3 in text order. It
    // skips the inner KEY and the lowercase key, and it stops on the last match.
    while (doc.findElement("KEY"))
        ids += doc.getAttribute("ID") + ",";
    EXPECT_EQ(ids, "1,2,3,");
    EXPECT_EQ(doc.getAttribute("ID"), "3");
    // A failed search from the current element does not restart from the first child.
    EXPECT_FALSE(doc.findElement("X"));
    EXPECT_EQ(doc.getAttribute("ID"), "3");
}

// leaveElement makes the parent current and remembers the child it came from, so the next
// enterElement resumes on that child instead of before the first child.
TEST(XmlDocumentCursor, LeaveRemembersTheChildForTheNextEnter) {
    XmlDocument doc;
    ASSERT_TRUE(doc.setDocumentText("<r><a/><b n=\"1\"><c/></b><d/></r>"));
    doc.findElement("r");
    doc.enterElement();
    doc.findElement("b");
    doc.enterElement();
    EXPECT_TRUE(doc.findElement("c"));
    // c has no children, so either entering c fails or the search under it fails; the expression
    // is false either way.
    EXPECT_FALSE(doc.enterElement() && doc.findElement("anything"));
    ASSERT_TRUE(doc.leaveElement()); // back on c
    ASSERT_TRUE(doc.leaveElement()); // back on b
    EXPECT_EQ(doc.getAttribute("n"), "1");
    EXPECT_TRUE(doc.findElement("d"));
    ASSERT_TRUE(doc.leaveElement()); // on r, remembering d
    EXPECT_FALSE(doc.findElement("r"));
    ASSERT_TRUE(doc.enterElement()); // current is d again
    // Back on d, the search runs forward only, and a comes before d.
    EXPECT_FALSE(doc.findElement("a"));
    doc.resetCursor();
    // After resetCursor there is no parent, so leaving fails, and the next find starts again from
    // the first top-level element.
    EXPECT_FALSE(doc.leaveElement());
    EXPECT_TRUE(doc.findElement("r"));
}

// With the flag, a start tag and an end tag that differ only in case close each other, so the
// parse reports no fault; element and attribute names then match in any case.
TEST(XmlDocumentCursor, NameComparisonFollowsTheIgnoreCaseFlag) {
    XmlDocument doc;
    doc.setFlags(XmlDocument::FlagIgnoreCase);
    ASSERT_TRUE(doc.setDocumentText("<Root ID=\"7\"></ROOT>"));
    EXPECT_TRUE(doc.findElement("root"));
    EXPECT_EQ(doc.getAttribute("id"), "7");
}

// Everything reachable through the cursor below an element path, with the attributes n and m,
// in a form that two documents with the same content print alike.
using Path = std::vector<std::pair<std::string, int>>;

// Starts again from the top. For each (name, index) step it finds the index-th match counting from
// 0, then enters it. For {{"a",0},{"c",0}} that means: find the first a, enter, find the first c,
// enter. false means the path leads nowhere.
bool navigate(XmlDocument& doc, const Path& path) {
    doc.resetCursor();
    for (const auto& [name, index] : path) {
        for (int i = 0; i <= index; ++i)
            if (!doc.findElement(name)) return false;
        if (!doc.enterElement()) return false;
    }
    return true;
}

// Prints the a, b and c elements under path, grouped by name and nested in braces. Each child is
// reached by a fresh navigate plus k+1 finds, because printing a subtree moves the cursor. The
// next test's starting text prints as a[0|]{b[|]{}c[|x]{a[|]{}}}, and '(lost)' marks a path that
// can no longer be followed.
std::string dumpTree(XmlDocument& doc, const Path& path = {}) {
    std::string out;
    for (const char* name : {"a", "b", "c"}) {
        for (int k = 0;; ++k) {
            if (!navigate(doc, path)) return out + "(lost)";
            bool found = true;
            for (int i = 0; i <= k && found; ++i)
                found = doc.findElement(name);
            if (!found) break;
            out += std::string(name) + "[" + doc.getAttribute("n") + "|" + doc.getAttribute("m") + "]{";
            Path child = path;
            child.emplace_back(name, k);
            out += dumpTree(doc, child) + "}";
        }
    }
    return out;
}

// Each of 400 random steps is followed by a comparison of two trees. One comes from a copy of the
// edited document, the other from a fresh parse of its text. Once the text reaches 2000
// characters, no more elements are added, which keeps the run bounded.
TEST(XmlDocumentLayout, IndexStaysTrueToTheTextThroughMixedEdits) {
    XmlDocument doc;
    ASSERT_TRUE(
        doc.setDocumentText(kDecl + "<a n=\"0\">\r\n<b/>\r\n<c m=\"x\">\r\n<a/>\r\n</c>\r\n</a>\r\n"));
    uint32_t state = 12345;
    // A fixed seed and a fixed step formula give the same sequence on every run, so a failing step
    // number always names the same edit.
    auto next = [&](uint32_t range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    const char* names[] = {"a", "b", "c"};
    const char* values[] = {"", "1", "long value with <&>", "\"'", "\xE4\xB8\xAD"};
    for (int step = 0; step < 400; ++step) {
        // Six outcomes, two of which write attributes, so attribute writes are twice as likely as
        // each other kind of step; the values cover empty text, characters that need escaping,
        // both quote kinds and multibyte bytes.
        switch (next(6)) {
        case 0:
            if (doc.documentText().size() < 2000) doc.addElement(names[next(3)]);
            break;
        case 1:
        case 2:
            doc.setAttribute(next(2) ? "n" : "m", values[next(5)]);
            break;
        case 3:
            doc.enterElement();
            break;
        case 4:
            doc.leaveElement();
            break;
        case 5:
            doc.findElement(names[next(3)]);
            break;
        }
        // Compare on copies so that the walk does not move the cursor under test.
        XmlDocument edited = doc;
        XmlDocument reparsed;
        reparsed.setDocumentText(doc.documentText());
        // The step number and the full text are printed so a failing edit can be located in the
        // fixed sequence.
        ASSERT_EQ(dumpTree(edited), dumpTree(reparsed)) << "step " << step << "\n" << doc.documentText();
    }
}

// One parse expectation. walk is the top-level names, then '>', then the names under the first a:
// 'a>b,c' means only a at the top, with b and c under it.
struct MalformedCase {
    const char* text;
    const char* event; // expected result record, or empty
    const char* walk;  // element names reachable from the document level, then under the first
    XmlStatus status;  // the first fault
    size_t offset;     // where it was found
};

// Parsing goes on past faults. It indexes what it can and records the first fault's status and
// offset. An unended element's children become its siblings, so c shows up beside b under a. A bad
// tag is dropped but the elements after it are still found. NoRootElement reports the text's
// length (23 for the comment-only text) as its offset.
TEST(XmlDocumentParse, MalformedInputIsIndexedAndReported) {
    const MalformedCase cases[] = {
        {"<a><b x=\"1\"><c/></a>", "unended_start_tag", "a>b,c", XmlStatus::UnendedStartTag, 3},
        {"<a><b></a>", "unended_start_tag", "a>b", XmlStatus::UnendedStartTag, 3},
        {"</x><a><b/></a>", "lone_end_tag", "a>b", XmlStatus::LoneEndTag, 0},
        {"<a><b/></z></a>", "lone_end_tag", "a>b", XmlStatus::LoneEndTag, 7},
        {"<a/><b/>", "root_has_sibling", "a,b>", XmlStatus::RootHasSibling, 4},
        {"", "no_root_element", ">", XmlStatus::NoRootElement, 0},
        {"<?xml version=\"1.0\"?>\r\n", "no_root_element", ">", XmlStatus::NoRootElement, 23},
        {"<!-- only a comment -->", "no_root_element", ">", XmlStatus::NoRootElement, 23},
        {"<a><b x=\"1", "unterminated_tag_syntax", "a>", XmlStatus::UnterminatedTag, 3},
        {"<a><b x=\"1\"/><", "unterminated_tag_syntax", "a>b", XmlStatus::UnterminatedTag, 13},
        {"<a><b x=\"1<c/></a>", "unterminated_tag_syntax", "a>c", XmlStatus::UnterminatedTag, 3},
        {"<a>1 < 2</a>", "unterminated_tag_syntax", "a>", XmlStatus::UnterminatedTag, 5},
        {"<a></a", "unterminated_tag_syntax", "a>", XmlStatus::UnterminatedTag, 3},
        {"<a><!-- open", "comment_tag_syntax", "a>", XmlStatus::UnendedComment, 3},
        {"<a><![CDATA[ open", "cdata_section_syntax", "a>", XmlStatus::UnendedCdata, 3},
        {"<!DOCTYPE a [ <!ENTITY e 'x'>", "doctype_tag_syntax", ">", XmlStatus::UnendedDoctype, 0},
        {"<a><!ELEMENT", "exclamation_tag_syntax", "a>", XmlStatus::UnendedMarkup, 3},
        {"<?xml version=\"1.0\"", "first_tag_syntax", ">", XmlStatus::UnendedDeclaration, 0},
        {"<a><b>", "unended_start_tag", "a>b", XmlStatus::UnendedStartTag, 3},
        // Well formed, with the node kinds that are skipped over.
        {"<?xml version=\"1.0\"?><!DOCTYPE a [ <!ENTITY e '>'> ]><!-- <x/> --><a><![CDATA[<y/>]]><?pi "
         "<z/>?><b/>"
         "text</a>",
         "", "a>b", XmlStatus::Ok, 0},
    };
    for (const MalformedCase& c : cases) {
        XmlDocument doc;
        bool ok = doc.setDocumentText(c.text);
        std::string expectedEvent = c.event;
        // setDocumentText returns true exactly when no record is expected.
        EXPECT_EQ(ok, expectedEvent.empty()) << c.text << " " << doc.resultText();
        if (!expectedEvent.empty()) {
            EXPECT_TRUE(hasEvent(doc, expectedEvent)) << c.text << " " << doc.resultText();
        }
        EXPECT_EQ(doc.status(), c.status) << c.text;
        EXPECT_EQ(doc.statusOffset(), c.offset) << c.text;
        // The fault list is empty exactly for the well-formed case.
        EXPECT_EQ(doc.faults().empty(), c.status == XmlStatus::Ok) << c.text;
        // Walk: names found at the document level, then names found under "a".
        std::string top, inner;
        // Each name gets two fresh walks, one at the document level and one under the first a; a
        // top-level name is listed even when it is not the root, as with b in '<a/><b/>'.
        for (const char* n : {"a", "b", "c"}) {
            doc.resetCursor();
            if (doc.findElement(n)) top += std::string(top.empty() ? "" : ",") + n;
            doc.resetCursor();
            if (doc.findElement("a") && doc.enterElement() && doc.findElement(n))
                inner += std::string(inner.empty() ? "" : ",") + n;
        }
        EXPECT_EQ(top + ">" + inner, c.walk) << c.text;
    }
}

// Faults come in the order found, each with the element name and the offset of its tag: '</x>' is
// at 5, right after '<r>\r\n', and '<u>' is at 11, after '</x>\r\n'.
TEST(XmlDocumentParse, FaultsAreListedInTheOrderFoundWithTheirNames) {
    XmlDocument doc;
    EXPECT_FALSE(doc.setDocumentText("<r>\r\n</x>\r\n<u>\r\n</r>\r\n<s/>"));
    ASSERT_EQ(doc.faults().size(), 3u);
    EXPECT_EQ(doc.faults()[0].status, XmlStatus::LoneEndTag);
    EXPECT_EQ(doc.faults()[0].name, "x");
    EXPECT_EQ(doc.faults()[0].offset, 5u);
    EXPECT_EQ(doc.faults()[1].status, XmlStatus::UnendedStartTag);
    EXPECT_EQ(doc.faults()[1].name, "u");
    EXPECT_EQ(doc.faults()[1].offset, 11u);
    EXPECT_EQ(doc.faults()[2].status, XmlStatus::RootHasSibling);
    EXPECT_EQ(doc.faults()[2].name, "s");
    EXPECT_EQ(doc.faultCount(), 3u);
    // A new text starts with no faults.
    EXPECT_TRUE(doc.setDocumentText("<a/>"));
    EXPECT_EQ(doc.status(), XmlStatus::Ok);
    EXPECT_TRUE(doc.faults().empty());
}

// currentIsEnded is true for a self-closing element or one closed by an end tag. It is false for
// an element whose end tag never comes, and false when nothing is current. An added element counts
// as ended.
TEST(XmlDocumentCursor, TellsWhetherTheCurrentElementWasEnded) {
    XmlDocument doc;
    doc.setDocumentText("<a><b></a><c/><d>");
    const struct {
        const char* name;
        bool ended;
    } cases[] = {{"a", true}, {"b", false}, {"c", true}, {"d", false}};
    for (const auto& c : cases) {
        doc.resetCursor();
        bool found = doc.findElement(c.name);
        // b is found only under a, while c and d sit at the document level.
        if (!found && doc.findElement("a") && doc.enterElement()) found = doc.findElement(c.name);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(doc.currentIsEnded(), c.ended) << c.name;
    }
    doc.resetCursor();
    EXPECT_FALSE(doc.currentIsEnded()) << "no current element";
    doc.addElement("e");
    EXPECT_TRUE(doc.currentIsEnded());
}

// u1 and u2 are never closed, so the elements after each of them become its siblings; all four are
// found as children of r, in text order.
TEST(XmlDocumentParse, UnendedElementsChildrenFollowAsSiblings) {
    XmlDocument doc;
    EXPECT_FALSE(doc.setDocumentText("<r><u1><u2><c1/><c2/></r>"));
    doc.findElement("r");
    doc.enterElement();
    std::string order;
    const char* names[] = {"u1", "u2", "c1", "c2"};
    for (const char* n : names)
        if (doc.findElement(n)) order += std::string(n) + " ";
    EXPECT_EQ(order, "u1 u2 c1 c2 ");
    // An element without content can still take children.
    doc.resetCursor();
    doc.findElement("r");
    doc.enterElement();
    doc.findElement("u2");
    doc.enterElement();
    // u2 has no content of its own, so n goes right after u2's start tag, on its own line, in
    // front of c1.
    ASSERT_TRUE(doc.addElement("n"));
    EXPECT_EQ(doc.documentText(), "<r><u1><u2>\r\n<n/>\r\n<c1/><c2/></r>");
}

// The builder makes three KEY elements, each with escaped attributes and a List child, and the
// test then parses every prefix of that text.
TEST(XmlDocumentParse, EveryTruncationOfAProfileParsesSafely) {
    XmlDocument builder;
    builder.setDocumentText(kDecl);
    builder.addElement("Tovik");
    builder.enterElement();
    for (int i = 0; i < 3; ++i) {
        builder.addElement("KEY");
        builder.setAttribute("ID", std::to_string(i));
        builder.setAttribute("t1", "a<b>&'\"");
        builder.enterElement();
        builder.addElement("List");
        builder.leaveElement();
    }
    const std::string full = builder.documentText();
    for (size_t len = 0; len <= full.size(); ++len) {
        XmlDocument doc;
        bool ok = doc.setDocumentText(full.substr(0, len));
        // Every shorter prefix either ends inside markup or leaves Tovik unclosed, so it must
        // report a fault.
        EXPECT_EQ(ok, len >= full.size() - 2) << len; // only the final line end may go
        if (doc.findElement("Tovik") && doc.enterElement())
            while (doc.findElement("KEY")) {
                std::string id = doc.getAttribute("ID");
                // A cut tag may drop the ID, but a partial value must never be read; the result is
                // empty or a complete written id.
                EXPECT_TRUE(id.empty() || id == "0" || id == "1" || id == "2") << len;
            }
        // resultText stays within a fixed bound wherever the text is cut.
        EXPECT_LE(doc.resultText().size(), 999u + 200u);
    }
}

TEST(XmlDocumentParse, DeepAndHostileInputStaysLinear) {
    // Deep nesting: no step of parsing or editing recurses.
    const int depth = 100000;
    std::string deep;
    for (int i = 0; i < depth; ++i)
        deep += "<a>";
    for (int i = 0; i < depth; ++i)
        deep += "</a>";
    XmlDocument doc;
    ASSERT_TRUE(doc.setDocumentText(deep));
    // Each iteration goes down one level; after the last, nothing is current inside the innermost
    // a, which then takes b as a child.
    for (int i = 0; i < depth; ++i)
        ASSERT_TRUE(doc.findElement("a") && doc.enterElement());
    ASSERT_TRUE(doc.addElement("b"));
    ASSERT_TRUE(doc.setAttribute("n", "1"));
    XmlDocument reparsed;
    EXPECT_TRUE(reparsed.setDocumentText(doc.documentText()));

    // Many open elements, then many end tags that match none of them, then one that
    // matches the outermost.
    std::string hostile = "<r>";
    for (int i = 0; i < 50000; ++i)
        hostile += "<a>";
    for (int i = 0; i < 50000; ++i)
        hostile += "</b>";
    hostile += "</r>";
    // No '</b>' matches an open element, so each is a lone end tag; the final '</r>' closes r and
    // leaves every a unended.
    EXPECT_FALSE(doc.setDocumentText(hostile));
    EXPECT_TRUE(hasEvent(doc, "lone_end_tag"));
    // Every unended element gave its children up: all of them are children of r now.
    doc.findElement("r");
    doc.enterElement();
    int count = 0;
    while (doc.findElement("a"))
        ++count;
    EXPECT_EQ(count, 50000);
}

// A thousand lone end tags, to check that the result records and the kept faults stay bounded.
TEST(XmlDocumentParse, ResultTextStopsGrowing) {
    std::string text = "<a>";
    for (int i = 0; i < 1000; ++i)
        text += "</lone>";
    text += "</a>";
    XmlDocument doc;
    EXPECT_FALSE(doc.setDocumentText(text));
    EXPECT_TRUE(hasEvent(doc, "lone_end_tag"));
    EXPECT_LT(doc.resultText().size(), 1200u);
    // Every fault is counted; only the first ones are kept.
    EXPECT_EQ(doc.faultCount(), 1000u);
    EXPECT_LT(doc.faults().size(), 1000u);
    EXPECT_EQ(doc.status(), XmlStatus::LoneEndTag);
    // A new text clears the records of the last one.
    EXPECT_TRUE(doc.setDocumentText("<a/>"));
    // A clean parse leaves resultText empty.
    EXPECT_EQ(doc.resultText(), "");
}

// elementSpan gives the offset and length of the whole current element, from its start tag through
// its end tag, and {0,0} when nothing is current. It is read after an earlier edit to check that
// the offsets move with the text.
TEST(XmlDocumentSpan, IsTheWholeElementAndFollowsEdits) {
    XmlDocument doc;
    ASSERT_TRUE(doc.setDocumentText("<a>\r\n<b x=\"1\"/>\r\n<c>t<d/></c>\r\n</a>\r\n"));
    EXPECT_EQ(doc.elementSpan(), (std::pair<std::size_t, std::size_t>{0, 0}));
    ASSERT_TRUE(doc.findElement("a") && doc.enterElement() && doc.findElement("b"));
    ASSERT_TRUE(doc.setAttribute("x", "12345")); // lengthens b and moves c
    ASSERT_TRUE(doc.findElement("c"));
    const auto [offset, length] = doc.elementSpan();
    EXPECT_EQ(doc.documentText().substr(offset, length), "<c>t<d/></c>");

    // releaseText hands the text over and leaves the document empty, so no element can be found
    // afterwards.
    const std::string text = doc.releaseText();
    EXPECT_EQ(text, "<a>\r\n<b x=\"12345\"/>\r\n<c>t<d/></c>\r\n</a>\r\n");
    EXPECT_EQ(doc.documentText(), "");
    EXPECT_FALSE(doc.findElement("a"));
}

} // namespace
