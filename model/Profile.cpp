#include "model/Profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "xml/XmlDocument.h"

namespace tovik {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Items are placed by their ID, so a file could ask for any index. IDs above this are
// skipped, and the empty items that fill skipped indices are limited per file, so a
// small file cannot make the lists grow without bound.
constexpr int64_t kMaxItemId = 65535;
constexpr std::size_t kGapBudget = 65536;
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
    return parseDecimal(doc.getAttribute(name));
}
int32_t attr32(const XmlDocument& doc, std::string_view name) {
    return toInt32(attr(doc, name));
}

void setNumber(XmlDocument& doc, std::string_view name, int64_t value) {
    doc.setAttribute(name, std::to_string(value));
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

// Writes the pieces, one after another, to a fresh file beside the target and renames it
// over the target.
ProfileResult writeReplacing(const std::filesystem::path& path, std::span<const std::string_view> pieces) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
    const std::string base = path.filename().string();
    if (base.empty() || path.filename() == "." || path.filename() == "..")
        return {ProfileStatus::CannotWrite, quoted(path) + " is not a file name"};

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
        return {ProfileStatus::CannotWrite,
                "cannot create a file in " + quoted(dir) + ": " + errorText(errno)};

    auto fail = [&](const char* what) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return ProfileResult{ProfileStatus::CannotWrite,
                             std::string(what) + " " + quoted(path) + ": " + errorText(err)};
    };
    for (const std::string_view bytes : pieces) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail("cannot write");
            }
            done += static_cast<std::size_t>(n);
        }
    }
    // The data must be on disk before the name points at it, or a crash could leave an
    // empty profile in place of the old one.
    if (::fsync(fd) != 0) return fail("cannot write");
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot write");
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace");
    return {};
}

} // namespace

// Reads "List" elements with the limits of one file shared by all of its lists.
class ViewListReader {
public:
    explicit ViewListReader(XmlDocument& doc) : doc_(doc) {}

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
            if (depth + 1 < kMaxListDepth && doc_.enterElement()) {
                read(child, depth + 1);
                doc_.leaveElement();
            }
        }
        doc_.leaveElement();
    }

private:
    // Makes room for item id; false when the id is to be skipped.
    bool place(ViewList& list, int64_t id) {
        if (id < 0 || id > kMaxItemId) return false;
        const auto n = static_cast<std::size_t>(id);
        if (n < list.items_.size()) return true;
        const std::size_t gap = n - list.items_.size();
        if (gap > gapBudget_) {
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
    ViewListReader(doc).read(*this);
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

ProfileResult exportProfile(const AppState& state, const std::filesystem::path& path) {
    XmlDocument doc;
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

    const std::string_view whole = doc.documentText();
    return writeReplacing(path, {&whole, 1});
}

namespace {

ProfileResult importInto(AppState& state, const std::filesystem::path& path, ProfileText* text) {
    const std::string shown = quoted(path);
    {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec))
            return {ProfileStatus::CannotOpen, shown + " is a folder"};
        std::ifstream probe(path, std::ios::binary);
        if (!probe) return {ProfileStatus::CannotOpen, "cannot open " + shown + ": " + errorText(errno)};
    }

    XmlDocument doc;
    if (!doc.load(path)) {
        if (doc.resultText().find("file_error") != std::string::npos)
            return {ProfileStatus::CannotOpen, "cannot read " + shown};
        return {ProfileStatus::NotXml, shown + " is not well-formed XML"};
    }
    doc.resetCursor();
    if (!doc.findElement("Tovik") || !doc.enterElement())
        return {ProfileStatus::NotProfile, shown + " is not a Tovik profile"};

    // A section that is missing, or stands before one already passed, reads as nothing.
    Configuration c;
    ViewListReader reader(doc);
    for (std::size_t i = 0; i < std::size(kCatalogues); ++i) {
        if (doc.findElement(kCatalogues[i].name) && doc.enterElement()) {
            reader.read(c.catalogues[i]);
            doc.leaveElement();
        }
    }

    if (doc.findElement("BackgroundLightSettings") && doc.enterElement()) {
        while (doc.findElement("AREA")) {
            const int64_t id = attr(doc, "ID");
            if (id < 0 || id >= kAreaCount) continue;
            BacklightArea& a = c.areas[static_cast<std::size_t>(id)];
            a.Red = attr32(doc, "Red");
            a.Green = attr32(doc, "Green");
            a.Blue = attr32(doc, "Blue");
        }
        doc.leaveElement();
    }

    if (doc.findElement("CurrentSettings") && doc.enterElement()) {
        while (doc.findElement("KEY")) {
            const int64_t id = attr(doc, "ID");
            const int64_t level = attr(doc, "Level");
            if (id < 0 || id > kKeyCount || level < 0 || level >= kLayerCount) continue;
            const auto slot = static_cast<std::size_t>(
                AppState::slotIndex(static_cast<int32_t>(id), static_cast<int32_t>(level)));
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

    for (std::size_t i = 0; i < std::size(kCatalogues); ++i)
        state.*kCatalogues[i].list = std::move(c.catalogues[i]);
    state.areas = c.areas;
    state.modes = c.modes;
    state.hwCodes = c.hwCodes;
    state.comboKeys = std::move(c.comboKeys);
    if (text) {
        // Offsets count in the document's text, which is the file only when nothing was converted.
        text->replaceable = !reader.limited() && textIsFile(doc);
        text->bytes = doc.releaseText();
    }
    return {};
}

} // namespace

ProfileResult importProfile(AppState& state, const std::filesystem::path& path) {
    return importInto(state, path, nullptr);
}

ProfileResult importProfile(AppState& state, const std::filesystem::path& path, ProfileText& text) {
    text = ProfileText();
    return importInto(state, path, &text);
}

ProfileResult exportChangedKeys(const AppState& state, const ProfileText& text,
                                std::span<const int32_t> changedSlots, const std::filesystem::path& path) {
    if (!text.replaceable) return exportProfile(state, path);
    std::vector<int32_t> slots(changedSlots.begin(), changedSlots.end());
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    for (const int32_t slot : slots)
        if (slot < 2 || slot >= kSlotCount || text.keys[static_cast<std::size_t>(slot)].second == 0)
            return exportProfile(state, path);
    std::sort(slots.begin(), slots.end(), [&](int32_t a, int32_t b) {
        return text.keys[static_cast<std::size_t>(a)].first < text.keys[static_cast<std::size_t>(b)].first;
    });
    // The file's text around the new elements, piece by piece, without copying it.
    std::vector<std::string> elements;
    std::vector<std::string_view> pieces;
    elements.reserve(slots.size());
    std::size_t at = 0;
    const std::string_view whole = text.bytes;
    for (const int32_t slot : slots) {
        const auto [offset, length] = text.keys[static_cast<std::size_t>(slot)];
        pieces.push_back(whole.substr(at, offset - at));
        pieces.push_back(elements.emplace_back(keyElementText(state, slot)));
        at = offset + length;
    }
    pieces.push_back(whole.substr(at));
    return writeReplacing(path, pieces);
}

} // namespace tovik
