#include "TovikHWI/DeviceSelection.h"

#include <mutex>

#include "Discovery.h"
#include "HidapiBackend.h"
#include "TracingTransport.h"
#include "VirtualKeyboard.h"

namespace tovik::hwi {

namespace {

// What discovery talks to now. Held by shared_ptr so that a transport or enumeration in
// progress keeps its backend alive while the selection changes.
struct Selection {
    std::mutex lock;
    std::shared_ptr<HidBackend> backend;
    std::shared_ptr<VirtualKeyboard> virtualKeyboard;
    std::shared_ptr<TraceSink> trace;
};

Selection& selection() {
    static Selection instance;
    return instance;
}

std::shared_ptr<HidBackend> chosenBackend() {
    Selection& s = selection();
    std::lock_guard guard(s.lock);
    if (!s.backend) s.backend = std::make_shared<HidapiBackend>();
    return s.backend;
}

std::shared_ptr<VirtualKeyboard> currentVirtualKeyboard() {
    Selection& s = selection();
    std::lock_guard guard(s.lock);
    return s.virtualKeyboard;
}

std::shared_ptr<TraceSink> currentTrace() {
    Selection& s = selection();
    std::lock_guard guard(s.lock);
    return s.trace;
}

// The one backend discovery sees: forwards to the selection and adds the trace.
class SelectedBackend : public HidBackend {
public:
    std::vector<HidInterfaceInfo> enumerate() override { return chosenBackend()->enumerate(); }

    std::unique_ptr<HidTransport> open(const std::string& path, OpenError& error) override {
        auto transport = chosenBackend()->open(path, error);
        if (transport) {
            if (auto trace = currentTrace())
                transport = std::make_unique<TracingTransport>(std::move(transport), std::move(trace));
        }
        return transport;
    }
};

} // namespace

HidBackend& currentBackend() {
    static SelectedBackend backend;
    return backend;
}

void useBackend(std::shared_ptr<HidBackend> backend) {
    Selection& s = selection();
    std::lock_guard guard(s.lock);
    s.virtualKeyboard = std::dynamic_pointer_cast<VirtualKeyboard>(backend);
    s.backend = std::move(backend);
}

} // namespace tovik::hwi

using namespace tovik::hwi;

bool SelectVirtualKeyboard(std::string_view options, std::string& error) {
    const auto parsed = parseVirtualKeyboardOptions(options, error);
    if (!parsed) return false;
    // The keyboard being replaced may share the state file: its memory goes there first, and when it
    // cannot, the keyboard stays rather than its memory being lost.
    if (auto previous = currentVirtualKeyboard(); previous && !previous->saveIfChanged(error)) {
        error = "the virtual keyboard in use could not keep its memory: " + error;
        return false;
    }
    auto keyboard = VirtualKeyboard::create(*parsed, error);
    if (!keyboard) return false;
    useBackend(std::move(keyboard));
    return true;
}

void SelectHidapi() {
    useBackend(nullptr);
}

std::shared_ptr<VirtualKeyboardControl> CurrentVirtualKeyboard() {
    return currentVirtualKeyboard();
}

bool SetReportTrace(const std::string& path, std::string& error) {
    auto sink = TraceSink::create(path, error);
    if (!sink) return false;
    Selection& s = selection();
    std::lock_guard guard(s.lock);
    s.trace = std::move(sink);
    return true;
}

void ClearReportTrace() {
    Selection& s = selection();
    std::lock_guard guard(s.lock);
    s.trace.reset();
}

bool CloseReportTrace(std::string& error) {
    Selection& s = selection();
    std::lock_guard guard(s.lock);
    const bool written = !s.trace || s.trace->close(error);
    s.trace.reset();
    return written;
}
