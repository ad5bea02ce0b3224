/*
 * Connects the HID backend interface to hidapi: the backend lists HID interfaces and opens one by
 * path, and each open device is wrapped in a transport that owns the hidapi handle and closes it
 * when destroyed. hidapi is initialised once in the constructor, and if that fails every later
 * call gives an empty list or OpenError::Other. Opening first uses stat and sysfs to check that
 * the path is a hidraw character device, and each failure is turned into an OpenError from errno.
 */
#include "HidapiBackend.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tovik::hwi {

namespace {

// Owns one handle from hid_open_path, which the destructor closes; copying is deleted, so two
// objects never close the same handle.
class HidapiTransport : public HidTransport {
public:
    explicit HidapiTransport(hid_device* device) : device(device) {}
    ~HidapiTransport() override { hid_close(device); }
    HidapiTransport(const HidapiTransport&) = delete;
    HidapiTransport& operator=(const HidapiTransport&) = delete;

    bool write(std::span<const uint8_t> report) override {
        if (report.empty()) return false;
        // A write counts only when hidapi reports every byte sent, so a partial or failed write
        // returns false.
        const int written = hid_write(device, report.data(), report.size());
        return written >= 0 && static_cast<std::size_t>(written) == report.size();
    }

    int read(std::span<uint8_t> report, int timeoutMs) override {
        if (report.size() < 2) return -1;
        // The keyboard uses no numbered reports, so hidapi hands back the payload alone;
        // callers get the report identifier 0 in front as on the wire.
        const std::size_t room = std::min(report.size() - 1, static_cast<std::size_t>(INT_MAX - 1));
        // A negative timeout becomes 0, which makes hidapi return at once instead of blocking.
        // Room is capped at INT_MAX - 1, so got + 1 cannot overflow.
        const int got = hid_read_timeout(device, report.data() + 1, room, std::max(timeoutMs, 0));
        if (got < 0) return -1;
        if (got == 0) return 0;
        report[0] = 0;
        // For a 65-byte buffer hidapi fills up to 64 bytes from index 1, and the result counts the
        // identifier too: 64 bytes read gives 65. A result of 0 means the timeout passed.
        return got + 1;
    }

private:
    hid_device* device;
};

// Resolves the device number through sysfs: for major 240, minor 3 the link
// /sys/dev/char/240:3/subsystem is read, and it must end in /hidraw.
bool isHidrawNode(const struct stat& node) {
    if (!S_ISCHR(node.st_mode)) return false;
    const std::string link = "/sys/dev/char/" + std::to_string(major(node.st_rdev)) + ":" +
                             std::to_string(minor(node.st_rdev)) + "/subsystem";
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the view is bounded by the length it returns. A
    // missing or unreadable link counts as not hidraw.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    const std::string_view subsystem(target, static_cast<std::size_t>(n));
    return subsystem.ends_with("/hidraw");
}

} // namespace

OpenError openErrorFromErrno(int error) {
    struct Reason {
        int error;
        OpenError reason;
    };
    static constexpr Reason kReasons[] = {
        {ENOENT, OpenError::NotFound},
        {ENODEV, OpenError::NotFound},
        {ENXIO, OpenError::NotFound},
        {EACCES, OpenError::PermissionDenied},
        {EPERM, OpenError::PermissionDenied},
        {EROFS, OpenError::PermissionDenied},
        {EBUSY, OpenError::Busy},
    };
    const auto* it = std::find_if(std::begin(kReasons), std::end(kReasons),
                                  [&](const Reason& r) { return r.error == error; });
    // Any errno not in the table, such as EINVAL, gives OpenError::Other.
    return it == std::end(kReasons) ? OpenError::Other : it->reason;
}

HidapiBackend::HidapiBackend() {
    // On failure initialised stays false, and enumerate and open then return at once without
    // calling hidapi.
    initialised = hid_init() == 0;
}

HidapiBackend::~HidapiBackend() {
    // hid_exit is called only to pair a successful hid_init.
    if (initialised) hid_exit();
}

std::vector<HidInterfaceInfo> HidapiBackend::enumerate() {
    std::vector<HidInterfaceInfo> list;
    if (!initialised) return list;
    // Vendor and product 0 ask hidapi for every HID interface, unfiltered.
    hid_device_info* devices = hid_enumerate(0, 0);
    for (const hid_device_info* d = devices; d; d = d->next) {
        HidInterfaceInfo info;
        // A null path from hidapi becomes an empty string.
        info.path = d->path ? d->path : "";
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.interfaceNumber = d->interface_number;
        list.push_back(std::move(info));
    }
    // The list is freed only after its fields have been copied into owned values.
    hid_free_enumeration(devices);
    return list;
}

std::unique_ptr<HidTransport> HidapiBackend::open(const std::string& path, OpenError& error) {
    if (!initialised) {
        error = OpenError::Other;
        return nullptr;
    }
    struct stat node {};
    // stat runs first, so a missing or unreadable path gets its errno-based reason before any
    // hidapi call.
    if (::stat(path.c_str(), &node) != 0) {
        error = openErrorFromErrno(errno);
        return nullptr;
    }
    // hidapi takes any path for a hidraw node and crashes on one that is not.
    if (!isHidrawNode(node)) {
        error = OpenError::Other;
        return nullptr;
    }
    // On success error is set to None, and the transport takes ownership of the handle.
    if (hid_device* device = hid_open_path(path.c_str())) {
        error = OpenError::None;
        return std::make_unique<HidapiTransport>(device);
    }
    // hidapi does not say why; opening the node ourselves gives the reason the user can act on.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // If the node opens here, the cause of hidapi's failure is unknown and stays Other. The probe
    // descriptor is closed at once.
    if (fd >= 0) {
        ::close(fd);
        error = OpenError::Other;
    } else {
        error = openErrorFromErrno(errno);
    }
    return nullptr;
}

} // namespace tovik::hwi
