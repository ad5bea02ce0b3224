// Profile import: the fuzzer's bytes as a profile file. A file that is refused leaves the
// configuration as it was; one that is taken exports to a profile that imports and exports
// to the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/AppState.h"
#include "model/Profile.h"

namespace {

namespace fs = std::filesystem;

// Files in memory where there is such a folder: the exporter syncs every file it writes.
fs::path scratch(const char* name) {
    static const fs::path dir = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("tovik-fuzz-profile-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup;
    return dir / name;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const tovik::AppState& startState() {
    static const tovik::AppState state = [] {
        tovik::AppState s;
        s.buildKeyTables();
        s.resetToDefaults(1);
        return s;
    }();
    return state;
}

std::string exported(const tovik::AppState& state, const char* name) {
    const fs::path out = scratch(name);
    if (!tovik::exportProfile(state, out)) __builtin_trap();
    return contents(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string startText = exported(startState(), "start.prf");
    const fs::path in = scratch("in.prf");
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tovik::AppState state = startState();
    if (!tovik::importProfile(state, in)) {
        if (exported(state, "kept.prf") != startText) __builtin_trap();
        return 0;
    }
    const std::string first = exported(state, "first.prf");
    tovik::AppState again = startState();
    if (!tovik::importProfile(again, scratch("first.prf"))) __builtin_trap();
    if (exported(again, "second.prf") != first) __builtin_trap();
    return 0;
}
