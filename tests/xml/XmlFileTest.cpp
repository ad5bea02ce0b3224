/*
 * Tests that XmlDocument loads files and saves them again, using files written into a fresh
 * temporary folder for each test. Loading is checked on how it picks an encoding (a byte order
 * mark, zero bytes beside the first "<", a declaration, or a UTF-8 check), on the events it lists
 * in resultText, and on the value read back from the root element. Saving is checked for writing
 * the declared encoding and for giving back the same text when loaded again. Further tests cover
 * file errors, the read and write mode flags, and cut-off or malformed input, which still loads as
 * far as it goes.
 */
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using tovik::XmlDocument;
namespace fs = std::filesystem;

namespace {

// Each test gets its own empty temporary folder from SetUp, and TearDown deletes that folder with
// everything written into it.
class XmlFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so after the call pattern holds the name
        // of the folder it created. A null result fails the test before dir_ is set.
        std::string pattern = (fs::temp_directory_path() / "tovik-xml-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The file is written in binary mode, so line ends are not translated. The temporary stream is
    // flushed and closed at the end of this statement, before the path is returned.
    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Each result record starts with "<" and the event name, followed by a blank. The blank keeps
    // a name from matching a longer name that begins with the same text.
    static bool hasEvent(const XmlDocument& doc, const std::string& event) {
        return doc.resultText().find("<" + event + " ") != std::string::npos;
    }
    // Reads t1 of the root element <a>.
    static std::string rootValue(XmlDocument& doc) {
        // Moving the cursor back to the top makes findElement search the top-level elements from
        // the first one, whatever navigation came before. "(no root)" is the value the html-meta
        // case expects when no <a> is found.
        doc.resetCursor();
        return doc.findElement("a") ? doc.getAttribute("t1") : "(no root)";
    }

    fs::path dir_;
};

const std::string kEAcute = "\xC3\xA9";
const std::string kChinese = "\xE4\xB8\xAD\xE6\x96\x87"; // two characters

// Widens ASCII-only text into UTF-16 by putting a zero byte after each character (little-endian)
// or before it (big-endian). For example, "<a" becomes '<',0,'a',0 in little-endian.
std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string out;
    for (char c : ascii) {
        out.push_back(bigEndian ? '\0' : c);
        out.push_back(bigEndian ? c : '\0');
    }
    return out;
}

// For every case the test checks the load result, the event the case names, the "read" event that
// every load records, and the t1 value of <a>.
TEST_F(XmlFileTest, ReadsMarksDeclaredEncodingsAndDetectedUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string value; // t1 of <a> in UTF-8
        const char* event;
        bool ok;
    };
    const std::string declGb = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n";
    // In "starts-with-lt" the text has no declaration and begins with "<", so it is taken as UTF-8
    // without being checked and only "read" is expected. In "nulls", the explicit length 13 keeps
    // the embedded zero byte, and removing it leaves "nu". In "html-meta" the load fails because
    // the page is not well-formed, and its root is <html>, not <a>.
    const Case cases[] = {
        {"utf8-bom", "\xEF\xBB\xBF<a t1=\"" + kChinese + "\"/>", kChinese, "bom", true},
        {"utf16le-bom",
         "\xFF\xFE" + utf16("<a t1=\"x\"/>", false) + std::string("\x2D\x4E", 2) + utf16("", false), "x",
         "bom", true},
        {"utf16be-bom", "\xFE\xFF" + utf16("<a t1=\"&#x4E2D;\"/>", true), "\xE4\xB8\xAD", "endian_swap",
         true},
        {"utf16le-plain", utf16("<a t1=\"y\"/>", false), "y", "converted_from", true},
        {"gb2312", declGb + "<a t1=\"\xD6\xD0\xCE\xC4\"/>", kChinese, "converted_from", true},
        {"cp1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a t1=\"caf\xE9 \x80\"/>",
         "caf" + kEAcute + " \xE2\x82\xAC", "converted_from", true},
        {"latin1-alias", "<?xml version='1.0' encoding='iso-ir-100'?><a t1=\"\xE9\"/>", kEAcute,
         "converted_from", true},
        {"koi8", "<?xml version=\"1.0\" encoding=\"koi\"?><a t1=\"\xC1\"/>", "\xD0\xB0", "converted_from",
         true},
        {"utf8-detected", "  \r\n<a t1=\"" + kEAcute + "\"/>", kEAcute, "utf8_detection", true},
        {"not-utf8", "  <a t1=\"\xE9\"/>", kEAcute, "converted_from", true},
        {"starts-with-lt", "<a t1=\"" + kEAcute + "\"/>", kEAcute, "read", true},
        {"nulls", std::string("<a t1=\"n\0u\"/>", 13), "nu", "nulls_removed", true},
        {"utf16-odd", "\xFF\xFE" + utf16("<a t1=\"z\"/>", false) + "<", "z", "truncation_error", false},
        {"html-meta", "<html><head><meta charset=\"windows-1252\"></head><a t1=\"\xE9\"/></html>",
         "(no root)", "converted_from", false},
    };
    // Each case uses a fresh document. The failure messages add the result or document text to
    // help find the cause.
    for (const Case& c : cases) {
        XmlDocument doc;
        bool ok = doc.load(write(c.name, c.bytes));
        EXPECT_EQ(ok, c.ok) << c.name << " " << doc.resultText();
        EXPECT_TRUE(hasEvent(doc, c.event)) << c.name << " " << doc.resultText();
        EXPECT_TRUE(hasEvent(doc, "read")) << c.name;
        EXPECT_EQ(rootValue(doc), c.value) << c.name << " " << doc.documentText();
    }
}

TEST_F(XmlFileTest, HtmlMetaCharsetIsHonoured) {
    XmlDocument doc;
    // An HTML page is no well-formed XML (the meta element is never closed): only its text counts here.
    (void)doc.load(write("page.html", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                      "charset=windows-1252\"></head><body>\xE9</body></html>"));
    // Only the decoded text is checked: the é byte is expected to appear as UTF-8 between the body
    // tags.
    EXPECT_NE(doc.documentText().find("<body>" + kEAcute + "</body>"), std::string::npos)
        << doc.documentText();
}

// The UTF-8 declaration and no FlagWriteBom mean the file is written byte for byte as the document
// text. Loading it back must give the same text, and the attribute value must come back after
// escaping and unescaping.
TEST_F(XmlFileTest, SaveWritesUtf8WithoutMarkAndLoadsBackTheSameText) {
    XmlDocument doc;
    doc.setDocumentText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    doc.addElement("Tovik");
    doc.setAttribute("t1", "<>| " + kChinese);
    fs::path path = dir_ / "profile.xml";
    ASSERT_TRUE(doc.save(path));
    EXPECT_TRUE(hasEvent(doc, "write"));
    const std::string bytes = read(path);
    EXPECT_EQ(bytes, doc.documentText());
    EXPECT_TRUE(bytes.starts_with("<?xml"));

    XmlDocument back;
    ASSERT_TRUE(back.load(path)) << back.resultText();
    EXPECT_EQ(back.documentText(), doc.documentText());
    ASSERT_TRUE(back.findElement("Tovik"));
    EXPECT_EQ(back.getAttribute("t1"), "<>| " + kChinese);

    // Saving again replaces the file rather than appending to it.
    ASSERT_TRUE(back.save(path));
    // save opens the file with "wb", which truncates it, so the second write leaves exactly the
    // bytes of the first.
    EXPECT_EQ(read(path), bytes);
}

TEST_F(XmlFileTest, SaveConvertsToTheDeclaredEncoding) {
    struct Case {
        const char* encoding;
        std::string value;
        std::string expectedValueBytes;
    };
    const Case cases[] = {
        {"windows-1252", "caf" + kEAcute, "caf\xE9"},
        {"GB2312", kChinese, "\xD6\xD0\xCE\xC4"},
        {"windows-1252", kChinese, "??"}, // not representable: replaced, not dropped silently
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        doc.setDocumentText(std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>\r\n");
        doc.addElement("a");
        doc.setAttribute("t1", c.value);
        fs::path path = dir_ / "coded.xml";
        ASSERT_TRUE(doc.save(path));
        EXPECT_NE(read(path).find("t1=\"" + c.expectedValueBytes + "\""), std::string::npos) << c.encoding;
        XmlDocument back;
        EXPECT_TRUE(back.load(path));
        if (c.expectedValueBytes != "??") {
            EXPECT_EQ(back.documentText(), doc.documentText()) << c.encoding;
        } else {
            EXPECT_TRUE(hasEvent(doc, "conversion_loss"));
        }
    }
}

// A UTF-16 declaration makes save write little-endian with a mark in front. The mark lets load
// find the encoding again and convert the text back to the same UTF-8.
TEST_F(XmlFileTest, Utf16DeclaredDocumentRoundTrips) {
    XmlDocument doc;
    doc.setDocumentText("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n");
    doc.addElement("a");
    doc.setAttribute("t1", kChinese + "\xF0\x9F\x98\x80");
    fs::path path = dir_ / "wide.xml";
    ASSERT_TRUE(doc.save(path));
    EXPECT_TRUE(read(path).starts_with("\xFF\xFE<\0?\0"));
    XmlDocument back;
    ASSERT_TRUE(back.load(path)) << back.resultText();
    EXPECT_EQ(back.documentText(), doc.documentText());
}

// A failed load clears both the text and the element index. A failed save leaves the text
// unchanged.
TEST_F(XmlFileTest, FileErrorsAreReportedAndLeaveTheDocumentEmpty) {
    XmlDocument doc;
    ASSERT_TRUE(doc.setDocumentText("<a/>"));
    EXPECT_FALSE(doc.load(dir_ / "missing.xml"));
    EXPECT_TRUE(hasEvent(doc, "file_error"));
    EXPECT_EQ(doc.status(), tovik::XmlStatus::FileError);
    EXPECT_EQ(doc.documentText(), "");
    EXPECT_FALSE(doc.findElement("a"));

    ASSERT_TRUE(doc.setDocumentText("<a/>"));
    EXPECT_FALSE(doc.save(dir_ / "no-such-dir" / "x.xml"));
    EXPECT_TRUE(hasEvent(doc, "file_error"));
    EXPECT_EQ(doc.documentText(), "<a/>");

    // readInputFile refuses a folder, either when it is opened or through its fstat check, and the
    // refusal is reported as a FileError.
    EXPECT_FALSE(doc.load(dir_)); // a directory opens but cannot be read
    EXPECT_TRUE(hasEvent(doc, "file_error")) << doc.resultText();
    EXPECT_EQ(doc.status(), tovik::XmlStatus::FileError);
}

// Either mode flag alone makes load and save return false, and save then never creates the output
// file.
TEST_F(XmlFileTest, FileModeFlagsRefuseLoadAndSave) {
    fs::path path = write("ok.xml", "<a/>");
    for (uint32_t flag : {XmlDocument::FlagReadMode, XmlDocument::FlagWriteMode}) {
        XmlDocument doc;
        doc.setFlags(flag);
        EXPECT_FALSE(doc.load(path));
        EXPECT_FALSE(doc.save(dir_ / "out.xml"));
        EXPECT_FALSE(fs::exists(dir_ / "out.xml"));
    }
}

// The parse keeps everything before the cut. The tag <B n=" never ends, so it gets no record.
// <Tovik> is never closed, so it stays unended and reaches to the end of the text, while <A>
// inside it can still be found.
TEST_F(XmlFileTest, TruncatedAndMalformedFilesLoadAsFarAsTheyGo) {
    XmlDocument doc;
    EXPECT_FALSE(doc.load(write("cut.xml", "<?xml version=\"1.0\"?>\r\n<Tovik>\r\n<A n=\"1\"/>\r\n<B n=\"")));
    EXPECT_TRUE(hasEvent(doc, "unended_start_tag"));
    EXPECT_EQ(doc.status(), tovik::XmlStatus::UnterminatedTag);
    ASSERT_TRUE(doc.findElement("Tovik"));
    EXPECT_FALSE(doc.currentIsEnded()) << "the file ends before </Tovik>";
    ASSERT_TRUE(doc.enterElement());
    ASSERT_TRUE(doc.findElement("A"));
    EXPECT_EQ(doc.getAttribute("n"), "1");
    EXPECT_FALSE(doc.findElement("B"));

    // An empty file gives a text with no element at all.
    EXPECT_FALSE(doc.load(write("empty.xml", "")));
    EXPECT_TRUE(hasEvent(doc, "no_root_element"));
    EXPECT_EQ(doc.status(), tovik::XmlStatus::NoRootElement);

    // UTF-16 cut inside a character.
    EXPECT_FALSE(doc.load(write("odd.xml", "\xFF\xFE" + utf16("<a/>", false) + "x")));
    EXPECT_EQ(doc.status(), tovik::XmlStatus::PartialCharacter);
    EXPECT_TRUE(doc.findElement("a"));
}

} // namespace
