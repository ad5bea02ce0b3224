/*
 * Writes the application's state to a profile XML file with pugixml and reads it back into the
 * same model. Export builds the whole tree first: three predefined lists, one AREA per key with
 * its colour, then one KEY per key and layer with its mode, hardware code and combo list. The tree
 * is streamed through ProfileWriter into a temporary file, which is synced, closed and renamed
 * over the target. Import walks the same elements, skipping entries whose indices are out of
 * range.
 */
#include "PugiProfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <string>

namespace tovik::reference {

namespace {

// Recurses into each item's child list under that item's x element, so the XML nests as deep as
// the list tree; each item carries its index as ID and its text as t1.
void writeList(pugi::xml_node parent, const ViewList& list) {
    pugi::xml_node node = parent.append_child("List");
    node.append_attribute("SizeOfView") = list.SizeOfView;
    node.append_attribute("ViewStartAt") = list.ViewStartAt;
    node.append_attribute("CursorPos") = list.CursorPos;
    node.append_attribute("Cycles") = list.Cycles;
    node.append_attribute("IsAutoInterval") = list.IsAutoInterval ? 1 : 0;
    node.append_attribute("Delay") = list.Delay;
    node.append_attribute("PlayMode") = list.PlayMode;
    for (std::size_t i = 0; i < list.size(); ++i) {
        pugi::xml_node x = node.append_child("x");
        x.append_attribute("ID") = static_cast<int>(i);
        x.append_attribute("t1") = list.items()[i].c_str();
        writeList(x, list.children()[i]);
    }
}

// Profiles are one element per line with CR LF and "/>" without a blank; pugixml writes
// LF and " />", so its output is rewritten line by line on the way to the file.
class ProfileWriter : public pugi::xml_writer {
public:
    explicit ProfileWriter(int fd) : fd_(fd) { buf_.reserve(1 << 17); }
    // pugixml may hand over chunks that split lines anywhere, so a partial line stays in buf_
    // until its newline arrives; then a trailing " />" loses its blank (`<x ID="0" t1="a" />`
    // becomes `<x ID="0" t1="a"/>`) and CR LF ends the line.
    void write(const void* data, size_t size) override {
        const char* p = static_cast<const char*>(data);
        const char* const end = p + size;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (nl == nullptr) {
                buf_.append(p, end);
                break;
            }
            buf_.append(p, nl);
            if (buf_.size() >= 3 && buf_.compare(buf_.size() - 3, 3, " />") == 0) {
                buf_.erase(buf_.size() - 3, 1);
            }
            buf_ += "\r\n";
            p = nl + 1;
        }
        if (buf_.size() >= (1 << 16)) {
            // Whole lines only: the end of the last one may still need its blank removed.
            const size_t keep = buf_.size() - (buf_.rfind('\n') + 1);
            flush(buf_.size() - keep);
        }
    }
    // Must follow save to write the remainder; false if any write failed.
    bool finish() {
        flush(buf_.size());
        return ok_;
    }

private:
    // Loops over partial writes; once ok_ is false, later flushes skip writing but still drop
    // their bytes.
    void flush(size_t count) {
        size_t done = 0;
        while (done < count && ok_) {
            const ssize_t n = ::write(fd_, buf_.data() + done, count - done);
            if (n <= 0)
                ok_ = false;
            else
                done += static_cast<size_t>(n);
        }
        buf_.erase(0, count);
    }
    int fd_;
    std::string buf_;
    bool ok_ = true;
};

int readInt(pugi::xml_node node, const char* name) {
    // A missing or non-numeric attribute reads as 0.
    return node.attribute(name).as_int();
}

void readList(pugi::xml_node parent, ViewList& list) {
    // Cleared first, so a missing List element leaves an empty list rather than old items.
    list.clear();
    pugi::xml_node node = parent.child("List");
    if (!node) return;
    for (pugi::xml_node x = node.child("x"); x; x = x.next_sibling("x")) {
        // Exported files number their items in order.
        if (readInt(x, "ID") != static_cast<int>(list.size())) continue;
        ViewList child;
        readList(x, child);
        list.append(x.attribute("t1").value());
        list.setChild(list.CursorPos, std::move(child));
    }
    // Attributes absent from the file read as 0.
    list.SizeOfView = readInt(node, "SizeOfView");
    list.ViewStartAt = readInt(node, "ViewStartAt");
    list.CursorPos = readInt(node, "CursorPos");
    list.Cycles = readInt(node, "Cycles");
    list.IsAutoInterval = readInt(node, "IsAutoInterval") != 0;
    list.Delay = readInt(node, "Delay");
    list.PlayMode = readInt(node, "PlayMode");
}

} // namespace

bool exportProfile(const AppState& state, const std::filesystem::path& path) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("Tovik");
    writeList(root.append_child("PredefinedCombo"), state.predefinedCombos);
    writeList(root.append_child("PredefinedMacro"), state.predefinedMacros);
    writeList(root.append_child("PredefinedEmu"), state.predefinedEmus);
    pugi::xml_node lights = root.append_child("BackgroundLightSettings");
    // Keys are numbered from 1 in the file, and each key and layer pair maps to one flat slot.
    for (int id = 1; id <= kKeyCount; ++id) {
        pugi::xml_node a = lights.append_child("AREA");
        a.append_attribute("ID") = id;
        a.append_attribute("Red") = state.areas[id].Red;
        a.append_attribute("Green") = state.areas[id].Green;
        a.append_attribute("Blue") = state.areas[id].Blue;
    }
    pugi::xml_node settings = root.append_child("CurrentSettings");
    for (int id = 1; id <= kKeyCount; ++id) {
        for (int level = 0; level < kLayerCount; ++level) {
            const int slot = AppState::slotIndex(id, level);
            pugi::xml_node key = settings.append_child("KEY");
            key.append_attribute("ID") = id;
            key.append_attribute("Level") = level;
            key.append_attribute("Mode") = state.modes[slot];
            key.append_attribute("HWCode") = state.hwCodes[slot];
            writeList(key.append_child("ComboKey"), state.comboKeys[slot]);
        }
    }

    // The same safe save as the program: temporary file, flushed to disk, renamed.
    const std::string tmp = path.string() + ".ref.tmp";
    // O_TRUNC discards any temporary file left by an earlier run; the 0666 mode is reduced by the
    // umask.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ProfileWriter writer(fd);
    // An empty indent with format_indent gives one unindented element per line.
    doc.save(writer, "", pugi::format_indent, pugi::encoding_utf8);
    bool ok = writer.finish();
    // Each step runs even after an earlier failure, and the rename happens only when all
    // succeeded, so the target holds either the old or the complete new profile.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

bool importProfile(AppState& state, const std::filesystem::path& path) {
    pugi::xml_document doc;
    // Only a parse failure or a missing root gives false; partial content is accepted.
    if (!doc.load_file(path.c_str())) return false;
    pugi::xml_node root = doc.child("Tovik");
    if (!root) return false;
    readList(root.child("PredefinedCombo"), state.predefinedCombos);
    readList(root.child("PredefinedMacro"), state.predefinedMacros);
    readList(root.child("PredefinedEmu"), state.predefinedEmus);
    // Built from zero, so areas absent from the file become black instead of keeping their old
    // colours.
    std::array<BacklightArea, kAreaCount> areas{};
    for (pugi::xml_node a = root.child("BackgroundLightSettings").child("AREA"); a;
         a = a.next_sibling("AREA")) {
        const int id = readInt(a, "ID");
        if (id < 0 || id >= kAreaCount) continue;
        areas[id] = {readInt(a, "Red"), readInt(a, "Green"), readInt(a, "Blue")};
    }
    state.areas = areas;
    // Unlike areas, keys absent from the file keep their current mode, code and combo list.
    for (pugi::xml_node k = root.child("CurrentSettings").child("KEY"); k; k = k.next_sibling("KEY")) {
        const int id = readInt(k, "ID");
        const int level = readInt(k, "Level");
        if (id < 0 || id > kKeyCount || level < 0 || level >= kLayerCount) continue;
        const int slot = AppState::slotIndex(id, level);
        state.modes[slot] = readInt(k, "Mode");
        state.hwCodes[slot] = readInt(k, "HWCode");
        readList(k.child("ComboKey"), state.comboKeys[slot]);
    }
    return true;
}

} // namespace tovik::reference
