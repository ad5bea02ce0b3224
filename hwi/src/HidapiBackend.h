#pragma once

#include "HidBackend.h"

namespace tovik::hwi {

// The real keyboard through hidapi's hidraw backend.
class HidapiBackend : public HidBackend {
public:
    HidapiBackend();
    ~HidapiBackend() override;
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    std::vector<HidInterfaceInfo> enumerate() override;
    std::unique_ptr<HidTransport> open(const std::string& path, OpenError& error) override;

private:
    bool initialised = false;
};

// What a failed open of a device node means to the user, from the errno of the open.
OpenError openErrorFromErrno(int error);

} // namespace tovik::hwi
