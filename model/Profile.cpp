#include "model/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "xml/InputFile.h"
#include "xml/XmlDocument.h"

namespace tovik {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Items are placed by their ID, so a file could ask for any index. The empty items that
// fill the indices a file skips are limited per file, so a small file cannot make the
// lists grow without bound; a list as long as the file holds items is always read.
constexpr std::size_t kGapBudget = 65536;
// Warnings kept per import; the rest are counted.
constexpr std::size_t kMaxWarnings = 50;
// Exported lists nest three deep; deeper "List"s are not followed, so a crafted file
// cannot exhaust the stack.
constexpr int kMaxListDepth = 16;

// The C library's decimal conversion: leading white space, an optional sign, digits up
// to the first non-digit; no digits give 0. Saturates instead of overflowing.
int64_t parseDecimal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (value <= int64_t{1} << 40) value = value * 10 + (s[i] - '0');
    return negative ? -value : value;
}

int32_t toInt32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

int64_t attr(const XmlDocument& doc, std::string_view name) {
    std::string buffer; // only used for a value with references
    return parseDecimal(doc.getAttribute(name, buffer));
}
// The attribute as the file writes it, for a message: a number too large for any table is told
// as written, not as the saturated value it is read as.
std::string attrAsWritten(const XmlDocument& doc, std::string_view name) {
    constexpr std::size_t kShown = 40;
    std::string buffer;
    const std::string_view value = doc.getAttribute(name, buffer);
    return value.size() > kShown ? std::string(value.substr(0, kShown)) + "..." : std::string(value);
}

int32_t attr32(const XmlDocument& doc, std::string_view name) {
    return toInt32(attr(doc, name));
}

void setNumber(XmlDocument& doc, std::string_view name, int64_t value) {
    doc.setAttribute(name, std::to_string(value));
}

ProfileResult failure(ProfileStatus status, std::string reason) {
    ProfileResult result;
    result.status = status;
    result.reason = std::move(reason);
    return result;
}

std::string errorText(int err) {
    return std::system_category().message(err);
}

std::string quoted(const std::filesystem::path& path) {
    std::string text = "\"";
    text += path.string();
    text += '"';
    return text;
}

// The file a save writes: a symbolic link is followed to its target, so that the link stays a
// link and the file it points at gets the new text. Nothing when the links go round in a circle.
std::optional<std::filesystem::path> linkTarget(std::filesystem::path path) {
    constexpr int kMaxLinks = 40; // as the kernel allows
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec)) return path;
        const std::filesystem::path to = std::filesystem::read_symlink(path, ec);
        if (ec) return std::nullopt;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return std::nullopt;
}

// Writes all bytes to the descriptor; false with errno set when that fails.
bool writeAll(int fd, std::span<const std::string_view> pieces) {
    for (const std::string_view bytes : pieces) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    return true;
}

// Writes the pieces, one after another, to a fresh file beside the target and renames it
// over the target, which keeps its mode, owner and group. A file with other hard links is
// rewritten in place from the finished copy instead, so that every name keeps showing it.
ProfileResult writeReplacing(const std::filesystem::path& named, std::span<const std::string_view> pieces) {
    static std::atomic<unsigned> counter{0};
    const std::optional<std::filesystem::path> target = linkTarget(named);
    if (!target) return failure(ProfileStatus::CannotWrite, quoted(named) + " is a circle of symbolic links");
    const std::filesystem::path& path = *target;
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
    const std::string base = path.filename().string();
    if (base.empty() || path.filename() == "." || path.filename() == "..")
        return failure(ProfileStatus::CannotWrite, quoted(named) + " is not a file name");

    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing) {
        if (S_ISDIR(old.st_mode)) return failure(ProfileStatus::CannotWrite, quoted(named) + " is a folder");
        if (!S_ISREG(old.st_mode))
            return failure(ProfileStatus::CannotWrite, quoted(named) + " is not a regular file");
        // A file marked read-only for everyone is kept even from root, who could write it anyway.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
            return failure(ProfileStatus::CannotWrite, quoted(named) + " is read-only: you may not write it");
    }

    std::filesystem::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name = ".";
        name += base;
        name += '.';
        name += std::to_string(getpid());
        name += '.';
        name += std::to_string(counter++);
        name += ".tmp";
        tmp = dir / name;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0)
        return failure(ProfileStatus::CannotWrite,
                       "cannot create a file in " + quoted(dir) + ": " + errorText(errno));

    auto fail = [&](const char* what) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return failure(ProfileStatus::CannotWrite,
                       std::string(what) + " " + quoted(named) + ": " + errorText(err));
    };
    if (replacing) {
        // Only root may give the file to another owner; the group and the mode are kept either way.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0) return fail("cannot keep the mode of");
    }
    if (!writeAll(fd, pieces)) return fail("cannot write");
    // The data must be on disk before the name points at it, or a crash could leave an
    // empty profile in place of the old one.
    if (::fsync(fd) != 0) return fail("cannot write");
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot write");
    if (replacing && old.st_nlink > 1) {
        // The finished copy shows that the text fits on the disk; only then is the shared file
        // rewritten. Should that fail, the copy is kept for the user.
        const int shared = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        std::size_t size = 0;
        for (const std::string_view piece : pieces)
            size += piece.size();
        bool written = shared >= 0 && writeAll(shared, pieces) &&
                       ::ftruncate(shared, static_cast<off_t>(size)) == 0 && ::fsync(shared) == 0;
        int err = errno;
        if (shared >= 0 && ::close(shared) != 0 && written) {
            written = false;
            err = errno;
        }
        if (!written)
            return failure(ProfileStatus::CannotWrite, "cannot write " + quoted(named) + ": " +
                                                           errorText(err) + "; the new profile is kept in " +
                                                           quoted(tmp));
        ::unlink(tmp.c_str());
        return {};
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace");
    return {};
}

// What a file that is still read has wrong, by where it stands in the text.
class ImportWarnings {
public:
    void add(std::size_t offset, std::string text) {
        ++count_;
        if (kept_.size() < kMaxWarnings) kept_.push_back({offset, std::move(text)});
    }
    void addUncounted(std::size_t n) { count_ += n; }

    // "line N: text" in file order, and how many more there were.
    std::vector<std::string> lines(std::string_view text) {
        std::stable_sort(kept_.begin(), kept_.end(),
                         [](const Warning& a, const Warning& b) { return a.offset < b.offset; });
        std::vector<std::string> out;
        std::size_t line = 1, at = 0;
        for (const Warning& w : kept_) {
            const std::size_t to = std::min(w.offset, text.size());
            if (to > at)
                line += static_cast<std::size_t>(std::count(text.begin() + at, text.begin() + to, '\n'));
            at = std::max(at, to);
            out.push_back("line " + std::to_string(line) + ": " + w.text);
        }
        if (count_ > kept_.size())
            out.push_back("... and " + std::to_string(count_ - kept_.size()) + " more");
        return out;
    }

private:
    struct Warning {
        std::size_t offset;
        std::string text;
    };
    std::vector<Warning> kept_;
    std::size_t count_ = 0;
};

// How each XML fault that does not stop the import is told.
struct FaultText {
    XmlStatus status;
    const char* before; // the text, with the element's name between before and after
    const char* after;
};
constexpr FaultText kFaultTexts[] = {
    {XmlStatus::PartialCharacter, "the file ends inside a character, which is lost", ""},
    {XmlStatus::UnterminatedTag, "the tag <", " has no \">\" and is not read"},
    {XmlStatus::UnendedDeclaration, "\"<?\" without \"?>\": nothing after it is read", ""},
    {XmlStatus::UnendedDoctype, "<!DOCTYPE without its \">\": nothing after it is read", ""},
    {XmlStatus::UnendedMarkup, "\"<!\" without its \">\": nothing after it is read", ""},
    {XmlStatus::UnendedComment, "a comment without \"-->\": nothing after it is read", ""},
    {XmlStatus::UnendedCdata, "a CDATA section without \"]]>\": nothing after it is read", ""},
    {XmlStatus::RootHasSibling, "<", "> stands outside the root element and is not read"},
    {XmlStatus::LoneEndTag, "</", "> closes no open element and is ignored"},
    {XmlStatus::UnendedStartTag, "<", "> is never closed"},
};

std::string faultText(const XmlFault& fault) {
    if (fault.status == XmlStatus::UnterminatedTag && fault.name.empty()) return "a \"<\" that starts no tag";
    for (const auto& t : kFaultTexts)
        if (t.status == fault.status) return t.before + (*t.after ? fault.name + t.after : std::string());
    return "not well-formed XML";
}

} // namespace

// Reads "List" elements with the limits of one file shared by all of its lists.
class ViewListReader {
public:
    ViewListReader(XmlDocument& doc, ImportWarnings& warnings) : doc_(doc), warnings_(warnings) {}

    void read(ViewList& list, int depth = 0) {
        list.clear();
        if (!doc_.findElement("List")) return;
        list.SizeOfView = attr32(doc_, "SizeOfView");
        list.ViewStartAt = attr32(doc_, "ViewStartAt");
        list.CursorPos = attr32(doc_, "CursorPos");
        list.Cycles = attr32(doc_, "Cycles");
        list.IsAutoInterval = attr(doc_, "IsAutoInterval") != 0;
        list.Delay = attr32(doc_, "Delay");
        list.PlayMode = attr32(doc_, "PlayMode");
        if (!doc_.enterElement()) return;
        while (doc_.findElement("x")) {
            const int64_t id = attr(doc_, "ID");
            if (!place(list, id)) continue;
            const auto n = static_cast<std::size_t>(id);
            list.items_[n] = doc_.getAttribute("t1");
            ViewList& child = list.children_[n];
            child = ViewList();
            if (depth + 1 >= kMaxListDepth) {
                warnings_.add(doc_.currentOffset(), "lists nested deeper than " +
                                                        std::to_string(kMaxListDepth) +
                                                        " levels are not read");
            } else if (doc_.enterElement()) {
                read(child, depth + 1);
                doc_.leaveElement();
            }
        }
        doc_.leaveElement();
    }

private:
    // Makes room for item id; false when the id is to be skipped.
    bool place(ViewList& list, int64_t id) {
        if (id < 0) {
            warnings_.add(doc_.currentOffset(),
                          "item ID " + attrAsWritten(doc_, "ID") + " is negative and is skipped");
            return false;
        }
        const auto n = static_cast<std::size_t>(id);
        if (n < list.items_.size()) return true;
        const std::size_t gap = n - list.items_.size();
        if (gap > gapBudget_) {
            warnings_.add(doc_.currentOffset(),
                          "item ID " + attrAsWritten(doc_, "ID") +
                              " is skipped: the empty items before it would pass the limit of " +
                              std::to_string(kGapBudget) + " per file");
            limited_ = true;
            return false;
        }
        gapBudget_ -= gap;
        list.items_.resize(n + 1);
        list.children_.resize(n + 1);
        return true;
    }

public:
    // True once the file's budget for skipped indices refused an item: what a list reads then
    // depends on the lists before it.
    bool limited() const { return limited_; }

private:
    XmlDocument& doc_;
    ImportWarnings& warnings_;
    std::size_t gapBudget_ = kGapBudget;
    bool limited_ = false;
};

void ViewList::write(XmlDocument& doc) const {
    doc.addElement("List");
    setNumber(doc, "SizeOfView", SizeOfView);
    setNumber(doc, "ViewStartAt", ViewStartAt);
    setNumber(doc, "CursorPos", CursorPos);
    setNumber(doc, "Cycles", Cycles);
    setNumber(doc, "IsAutoInterval", IsAutoInterval ? 1 : 0);
    setNumber(doc, "Delay", Delay);
    setNumber(doc, "PlayMode", PlayMode);
    doc.enterElement();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        doc.addElement("x");
        setNumber(doc, "ID", static_cast<int64_t>(i));
        doc.setAttribute("t1", items_[i]);
        doc.enterElement();
        children_[i].write(doc);
        doc.leaveElement();
    }
    doc.leaveElement();
}

void ViewList::read(XmlDocument& doc) {
    ImportWarnings ignored;
    ViewListReader(doc, ignored).read(*this);
}

namespace {

struct Section {
    const char* name;
    ViewList AppState::*list;
};

// Catalogue sections in file order.
constexpr Section kCatalogues[] = {
    {"PredefinedCombo", &AppState::predefinedCombos},
    {"PredefinedMacro", &AppState::predefinedMacros},
    {"PredefinedEmu", &AppState::predefinedEmus},
};

// What a profile replaces; read completely before anything in the state changes.
struct Configuration {
    std::array<ViewList, std::size(kCatalogues)> catalogues; // in the order of kCatalogues
    std::array<BacklightArea, kAreaCount> areas{};
    std::array<int32_t, kSlotCount> modes{};
    std::array<int32_t, kSlotCount> hwCodes{};
    std::array<ViewList, kSlotCount> comboKeys;
};

// One KEY element with its slot's list; leaves the cursor on it.
void writeKey(XmlDocument& doc, const AppState& state, int32_t id, int32_t level) {
    const int32_t slot = AppState::slotIndex(id, level);
    doc.addElement("KEY");
    setNumber(doc, "ID", id);
    setNumber(doc, "Level", level);
    setNumber(doc, "Mode", state.modes[slot]);
    setNumber(doc, "HWCode", state.hwCodes[slot]);
    doc.enterElement();
    doc.addElement("ComboKey");
    doc.enterElement();
    state.comboKeys[slot].write(doc);
    doc.leaveElement();
    doc.leaveElement();
}

// The text exportProfile writes for a slot's KEY element.
std::string keyElementText(const AppState& state, int32_t slot) {
    XmlDocument doc;
    writeKey(doc, state, slot / 2, slot % 2);
    const auto [offset, length] = doc.elementSpan();
    return doc.documentText().substr(offset, length);
}

// True when the document's text is the file's bytes: UTF-8 without a mark, nothing converted
// or dropped on the way in (the load records each of these).
bool textIsFile(const XmlDocument& doc) {
    const std::string& result = doc.resultText();
    for (const char* event :
         {"<bom ", "<converted_from ", "<nulls_removed ", "<conversion_loss ", "<truncation_error "})
        if (result.find(event) != std::string::npos) return false;
    return true;
}

} // namespace

namespace {

// About what a list takes in the file, so that the document is never copied to grow: a
// "List" line with its seven numbers and its end tag, and per item an "x" line, the text
// and the end tag.
struct ExportSize {
    std::size_t bytes = 0;
    std::size_t elements = 0;

    void add(const ViewList& list) {
        bytes += 140;
        elements += 1;
        for (std::size_t i = 0; i < list.size(); ++i) {
            bytes += 32 + list.items()[i].size();
            elements += 1;
            add(list.children()[i]);
        }
    }
};

} // namespace

namespace {

// XmlDocument ends its lines with CR LF; a file whose lines end with LF alone gets LF.
std::string withLineEnds(std::string text, bool crlf) {
    if (crlf) return text;
    std::size_t to = 0;
    for (std::size_t from = 0; from < text.size(); ++from)
        if (!(text[from] == '\r' && from + 1 < text.size() && text[from + 1] == '\n'))
            text[to++] = text[from];
    text.resize(to);
    return text;
}

// True unless the text's first line ends with LF alone.
bool endsLinesWithCrLf(std::string_view text) {
    const std::size_t lf = text.find('\n');
    return lf == std::string_view::npos || (lf > 0 && text[lf - 1] == '\r');
}

std::string exportText(const AppState& state) {
    ExportSize size;
    for (const auto& section : kCatalogues)
        size.add(state.*section.list);
    for (const ViewList& list : state.comboKeys)
        size.add(list);
    XmlDocument doc;
    // The rest: a KEY with its ComboKey per slot, an AREA line per area, the sections.
    doc.reserve(size.bytes + 100 * kSlotCount + 64 * kAreaCount + 1024,
                size.elements + 3 * kSlotCount + kAreaCount + 16);
    doc.setDocumentText(kDeclaration);
    doc.addElement("Tovik");
    doc.enterElement();

    for (const auto& section : kCatalogues) {
        doc.addElement(section.name);
        doc.enterElement();
        (state.*section.list).write(doc);
        doc.leaveElement();
    }

    doc.addElement("BackgroundLightSettings");
    doc.enterElement();
    for (int32_t id = 1; id <= kKeyCount; ++id) {
        const BacklightArea& a = state.areas[id];
        doc.addElement("AREA");
        setNumber(doc, "ID", id);
        setNumber(doc, "Red", a.Red);
        setNumber(doc, "Green", a.Green);
        setNumber(doc, "Blue", a.Blue);
    }
    doc.leaveElement();

    doc.addElement("CurrentSettings");
    doc.enterElement();
    for (int32_t id = 1; id <= kKeyCount; ++id)
        for (int32_t level = 0; level < kLayerCount; ++level)
            writeKey(doc, state, id, level);
    doc.leaveElement();
    doc.leaveElement();
    return doc.releaseText();
}

} // namespace

std::string exportProfileBytes(const AppState& state) {
    return exportText(state);
}

std::string exportProfileBytes(const AppState& state, const ProfileText& like) {
    return withLineEnds(exportText(state), endsLinesWithCrLf(like.bytes));
}

ProfileResult writeProfileBytes(std::string_view bytes, const std::filesystem::path& path) {
    return writeReplacing(path, {&bytes, 1});
}

ProfileResult exportProfile(const AppState& state, const std::filesystem::path& path) {
    return writeProfileBytes(exportProfileBytes(state), path);
}

ProfileResult exportProfile(const AppState& state, const ProfileText& like,
                            const std::filesystem::path& path) {
    return writeProfileBytes(exportProfileBytes(state, like), path);
}

namespace {

ProfileResult importInto(AppState& state, std::string bytes, std::string_view shownAs, ProfileText* text) {
    const std::string shown(shownAs);
    // Only what cannot be read is refused: an unreadable file, one without a Tovik root, and
    // one that ends before its root is closed, which was cut off. Other XML faults leave
    // readable sections behind; they are reported as warnings.
    XmlDocument doc;
    // The status below tells whether the bytes could be taken and were well formed.
    (void)doc.loadBytes(std::move(bytes));
    if (doc.status() == XmlStatus::FileError)
        return failure(ProfileStatus::CannotOpen, doc.faults().front().name);
    doc.resetCursor();
    if (!doc.findElement("Tovik")) {
        const auto& faults = doc.faults();
        const bool noElement = std::any_of(faults.begin(), faults.end(), [](const XmlFault& f) {
            return f.status == XmlStatus::NoRootElement;
        });
        return noElement ? failure(ProfileStatus::NotXml, shown + " is not XML: it holds no element")
                         : failure(ProfileStatus::NotProfile, shown + " is not a Tovik profile");
    }
    if (!doc.currentIsEnded())
        return failure(ProfileStatus::NotXml, shown + " ends before </Tovik>: the file is cut off");
    const std::size_t rootOffset = doc.currentOffset();
    doc.enterElement();

    ImportWarnings warnings;
    for (const XmlFault& fault : doc.faults()) {
        // Tovik after another element at the top is still the one that is read.
        if (fault.status == XmlStatus::RootHasSibling && fault.offset == rootOffset)
            warnings.add(fault.offset, "elements before <Tovik> are not read");
        else
            warnings.add(fault.offset, faultText(fault));
    }
    warnings.addUncounted(doc.faultCount() - doc.faults().size());

    // A section that is missing, or stands before one already passed, reads as nothing.
    Configuration c;
    ViewListReader reader(doc, warnings);
    std::vector<const char*> notFound;
    auto findSection = [&](const char* name) {
        if (doc.findElement(name)) return true;
        notFound.push_back(name);
        return false;
    };
    for (std::size_t i = 0; i < std::size(kCatalogues); ++i) {
        if (findSection(kCatalogues[i].name) && doc.enterElement()) {
            reader.read(c.catalogues[i]);
            doc.leaveElement();
        }
    }

    if (findSection("BackgroundLightSettings") && doc.enterElement()) {
        while (doc.findElement("AREA")) {
            const int64_t id = attr(doc, "ID");
            if (id < 0 || id >= kAreaCount) {
                warnings.add(doc.currentOffset(), "AREA ID " + attrAsWritten(doc, "ID") +
                                                      " is outside 0 to " + std::to_string(kAreaCount - 1) +
                                                      " and is skipped");
                continue;
            }
            BacklightArea& a = c.areas[static_cast<std::size_t>(id)];
            a.Red = attr32(doc, "Red");
            a.Green = attr32(doc, "Green");
            a.Blue = attr32(doc, "Blue");
        }
        doc.leaveElement();
    }

    if (findSection("CurrentSettings") && doc.enterElement()) {
        while (doc.findElement("KEY")) {
            // The slot decides, not the ID and Level on their own: ID 5 Level 2 is slot 12.
            const int64_t id = attr(doc, "ID");
            const int64_t level = attr(doc, "Level");
            const int64_t slotNumber = 2 * id + level;
            if (slotNumber < 0 || slotNumber >= kSlotCount) {
                warnings.add(doc.currentOffset(), "KEY ID " + attrAsWritten(doc, "ID") + " Level " +
                                                      attrAsWritten(doc, "Level") +
                                                      " names no slot from 0 to " +
                                                      std::to_string(kSlotCount - 1) + " and is skipped");
                continue;
            }
            const auto slot = static_cast<std::size_t>(slotNumber);
            if (text) text->keys[slot] = doc.elementSpan(); // a KEY read again replaces the earlier one
            c.modes[slot] = attr32(doc, "Mode");
            c.hwCodes[slot] = attr32(doc, "HWCode");
            c.comboKeys[slot] = ViewList(); // a KEY read twice must not keep the first one's view
            if (doc.enterElement()) {
                if (doc.findElement("ComboKey") && doc.enterElement()) {
                    reader.read(c.comboKeys[slot]);
                    doc.leaveElement();
                }
                doc.leaveElement();
            }
        }
        doc.leaveElement();
    }

    // A section that is there but was passed, because it stands before one it should follow, is
    // not read; what it holds would be lost if the file were saved again.
    for (const char* name : notFound) {
        doc.resetCursor();
        doc.findElement("Tovik");
        doc.enterElement();
        if (doc.findElement(name))
            warnings.add(doc.currentOffset(),
                         std::string("<") + name +
                             "> stands out of order, before a section it should follow, and is not read");
    }

    for (std::size_t i = 0; i < std::size(kCatalogues); ++i)
        state.*kCatalogues[i].list = std::move(c.catalogues[i]);
    state.areas = c.areas;
    state.modes = c.modes;
    state.hwCodes = c.hwCodes;
    state.comboKeys = std::move(c.comboKeys);
    ProfileResult result;
    result.warnings = warnings.lines(doc.documentText());
    if (text) {
        // Offsets count in the document's text, which is the file only when nothing was converted;
        // a file with faults is written whole rather than patched.
        text->replaceable = !reader.limited() && textIsFile(doc) && result.warnings.empty();
        text->bytes = doc.releaseText();
    }
    return result;
}

ProfileResult importFile(AppState& state, const std::filesystem::path& path, ProfileText* text) {
    std::string bytes;
    if (ProfileResult read = readProfileFile(path, bytes); !read) return read;
    return importInto(state, std::move(bytes), quoted(path), text);
}

// Hands `use` the text of a save of `state` over the text `like` was imported from, in pieces:
// the file's own bytes around the KEY elements of the changed slots, or the whole export.
template <class Use>
auto withChangedKeys(const AppState& state, const ProfileText& like, std::span<const int32_t> changedSlots,
                     Use&& use) {
    const bool crlf = endsLinesWithCrLf(like.bytes);
    auto whole = [&] {
        const std::string text = withLineEnds(exportText(state), crlf);
        const std::string_view all = text;
        return use(std::span<const std::string_view>(&all, 1));
    };
    if (!like.replaceable) return whole();
    std::vector<int32_t> slots(changedSlots.begin(), changedSlots.end());
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    for (const int32_t slot : slots)
        if (slot < 2 || slot >= kSlotCount || like.keys[static_cast<std::size_t>(slot)].second == 0)
            return whole();
    std::sort(slots.begin(), slots.end(), [&](int32_t a, int32_t b) {
        return like.keys[static_cast<std::size_t>(a)].first < like.keys[static_cast<std::size_t>(b)].first;
    });
    // The file's text around the new elements, piece by piece, without copying it.
    std::vector<std::string> elements;
    std::vector<std::string_view> pieces;
    elements.reserve(slots.size());
    std::size_t at = 0;
    const std::string_view file = like.bytes;
    for (const int32_t slot : slots) {
        const auto [offset, length] = like.keys[static_cast<std::size_t>(slot)];
        pieces.push_back(file.substr(at, offset - at));
        pieces.push_back(elements.emplace_back(withLineEnds(keyElementText(state, slot), crlf)));
        at = offset + length;
    }
    pieces.push_back(file.substr(at));
    return use(std::span<const std::string_view>(pieces));
}

} // namespace

ProfileResult readProfileFile(const std::filesystem::path& path, std::string& bytes) {
    std::string error;
    std::optional<std::string> read = readInputFile(path, error);
    if (!read) return failure(ProfileStatus::CannotOpen, error);
    bytes = std::move(*read);
    return {};
}

ProfileResult importProfileBytes(AppState& state, std::string bytes, std::string_view shownAs) {
    return importInto(state, std::move(bytes), shownAs, nullptr);
}

ProfileResult importProfileBytes(AppState& state, std::string bytes, ProfileText& text,
                                 std::string_view shownAs) {
    text = ProfileText();
    return importInto(state, std::move(bytes), shownAs, &text);
}

ProfileResult importProfile(AppState& state, const std::filesystem::path& path) {
    return importFile(state, path, nullptr);
}

ProfileResult importProfile(AppState& state, const std::filesystem::path& path, ProfileText& text) {
    text = ProfileText();
    return importFile(state, path, &text);
}

std::string exportChangedKeysBytes(const AppState& state, const ProfileText& like,
                                   std::span<const int32_t> changedSlots) {
    return withChangedKeys(state, like, changedSlots, [](std::span<const std::string_view> pieces) {
        std::size_t size = 0;
        for (const std::string_view piece : pieces)
            size += piece.size();
        std::string text;
        text.reserve(size);
        for (const std::string_view piece : pieces)
            text += piece;
        return text;
    });
}

ProfileResult exportChangedKeys(const AppState& state, const ProfileText& text,
                                std::span<const int32_t> changedSlots, const std::filesystem::path& path) {
    return withChangedKeys(state, text, changedSlots, [&](std::span<const std::string_view> pieces) {
        return writeReplacing(path, pieces);
    });
}

} // namespace tovik
