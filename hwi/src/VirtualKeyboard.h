#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HidBackend.h"
#include "TovikHWI/DeviceSelection.h"

namespace tovik::hwi {

// The option string of the virtual keyboard, parsed.
struct VirtualKeyboardOptions {
    uint16_t productId = 0x4011;
    std::string stateFile;
    std::optional<std::string> version;
    std::optional<uint64_t> failWriteAfter;
    std::optional<uint64_t> noReplyAfter;
    std::optional<uint64_t> unplugAfter;
    bool badRecords = false;
    uint32_t flood = 0;
    bool realTimeout = false;
    bool wipeOnFlash = false;
};

// Comma-separated key=value pairs; nothing (and error set) for an unknown key, a repeated key,
// a pair without "=" or a bad value.
std::optional<VirtualKeyboardOptions> parseVirtualKeyboardOptions(std::string_view text, std::string& error);

inline constexpr std::string_view kDefaultVirtualVersion = "V1.00";

// The keyboard's side of the report protocol, in software. It is a discovery backend with one
// interface and the device behind the transports it opens.
class VirtualKeyboard final : public HidBackend,
                              public VirtualKeyboardControl,
                              public std::enable_shared_from_this<VirtualKeyboard> {
public:
    // Loads the state file when the options name one that exists; nothing, with error set,
    // when that file cannot be read.
    static std::shared_ptr<VirtualKeyboard> create(const VirtualKeyboardOptions& options, std::string& error);
    ~VirtualKeyboard() override;

    std::vector<HidInterfaceInfo> enumerate() override;
    std::unique_ptr<HidTransport> open(const std::string& path, OpenError& error) override;

    // The device side of an open transport; `connection` is the plug generation it was opened in.
    bool receive(std::span<const uint8_t> report, uint64_t connection);
    int answer(std::span<uint8_t> report, int timeoutMs, uint64_t connection);

    uint16_t productId() const override { return options.productId; }
    std::string path() const override;
    std::vector<Payload> keyRecords(int slot) const override;
    bool setKeyRecords(int slot, std::span<const uint8_t> payloads) override;
    std::array<uint8_t, 252> lightArea() const override;
    void setLightArea(const std::array<uint8_t, 252>& area) override;
    std::string versionText() const override;
    std::vector<Payload> firmwareRecords() const override;
    VirtualFirmwareCheck checkFirmware() const override;
    uint64_t reportCount() const override;
    void setReportLog(bool on) override;
    std::vector<VirtualReport> reportLog() const override;
    void clearReportLog() override;
    bool isPlugged() const override;
    void setPlugged(bool plugged) override;
    void setPlugListener(std::function<void(bool plugged)> listener) override;
    bool saveState(std::string& error) override;
    std::string stateError() const override;
    // Saves the state file when the memory changed since it was last saved or loaded.
    [[nodiscard]] bool saveIfChanged(std::string& error);

private:
    explicit VirtualKeyboard(const VirtualKeyboardOptions& options);

    // All below run with `lock` held.
    bool handlePayload(const Payload& payload);
    void storeKeyRecord(const Payload& payload);
    void queueKeyReplies();
    void queueLightReplies();
    void queueVersionReply();
    void logReport(bool written, std::span<const uint8_t> payload);
    bool unplugDue() const;
    // Counts and logs a report that went through, and unplugs when that was due; returns the plug
    // listener to tell, outside the lock, or an empty function when nothing changed.
    std::function<void(bool)> countExchanged(bool written, const Payload& payload);
    void unplugLocked();
    bool saveLocked(std::string& error);
    bool loadState(const std::string& file, std::string& error);

    mutable std::mutex lock;
    const VirtualKeyboardOptions options;
    std::array<std::vector<Payload>, kKeyboardSlotCount> slots;
    std::array<uint8_t, kLightAreaSize> light{};
    std::string version;
    std::vector<Payload> firmware;
    bool lastWasFirmware = false;
    std::deque<Payload> replies;
    uint64_t reports = 0;
    bool plugged = true;
    uint64_t connection = 1;
    bool unplugFired = false;
    // A macro written to the keyboard spans several consecutive key records.
    int macroSlot = -1;
    std::size_t macroPacketsLeft = 0;
    std::size_t lightOffset = 0;
    bool logOn = false;
    std::vector<VirtualReport> log;
    std::function<void(bool)> plugListener;
    std::string lastStateError;
    bool dirty = false;
};

} // namespace tovik::hwi
