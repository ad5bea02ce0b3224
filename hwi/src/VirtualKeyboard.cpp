/*
 * Simulates the keyboard in memory. It answers the device's report protocol and stores key records
 * per slot, the light area, a version text and received firmware lines. It can keep all of these
 * in a hexadecimal text state file. Options parsed from a "key=value,..." string set the product
 * id and the state file, and switch on faults: failing writes, silent reads, unplugging after a
 * report count, malformed or flooded key replies. Each VirtualTransport that open hands out
 * carries the connection number of its plug-in. Writes are handled at once and queue replies,
 * which reads hand out one at a time. One mutex guards the state, and the plug listener is called
 * only after it is released.
 */
#include "VirtualKeyboard.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tovik::hwi {

namespace {

using Payload = VirtualKeyboardControl::Payload;

// This equals CLumar's vendor id, so discovery code looking for that vendor finds the virtual
// device.
constexpr uint16_t kVendorId = 0x0483;
constexpr int kInterfaceNumber = 1;
// These are payload bytes per packet. macroPacketCount divides a macro's stream length by this
// value.
constexpr std::size_t kMacroSliceSize = 53;
// 252 light bytes take five reports: four of 61 bytes and one of 8.
constexpr std::size_t kLightSliceSize = 61;
// The version reply carries the text from payload byte 2 onward, and longer text is cut to this
// length.
constexpr std::size_t kVersionTextSize = 62;
constexpr uint32_t kMaxFlood = 100000;
constexpr uint64_t kMaxReportCount = 1'000'000'000'000ULL;

// Payload byte 1 of the reports the keyboard understands.
enum : uint8_t {
    kBeginKeyWrite = 0xF1,
    kKeyRecord = 0xF0,
    kEndKeyWrite = 0xF6,
    kReadKeys = 0xF2,
    kBeginLightWrite = 0xE1,
    kLightData = 0xE0,
    kEndLight = 0xE6,
    kReadLight = 0xE2,
    kVersion = 0xF9,
    kFirmwareLine = 0x3A,
};

// ---- options -------------------------------------------------------------------------------

bool parseUnsigned(std::string_view text, uint64_t max, uint64_t& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The whole text must be decimal digits. A sign, trailing characters or an overflow fails, and
    // so does a value above max.
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

bool parseSwitch(std::string_view text, bool& value) {
    // Only exactly "0" or "1" is accepted; "true" or "01" fails.
    if (text != "0" && text != "1") return false;
    value = text == "1";
    return true;
}

using OptionApply = bool (*)(VirtualKeyboardOptions&, std::string_view);

struct OptionRule {
    std::string_view name;
    std::string_view expected; // completes "expected ..." in the error text
    OptionApply apply;
};

// The optional field is set only when the value parses, so an unset count means no fault.
bool applyCount(std::optional<uint64_t>& field, std::string_view value) {
    uint64_t n = 0;
    if (!parseUnsigned(value, kMaxReportCount, n)) return false;
    field = n;
    return true;
}

constexpr OptionRule kOptionRules[] = {
    {"pid", "a product id of 1 to 4 hexadecimal digits, not 0",
     [](VirtualKeyboardOptions& o, std::string_view v) {
         unsigned id = 0;
         if (v.empty() || v.size() > 4) return false;
         const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), id, 16);
         // The id must be nonzero and in at most four hex digits, in either case. "4011" gives
         // 0x4011.
         if (ec != std::errc() || end != v.data() + v.size() || id == 0) return false;
         o.productId = static_cast<uint16_t>(id);
         return true;
     }},
    {"state", "a file name",
     [](VirtualKeyboardOptions& o, std::string_view v) {
         if (v.empty()) return false;
         o.stateFile = std::string(v);
         return true;
     }},
    {"version", "at most 62 printable ASCII characters",
     [](VirtualKeyboardOptions& o, std::string_view v) {
         if (v.size() > kVersionTextSize) return false;
         // Only printable ASCII from space (0x20) to tilde (0x7E) is allowed.
         if (!std::all_of(v.begin(), v.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) return false;
         o.version = std::string(v);
         return true;
     }},
    {"fail-write-after", "a number of reports",
     [](VirtualKeyboardOptions& o, std::string_view v) { return applyCount(o.failWriteAfter, v); }},
    {"no-reply-after", "a number of reports",
     [](VirtualKeyboardOptions& o, std::string_view v) { return applyCount(o.noReplyAfter, v); }},
    {"unplug-after", "a number of reports",
     [](VirtualKeyboardOptions& o, std::string_view v) { return applyCount(o.unplugAfter, v); }},
    {"bad-records", "0 or 1",
     [](VirtualKeyboardOptions& o, std::string_view v) { return parseSwitch(v, o.badRecords); }},
    {"flood", "a number of records from 0 to 100000",
     [](VirtualKeyboardOptions& o, std::string_view v) {
         uint64_t n = 0;
         if (!parseUnsigned(v, kMaxFlood, n)) return false;
         o.flood = static_cast<uint32_t>(n);
         return true;
     }},
    {"real-timeout", "0 or 1",
     [](VirtualKeyboardOptions& o, std::string_view v) { return parseSwitch(v, o.realTimeout); }},
    {"wipe-on-flash", "0 or 1",
     [](VirtualKeyboardOptions& o, std::string_view v) { return parseSwitch(v, o.wipeOnFlash); }},
};

// This list is shown in the unknown-option error.
std::string optionNames() {
    std::string names;
    for (const auto& rule : kOptionRules) {
        if (!names.empty()) names += ", ";
        names += rule.name;
    }
    return names;
}

// ---- hexadecimal text of the state file --------------------------------------------------------

std::string toHex(std::span<const uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 0x0F]);
    }
    return text;
}

// Both letter cases are accepted, although toHex writes lower case only.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool fromHex(std::string_view text, std::vector<uint8_t>& bytes) {
    // An odd length is refused at once. A bad digit later returns false with `bytes` partly
    // filled.
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

constexpr std::string_view kStateHeader = "tovik-virtual-keyboard 1";

// ---- protocol helpers ---------------------------------------------------------------------------

int slotOf(uint8_t layer, uint8_t key) {
    // Protocol layers and keys both count from 1. Layer 2, key 1 gives slot kKeyCount.
    if (layer < 1 || layer > kLayerCount || key < 1 || key > kKeyCount) return -1;
    return (layer - 1) * kKeyCount + key - 1;
}

bool isMacroType(uint8_t type) {
    return type >= 2 && type <= 4;
}

std::size_t macroPacketCount(const Payload& first) {
    // Bytes 9 and 10 hold the stream length, high byte first. A length of 120 needs ceil(120/53) =
    // 3 packets, and a length of 0 still counts as 1.
    const std::size_t length = first[9] * 256u + first[10];
    return std::max<std::size_t>(1, (length + kMacroSliceSize - 1) / kMacroSliceSize);
}

bool allBytes(const Payload& p, uint8_t value, std::size_t from) {
    return std::all_of(p.begin() + static_cast<std::ptrdiff_t>(from), p.end(),
                       [&](uint8_t b) { return b == value; });
}

class VirtualTransport : public HidTransport {
public:
    VirtualTransport(std::shared_ptr<VirtualKeyboard> keyboard, uint64_t connection)
        : keyboard(std::move(keyboard)), connection(connection) {}
    // The connection number is fixed when the transport is opened. After an unplug the keyboard's
    // number moves on, and this transport is refused.
    bool write(std::span<const uint8_t> report) override { return keyboard->receive(report, connection); }
    int read(std::span<uint8_t> report, int timeoutMs) override {
        return keyboard->answer(report, timeoutMs, connection);
    }

private:
    std::shared_ptr<VirtualKeyboard> keyboard;
    uint64_t connection;
};

} // namespace

std::optional<VirtualKeyboardOptions> parseVirtualKeyboardOptions(std::string_view text, std::string& error) {
    VirtualKeyboardOptions options;
    std::vector<std::string_view> seen;
    // Empty text gives the default options.
    if (text.empty()) return options;
    std::size_t start = 0;
    // `<=` lets a trailing comma produce one more, empty pair. So "pid=1," and "pid=1,,state=x"
    // are both refused as empty options.
    while (start <= text.size()) {
        // When there is no further comma, find returns npos, and min turns it into the text's end.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view pair = text.substr(start, comma - start);
        start = comma + 1;
        const std::size_t equals = pair.find('=');
        if (pair.empty()) {
            error = "empty virtual keyboard option: options are key=value pairs separated by single commas";
            return std::nullopt;
        }
        if (equals == std::string_view::npos) {
            error = "virtual keyboard option \"" + std::string(pair) + "\" has no value: write key=value";
            return std::nullopt;
        }
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value = pair.substr(equals + 1);
        const auto* rule = std::find_if(std::begin(kOptionRules), std::end(kOptionRules),
                                        [&](const OptionRule& r) { return r.name == key; });
        if (rule == std::end(kOptionRules)) {
            error =
                "unknown virtual keyboard option \"" + std::string(key) + "\" (known: " + optionNames() + ")";
            return std::nullopt;
        }
        // `seen` holds views into `text`, which outlives the loop.
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            error = "virtual keyboard option \"" + std::string(key) + "\" is given twice";
            return std::nullopt;
        }
        seen.push_back(key);
        // The value may be empty; each rule decides whether that is allowed.
        if (!rule->apply(options, value)) {
            error = "bad value \"" + std::string(value) + "\" for virtual keyboard option \"" +
                    std::string(key) + "\": expected " + std::string(rule->expected);
            return std::nullopt;
        }
    }
    return options;
}

// ---- the keyboard ---------------------------------------------------------------------------------

VirtualKeyboard::VirtualKeyboard(const VirtualKeyboardOptions& options)
    : options(options), version(options.version.value_or(std::string(kDefaultVirtualVersion))) {}

std::shared_ptr<VirtualKeyboard> VirtualKeyboard::create(const VirtualKeyboardOptions& options,
                                                         std::string& error) {
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<VirtualKeyboard> keyboard(new VirtualKeyboard(options));
    if (!options.stateFile.empty()) {
        std::error_code ec;
        // A failed existence check is an error. Only a file that is definitely missing starts a
        // fresh keyboard.
        const bool exists = std::filesystem::exists(options.stateFile, ec);
        if (ec) {
            error =
                "cannot read the virtual keyboard state file \"" + options.stateFile + "\": " + ec.message();
            return nullptr;
        }
        // No file yet is a keyboard that was never written: it starts fresh.
        if (exists) {
            if (!keyboard->loadState(options.stateFile, error)) return nullptr;
            // The version option wins over the one kept in the file.
            if (options.version) keyboard->version = *options.version;
        }
    }
    return keyboard;
}

VirtualKeyboard::~VirtualKeyboard() {
    // Whatever an interrupted transfer left behind is still what the keyboard holds. At exit nobody is
    // left to be told by a result, so a memory that could not be kept is told on the standard error.
    std::lock_guard guard(lock);
    std::string error;
    // The lock is held for the whole save, like every other saveLocked caller.
    if (dirty && !saveLocked(error))
        std::fprintf(stderr, "The virtual keyboard's memory was not saved: %s\n", error.c_str());
}

std::string VirtualKeyboard::path() const {
    char text[16];
    // Product id 0x4011 gives "virtual:4011". The same text is compared in open.
    std::snprintf(text, sizeof text, "virtual:%04x", static_cast<unsigned>(options.productId));
    return text;
}

std::vector<HidInterfaceInfo> VirtualKeyboard::enumerate() {
    std::lock_guard guard(lock);
    // An unplugged keyboard enumerates as no interfaces at all.
    if (!plugged) return {};
    return {HidInterfaceInfo{path(), kVendorId, options.productId, kInterfaceNumber}};
}

std::unique_ptr<HidTransport> VirtualKeyboard::open(const std::string& devicePath, OpenError& error) {
    std::lock_guard guard(lock);
    if (!plugged || devicePath != path()) {
        error = OpenError::NotFound;
        return nullptr;
    }
    error = OpenError::None;
    // shared_from_this needs the keyboard to be owned by a shared_ptr, which create provides.
    return std::make_unique<VirtualTransport>(shared_from_this(), connection);
}

// Fires once: plugged back in, the keyboard stays.
bool VirtualKeyboard::unplugDue() const {
    // `reports` counts both directions, so the unplug happens on the written or read report that
    // reaches the count.
    return !unplugFired && options.unplugAfter && reports >= *options.unplugAfter;
}

void VirtualKeyboard::unplugLocked() {
    plugged = false;
    ++connection; // transports of this plug-in stay dead even after plugging back in
    // Queued replies and a half-received macro belong to the dead connection and are dropped.
    replies.clear();
    macroPacketsLeft = 0;
}

void VirtualKeyboard::logReport(bool written, std::span<const uint8_t> payload) {
    if (!logOn) return;
    VirtualReport entry;
    entry.written = written;
    // The payload is stored from index 1, leaving byte 0 for the report id.
    std::copy_n(payload.begin(), std::min(payload.size(), kPayloadSize), entry.bytes.begin() + 1);
    log.push_back(entry);
}

bool VirtualKeyboard::receive(std::span<const uint8_t> report, uint64_t from) {
    std::function<void(bool)> listener;
    {
        std::lock_guard guard(lock);
        // Byte 0 is the report id, and the payload starts at byte 1. A shorter body is
        // zero-padded.
        if (!plugged || from != connection || report.empty()) return false;
        // Every later write fails, because the write is refused before being counted and `reports`
        // never grows.
        if (options.failWriteAfter && reports >= *options.failWriteAfter) return false;
        Payload payload{};
        const auto body = report.subspan(1);
        std::copy_n(body.begin(), std::min(body.size(), kPayloadSize), payload.begin());
        // handlePayload returns false only when a save that ends a transfer fails, so a failed
        // save shows as a failed write.
        if (!handlePayload(payload)) return false;
        listener = countExchanged(true, payload);
    }
    // The listener is called outside the lock, and with false because the keyboard has just
    // unplugged.
    if (listener) listener(false);
    return true;
}

std::function<void(bool)> VirtualKeyboard::countExchanged(bool written, const Payload& payload) {
    ++reports;
    logReport(written, payload);
    if (!unplugDue()) return {};
    unplugFired = true;
    unplugLocked();
    return plugListener;
}

int VirtualKeyboard::answer(std::span<uint8_t> report, int timeoutMs, uint64_t from) {
    std::function<void(bool)> listener;
    int given = 0;
    {
        std::lock_guard guard(lock);
        if (!plugged || from != connection || report.empty()) return -1;
        // While silent, queued replies stay in the queue. The read just returns 0.
        const bool silent = options.noReplyAfter && reports >= *options.noReplyAfter;
        if (!silent && !replies.empty()) {
            const Payload payload = replies.front();
            replies.pop_front();
            report[0] = 0;
            const std::size_t n = std::min(report.size() - 1, kPayloadSize);
            std::copy_n(payload.begin(), n, report.begin() + 1);
            // The returned size includes the report id byte.
            given = static_cast<int>(n + 1);
            listener = countExchanged(false, payload);
        }
    }
    if (listener) listener(false);
    // Without realTimeout, an empty read returns at once.
    if (given == 0 && options.realTimeout && timeoutMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return given;
}

bool VirtualKeyboard::handlePayload(const Payload& p) {
    const bool firmwareLine = p[0] == 0 && p[1] == kFirmwareLine;
    const bool wasFirmware = lastWasFirmware;
    // Remembering the previous report lets the first line of a new firmware write clear the old
    // image.
    lastWasFirmware = firmwareLine;

    if (macroPacketsLeft > 0) {
        // The following packets of a macro repeat its header.
        if (p[1] == kKeyRecord && macroSlot >= 0 && slotOf(p[2], p[3]) == macroSlot) {
            slots[static_cast<std::size_t>(macroSlot)].push_back(p);
            --macroPacketsLeft;
            dirty = true;
            return true;
        }
        macroPacketsLeft = 0;
    }

    if (firmwareLine) {
        if (!wasFirmware) {
            firmware.clear();
            lastStateError.clear(); // a new write: an earlier one's reason is no longer why it fails
        }
        // Payload bytes 2 onward hold the record, so p[5] is its type byte.
        firmware.push_back(p);
        dirty = true;
        // Record type 01 ends an Intel HEX image.
        if (p[5] == 0x01) {
            // Some keyboards start the new firmware with an empty memory.
            if (options.wipeOnFlash) {
                for (auto& records : slots)
                    records.clear();
                light.fill(0);
            }
            std::string ignored;
            // The save's result becomes the write's result.
            return saveLocked(ignored);
        }
        return true;
    }
    // A payload made entirely of kEndLight bytes ends a light write and saves.
    if (p[0] == 0xE6 && allBytes(p, 0xE6, 0)) {
        std::string ignored;
        return saveLocked(ignored);
    }
    if (p[0] != 0) return true; // not a request this keyboard knows; ignored as firmware would
    switch (p[1]) {
    case kBeginKeyWrite:
        // Beginning a key write drops any macro continuation that was left unfinished.
        macroPacketsLeft = 0;
        lastStateError.clear();
        return true;
    case kKeyRecord:
        storeKeyRecord(p);
        return true;
    case kEndKeyWrite: {
        std::string ignored;
        return saveLocked(ignored);
    }
    case kReadKeys:
        queueKeyReplies();
        return true;
    case kBeginLightWrite:
        lightOffset = 0;
        lastStateError.clear();
        return true;
    case kLightData: {
        // For example, at offset 244 with n = 61, room is 8, so only 8 bytes are kept. The offset
        // still advances by 61, so later slices store nothing.
        const std::size_t n = std::min<std::size_t>(p[2], kLightSliceSize);
        const std::size_t room = lightOffset < kLightAreaSize ? kLightAreaSize - lightOffset : 0;
        std::copy_n(p.begin() + 3, std::min(n, room),
                    light.begin() + static_cast<std::ptrdiff_t>(lightOffset));
        lightOffset += n;
        dirty = true;
        return true;
    }
    case kReadLight:
        queueLightReplies();
        return true;
    case kVersion:
        queueVersionReply();
        return true;
    default:
        return true;
    }
}

void VirtualKeyboard::storeKeyRecord(const Payload& p) {
    const int slot = slotOf(p[2], p[3]);
    const uint8_t type = p[4];
    // A record outside the format leaves the slot's earlier records in place.
    if (slot < 0 || type > 4) return; // outside the format: a keyboard would drop it
    auto& records = slots[static_cast<std::size_t>(slot)];
    records.clear();
    dirty = true;
    if (type == 0 && p[5] == 0) return; // the empty key
    records.push_back(p);
    if (isMacroType(type)) {
        macroSlot = slot;
        // A macro's first packet is stored here; the rest arrive through the continuation branch
        // of handlePayload.
        macroPacketsLeft = macroPacketCount(p) - 1;
    }
}

void VirtualKeyboard::queueKeyReplies() {
    // A new request replaces what an abandoned one left unread.
    replies.clear();
    // These three records are queued ahead of the real ones for the reader to reject.
    if (options.badRecords) {
        Payload unknownType{0x00, kKeyRecord, 1, 1, 0x07, 1, 0x04};
        Payload layerOutside{0x00, kKeyRecord, 3, 85, 0x00, 1, 0x04};
        Payload keyZero{0x00, kKeyRecord, 0, 0, 0x00, 1, 0x04};
        replies.push_back(unknownType);
        replies.push_back(layerOutside);
        replies.push_back(keyZero);
    }
    for (uint32_t i = 0; i < options.flood; ++i) {
        // Flood records cycle through the slots: i = kKeyboardSlotCount maps back to slot 0. Each
        // record is an empty normal key.
        const int slot = static_cast<int>(i % kKeyboardSlotCount);
        replies.push_back(Payload{0x00, kKeyRecord, static_cast<uint8_t>(slot / kKeyCount + 1),
                                  static_cast<uint8_t>(slot % kKeyCount + 1), 0x00, 0x00});
    }
    // Stored packets go out in slot order, so a macro's packets stay consecutive.
    for (const auto& records : slots)
        for (const auto& packet : records)
            replies.push_back(packet);
    Payload end{};
    // The end marker sets only byte 0, unlike requests, which carry their command in byte 1.
    end[0] = kEndKeyWrite;
    replies.push_back(end);
}

void VirtualKeyboard::queueLightReplies() {
    replies.clear();
    // The slices start at offsets 0, 61, 122, 183 and 244; the last one carries 8 bytes.
    for (std::size_t offset = 0; offset < kLightAreaSize; offset += kLightSliceSize) {
        const std::size_t n = std::min(kLightSliceSize, kLightAreaSize - offset);
        Payload data{0x00, kLightData, static_cast<uint8_t>(n)};
        std::copy_n(light.begin() + static_cast<std::ptrdiff_t>(offset), n, data.begin() + 3);
        replies.push_back(data);
    }
    Payload end;
    end.fill(kEndLight);
    replies.push_back(end);
}

void VirtualKeyboard::queueVersionReply() {
    replies.clear();
    Payload reply{0x00, kVersion};
    // The text is cut to 62 bytes, and unused bytes stay zero.
    std::copy_n(version.begin(), std::min(version.size(), kVersionTextSize), reply.begin() + 2);
    replies.push_back(reply);
}

std::vector<Payload> VirtualKeyboard::keyRecords(int slot) const {
    std::lock_guard guard(lock);
    if (slot < 0 || slot >= kKeyboardSlotCount) return {};
    return slots[static_cast<std::size_t>(slot)];
}

bool VirtualKeyboard::setKeyRecords(int slot, std::span<const uint8_t> payloads) {
    // Only the length is checked. The slot's records are replaced with the given payloads as they
    // are.
    if (slot < 0 || slot >= kKeyboardSlotCount || payloads.size() % kPayloadSize != 0) return false;
    std::lock_guard guard(lock);
    auto& records = slots[static_cast<std::size_t>(slot)];
    records.clear();
    for (std::size_t i = 0; i < payloads.size(); i += kPayloadSize) {
        Payload p;
        std::copy_n(payloads.begin() + static_cast<std::ptrdiff_t>(i), kPayloadSize, p.begin());
        records.push_back(p);
    }
    dirty = true;
    return true;
}

std::array<uint8_t, 252> VirtualKeyboard::lightArea() const {
    std::lock_guard guard(lock);
    return light;
}

void VirtualKeyboard::setLightArea(const std::array<uint8_t, 252>& area) {
    std::lock_guard guard(lock);
    light = area;
    dirty = true;
}

std::string VirtualKeyboard::versionText() const {
    std::lock_guard guard(lock);
    return version;
}

std::vector<Payload> VirtualKeyboard::firmwareRecords() const {
    std::lock_guard guard(lock);
    return firmware;
}

VirtualFirmwareCheck VirtualKeyboard::checkFirmware() const {
    std::lock_guard guard(lock);
    VirtualFirmwareCheck check;
    check.recordCount = firmware.size();
    auto fail = [&](std::size_t index, const std::string& what) {
        if (check.problem.empty()) check.problem = "record " + std::to_string(index + 1) + ": " + what;
    };
    for (std::size_t i = 0; i < firmware.size() && check.problem.empty(); ++i) {
        // Payload bytes 2 on hold the record: count, address (2), type, data, checksum.
        const auto record = std::span<const uint8_t>(firmware[i]).subspan(2);
        // A record has a count byte, two address bytes, a type byte, the data and a checksum, so
        // 16 data bytes make 21 bytes.
        const std::size_t length = record[0] + 5u;
        if (length > record.size()) {
            fail(i, "byte count " + std::to_string(record[0]) + " does not fit one report");
            break;
        }
        unsigned sum = 0;
        // The checksum byte is included, so a valid record sums to 0 modulo 256.
        for (std::size_t k = 0; k < length; ++k)
            sum += record[k];
        if ((sum & 0xFF) != 0) fail(i, "checksum does not match");
        const uint8_t type = record[3];
        if (type > 5) fail(i, "unknown record type " + std::to_string(type));
        // Only the first problem is kept, and the loop stops once there is one.
        if (check.endRecordSeen) fail(i, "record after the end-of-file record");
        if (type == 0x00) check.dataBytes += record[0];
        if (type == 0x01) check.endRecordSeen = true;
    }
    if (check.problem.empty() && firmware.empty()) check.problem = "no firmware records received";
    if (check.problem.empty() && !check.endRecordSeen) check.problem = "no end-of-file record";
    check.ok = check.problem.empty();
    return check;
}

uint64_t VirtualKeyboard::reportCount() const {
    std::lock_guard guard(lock);
    return reports;
}

void VirtualKeyboard::setReportLog(bool on) {
    std::lock_guard guard(lock);
    logOn = on;
}

std::vector<VirtualReport> VirtualKeyboard::reportLog() const {
    std::lock_guard guard(lock);
    return log;
}

void VirtualKeyboard::clearReportLog() {
    std::lock_guard guard(lock);
    log.clear();
}

bool VirtualKeyboard::isPlugged() const {
    std::lock_guard guard(lock);
    return plugged;
}

void VirtualKeyboard::setPlugged(bool plug) {
    std::function<void(bool)> listener;
    {
        std::lock_guard guard(lock);
        // If the state does not change, the listener is not called.
        if (plugged == plug) return;
        if (plug)
            plugged = true;
        else
            unplugLocked();
        listener = plugListener;
    }
    if (listener) listener(plug);
}

void VirtualKeyboard::setPlugListener(std::function<void(bool)> listener) {
    std::lock_guard guard(lock);
    plugListener = std::move(listener);
}

bool VirtualKeyboard::saveState(std::string& error) {
    std::lock_guard guard(lock);
    return saveLocked(error);
}

bool VirtualKeyboard::saveIfChanged(std::string& error) {
    std::lock_guard guard(lock);
    // When nothing has changed, no file is written.
    return !dirty || saveLocked(error);
}

std::string VirtualKeyboard::stateError() const {
    std::lock_guard guard(lock);
    return lastStateError;
}

bool VirtualKeyboard::saveLocked(std::string& error) {
    lastStateError.clear();
    // Without a state file the memory is counted as saved.
    if (options.stateFile.empty()) {
        dirty = false;
        return true;
    }
    std::ostringstream out;
    out << kStateHeader << '\n';
    // The version is stored as hex so any bytes, spaces included, survive the line format.
    out << "version " << toHex(std::span(reinterpret_cast<const uint8_t*>(version.data()), version.size()))
        << '\n';
    out << "light " << toHex(light) << '\n';
    // Each key line carries its slot index. loadState appends the lines in file order, which keeps
    // a macro's packets in sequence.
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
        for (const auto& packet : slots[slot])
            out << "key " << slot << ' ' << toHex(packet) << '\n';
    for (const auto& record : firmware)
        out << "firmware " << toHex(record) << '\n';

    // Written beside the file and renamed over it, so a crash never leaves half a state.
    const std::string temporary = options.stateFile + ".tmp";
    // The reason is taken where the call failed, before another call can change errno.
    const auto fail = [&](int code) {
        // A zero code becomes EIO, so the message always names a reason. The temporary file is
        // removed so no partial state remains.
        error = "cannot write \"" + options.stateFile + "\": " + std::strerror(code != 0 ? code : EIO);
        lastStateError = error;
        std::remove(temporary.c_str());
        return false;
    };
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) return fail(errno);
    const std::string text = out.str();
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        // errno is saved before fclose can change it.
        const int code = errno;
        std::fclose(file);
        return fail(code);
    }
    if (std::fclose(file) != 0) return fail(errno);
    // Only after a successful rename is the memory counted as saved.
    if (std::rename(temporary.c_str(), options.stateFile.c_str()) != 0) return fail(errno);
    dirty = false;
    return true;
}

bool VirtualKeyboard::loadState(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in.is_open()) {
        error = "cannot read the virtual keyboard state file \"" + file + "\": " + std::strerror(errno);
        return false;
    }
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        error =
            "virtual keyboard state file \"" + file + "\" line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    std::vector<uint8_t> bytes;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (lineNumber == 1) {
            // The first line must equal the header exactly.
            if (line != kStateHeader) return fail("not a virtual keyboard state file");
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string tag = line.substr(0, space);
        // A line with no space gets an empty rest. That fails for every known tag except a version
        // of zero length.
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (tag == "version") {
            if (!fromHex(rest, bytes) || bytes.size() > kVersionTextSize) return fail("bad version");
            // create then replaces this with the version option, if one was given.
            version.assign(bytes.begin(), bytes.end());
        } else if (tag == "light") {
            if (!fromHex(rest, bytes) || bytes.size() != kLightAreaSize) return fail("bad light area");
            std::copy(bytes.begin(), bytes.end(), light.begin());
        } else if (tag == "key" || tag == "firmware") {
            std::string hex = rest;
            int slot = -1;
            if (tag == "key") {
                const std::size_t gap = rest.find(' ');
                const std::string number = rest.substr(0, gap);
                const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), slot);
                // The slot must be a whole decimal number from 0 to kKeyboardSlotCount-1, followed
                // by a space and the hex data.
                if (gap == std::string::npos || ec != std::errc() || end != number.data() + number.size() ||
                    slot < 0 || slot >= kKeyboardSlotCount)
                    return fail("bad key slot");
                hex = rest.substr(gap + 1);
            }
            if (!fromHex(hex, bytes) || bytes.size() != kPayloadSize) return fail("bad record");
            Payload p;
            std::copy(bytes.begin(), bytes.end(), p.begin());
            // Records are appended, which suits create's use on a fresh keyboard.
            if (slot >= 0)
                slots[static_cast<std::size_t>(slot)].push_back(p);
            else
                firmware.push_back(p);
        } else if (!line.empty()) {
            return fail("unknown entry \"" + tag + "\"");
        }
    }
    if (in.bad()) return fail("read error");
    // An existing but empty file is refused rather than treated as a fresh keyboard.
    if (lineNumber == 0) return fail("empty file");
    return true;
}

} // namespace tovik::hwi
