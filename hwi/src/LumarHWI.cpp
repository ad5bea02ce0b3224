/*
 * Adapts the flat int32 arrays of the public interface to CLumar's in-memory key table and light
 * area, and opens and closes the transport that CLumar talks through. Each kind of definition has
 * one row in kArrayKinds that pairs its array selector with a builder and a writer. The builder
 * checks an array and turns it into a CKeyDefine; the writer lays a stored definition back out as
 * an array. setKeyConfiguration picks the row by the array's selector, and getKeyConfiguration
 * picks it by the stored defineType. Key edits change only the table until
 * writeKeyConfigurationToDev sends it, while setKeyboardLightArea writes to the keyboard at once.
 * Calls that check isOpen do nothing until __createDev has succeeded.
 */
#include "TovikHWI/LumarHWI.h"

#include <algorithm>
#include <optional>

#include "Discovery.h"
#include "FirmwareDownload.h"
#include "KeyboardUtil.h"
#include "Lumar.h"
#include "TovikHWI/KeyArray.h"

using namespace tovik::hwi;

namespace {

using tovik::hwi::kArrayContinuous;
using tovik::hwi::kArrayMacro;
using tovik::hwi::kArrayNormal;

namespace normal_at = tovik::hwi::normal_at;
namespace continuous_at = tovik::hwi::continuous_at;
namespace macro_at = tovik::hwi::macro_at;
using tovik::hwi::kSelectorAt;

// A count from the array, checked against the limit of its kind and the array's length.
std::optional<std::size_t> checkedCount(int32_t count, std::size_t limit) {
    // Only the kind's limit is tested here. Each builder compares the array's length itself once
    // this returns a count.
    if (count < 0 || static_cast<std::size_t>(count) > limit) return std::nullopt;
    return static_cast<std::size_t>(count);
}

std::unique_ptr<CKeyDefine> buildNormal(std::span<const int32_t> a, int key, int layer) {
    // An array shorter than the code offset is refused before any field of it is read.
    if (a.size() < normal_at::kCodes) return nullptr;
    const auto n = checkedCount(a[normal_at::kCount], CNormalKeyDefine::kMaxCodes);
    // The codes run from normal_at::kCodes for n entries, so n = 3 needs at least kCodes + 3
    // elements. Any elements after them are ignored.
    if (!n || a.size() < normal_at::kCodes + *n) return nullptr;
    // The key comes first and the layer second, matching the call in setKeyConfiguration.
    auto definition = std::make_unique<CNormalKeyDefine>(key, layer);
    definition->codes.assign(a.begin() + normal_at::kCodes, a.begin() + normal_at::kCodes + *n);
    return definition;
}

std::unique_ptr<CKeyDefine> buildContinuous(std::span<const int32_t> a, int key, int layer) {
    // The same layout checks as buildNormal, at the continuous offsets. The interval is copied
    // without a range check.
    if (a.size() < continuous_at::kCodes) return nullptr;
    const auto n = checkedCount(a[continuous_at::kCount], CContinousKeyDefine::kMaxCodes);
    if (!n || a.size() < continuous_at::kCodes + *n) return nullptr;
    auto definition = std::make_unique<CContinousKeyDefine>(key, layer);
    definition->interval = a[continuous_at::kInterval];
    definition->codes.assign(a.begin() + continuous_at::kCodes, a.begin() + continuous_at::kCodes + *n);
    return definition;
}

// Values that follow the count for n steps.
std::size_t macroValueCount(std::size_t steps, bool withDelays) {
    // With per-step delays, a delay sits between consecutive codes but not after the last one. So
    // 3 steps give code, delay, code, delay, code: 5 values (2*3-1). Without delays, or with no
    // steps, the count equals the steps.
    return withDelays && steps > 0 ? 2 * steps - 1 : steps;
}

std::unique_ptr<CKeyDefine> buildMacro(std::span<const int32_t> a, int key, int layer) {
    if (a.size() < macro_at::kSteps) return nullptr;
    const int32_t mode = a[macro_at::kPlayMode];
    const int32_t flag = a[macro_at::kStepDelayFlag];
    // The play mode becomes defineType as kMacroTypeFirst + mode, so it must lie in [0,
    // kMacroPlayModeCount). The delay flag must be exactly 0 or 1.
    if (mode < 0 || mode >= kMacroPlayModeCount || (flag != 0 && flag != 1)) return nullptr;
    const bool withDelays = flag == 1;
    // The longest step list whose stream length still fits the record's two length bytes.
    const std::size_t maxSteps =
        withDelays ? (CMacroKeyDefine::kMaxStreamLength + 3) / 4 : CMacroKeyDefine::kMaxStreamLength;
    const auto n = checkedCount(a[macro_at::kCount], maxSteps);
    // For example, 4 steps with delays need kSteps + 7 elements.
    if (!n || a.size() < macro_at::kSteps + macroValueCount(*n, withDelays)) return nullptr;

    auto definition = std::make_unique<CMacroKeyDefine>(key, layer, kMacroTypeFirst + mode);
    definition->cycles = a[macro_at::kCycles];
    definition->hasStepDelays = flag;
    definition->interval = a[macro_at::kInterval];
    // Both vectors get n entries. The last step's delay stays 0 because no value follows it in the
    // array.
    definition->codes.assign(*n, 0);
    definition->delays.assign(*n, 0);
    const std::size_t stride = withDelays ? 2 : 1;
    for (std::size_t i = 0; i < *n; ++i) {
        // With delays the stride is 2. Step 1 then reads its code at kSteps+2 and its delay at
        // kSteps+3.
        definition->codes[i] = a[macro_at::kSteps + stride * i];
        if (withDelays && i + 1 < *n) definition->delays[i] = a[macro_at::kSteps + stride * i + 1];
    }
    return definition;
}

// Each writer returns false, with `out` untouched, when the definition does not fit it.
bool writeNormal(const CKeyDefine& d, std::span<int32_t> out) {
    // This cast is unchecked. It is reached only through getKeyConfiguration, after the stored
    // defineType has matched this row's type range.
    const auto& normal = static_cast<const CNormalKeyDefine&>(d);
    // The size is checked before anything is written, so a definition that does not fit leaves
    // `out` untouched.
    if (out.size() < normal_at::kCodes + normal.codes.size()) return false;
    out[kSelectorAt] = kArrayNormal;
    out[normal_at::kCount] = static_cast<int32_t>(normal.codes.size());
    std::copy(normal.codes.begin(), normal.codes.end(), out.begin() + normal_at::kCodes);
    return true;
}

bool writeContinuous(const CKeyDefine& d, std::span<int32_t> out) {
    const auto& continuous = static_cast<const CContinousKeyDefine&>(d);
    if (out.size() < continuous_at::kCodes + continuous.codes.size()) return false;
    out[kSelectorAt] = kArrayContinuous;
    out[continuous_at::kInterval] = continuous.interval;
    out[continuous_at::kCount] = static_cast<int32_t>(continuous.codes.size());
    std::copy(continuous.codes.begin(), continuous.codes.end(), out.begin() + continuous_at::kCodes);
    return true;
}

bool writeMacro(const CKeyDefine& d, std::span<int32_t> out) {
    const auto& macro = static_cast<const CMacroKeyDefine&>(d);
    const bool withDelays = macro.hasStepDelays == 1;
    const std::size_t steps = macro.codes.size();
    if (out.size() < macro_at::kSteps + macroValueCount(steps, withDelays)) return false;
    out[kSelectorAt] = kArrayMacro;
    // This reverses buildMacro's mapping, turning the stored defineType back into the play mode.
    out[macro_at::kPlayMode] = macro.defineType - kMacroTypeFirst;
    out[macro_at::kCycles] = macro.cycles;
    out[macro_at::kStepDelayFlag] = macro.hasStepDelays;
    out[macro_at::kInterval] = macro.interval;
    out[macro_at::kCount] = static_cast<int32_t>(steps);
    std::size_t at = macro_at::kSteps;
    // This interleaves codes and delays exactly as buildMacro reads them and skips the last step's
    // delay, so a built macro writes back to the same array.
    for (std::size_t i = 0; i < steps; ++i) {
        out[at++] = macro.codes[i];
        if (withDelays && i + 1 < steps) out[at++] = macro.delays[i];
    }
    return true;
}

// One row per kind of definition: its array selector, its device types, and the two
// directions of the array format.
struct ArrayKind {
    int32_t selector;
    int firstType;
    int lastType;
    std::unique_ptr<CKeyDefine> (*build)(std::span<const int32_t>, int key, int layer);
    bool (*write)(const CKeyDefine&, std::span<int32_t>);
};

// setKeyConfiguration searches these rows by selector, and getKeyConfiguration by defineType
// range. A definition whose type is in no row cannot be read back.
constexpr ArrayKind kArrayKinds[] = {
    {kArrayNormal, kNormalType, kNormalType, buildNormal, writeNormal},
    {kArrayContinuous, kContinuousType, kContinuousType, buildContinuous, writeContinuous},
    {kArrayMacro, kMacroTypeFirst, kMacroTypeLast, buildMacro, writeMacro},
};

bool validKey(int layer, int key) {
    // Layers count from 0 and keys from 1 here. For example, valid layers are 0 to kLayerCount-1
    // and valid keys are 1 to kKeyCount.
    return layer >= 0 && layer < kLayerCount && key >= 1 && key <= kKeyCount;
}

int slotOf(int layer, int key) {
    // Layer 1, key 1 gives slot kKeyCount. The last valid pair gives kLayerCount*kKeyCount-1.
    return layer * kKeyCount + key - 1;
}

} // namespace

CLumarHWI::CLumarHWI() = default;

CLumarHWI::~CLumarHWI() {
    __closeDev();
}

bool CLumarHWI::__createDev() {
    // While a transport is held, opening again is a no-op that reports success.
    if (util) return true;
    OpenError why = OpenError::None;
    util = openKeyboard(&why);
    if (!util) {
        // If openKeyboard fails without filling in a reason, NotFound is stored instead, so a
        // failed open never leaves openError at None.
        openError = why == OpenError::None ? OpenError::NotFound : why;
        return false;
    }
    // CLumar keeps a reference to *util, which is why __closeDev must drop keyboard before util.
    keyboard = std::make_unique<CLumar>(*util);
    openError = OpenError::None;
    return true;
}

bool CLumarHWI::__closeDev() {
    // The keyboard definition refers to the transport, so it goes first.
    keyboard.reset();
    util.reset();
    return true;
}

bool CLumarHWI::isOpen() const {
    // Both must be present: the transport and the CLumar built on it.
    return util && keyboard;
}

bool CLumarHWI::DetectDevice() {
    return detectPresence();
}

int CLumarHWI::DetectDeviceType() {
    return detectType();
}

bool CLumarHWI::prepare() {
    if (!isOpen()) return false;
    // Only the in-memory table is emptied. Nothing is sent to the keyboard.
    keyboard->clearKeys();
    return true;
}

bool CLumarHWI::setKeyConfiguration(int layer, int key, std::span<const int32_t> definition) {
    // An empty array is refused before its selector is read.
    if (!isOpen() || !validKey(layer, key) || definition.empty()) return false;
    const auto kind = std::find_if(std::begin(kArrayKinds), std::end(kArrayKinds),
                                   [&](const ArrayKind& k) { return k.selector == definition[kSelectorAt]; });
    if (kind == std::end(kArrayKinds)) return false;
    // CKeyDefine takes a 1-based layer, while this interface counts layers from 0.
    auto built = kind->build(definition, key, layer + 1);
    // If the build fails, nothing is stored and the table keeps its old definition for that key.
    return built && keyboard->setKey(std::move(built));
}

bool CLumarHWI::getKeyConfiguration(int layer, int key, std::span<int32_t> definition) const {
    if (!isOpen() || !validKey(layer, key)) return false;
    const CKeyDefine* stored = keyboard->key(slotOf(layer, key));
    // An empty slot reads back as a normal definition with no codes, so every valid key yields a
    // usable array.
    if (!stored) {
        if (definition.size() < normal_at::kCodes) return false;
        definition[kSelectorAt] = kArrayNormal;
        definition[normal_at::kCount] = 0;
        return true;
    }
    for (const ArrayKind& kind : kArrayKinds)
        if (stored->defineType >= kind.firstType && stored->defineType <= kind.lastType)
            return kind.write(*stored, definition);
    return false;
}

bool CLumarHWI::setKeyboardLightArea(std::span<const int32_t> area) {
    // The array must hold at least kLightAreaEntries values.
    if (!isOpen() || area.size() < kLightAreaEntries) return false;
    auto& light = keyboard->lightArea();
    // Only the low byte of each value is kept: 0x1FF and -1 both become 0xFF. The bytes are stored
    // before the write, so a failed write still leaves them in memory.
    std::transform(area.begin(), area.begin() + kLightAreaEntries, light.begin(),
                   [](int32_t value) { return static_cast<uint8_t>(value & 0xFF); });
    return keyboard->writeLightToDev();
}

bool CLumarHWI::getKeyboardLightArea(std::span<int32_t> area) const {
    if (!isOpen() || area.size() < kLightAreaEntries) return false;
    const auto& light = keyboard->lightArea();
    // This returns the cached area and does not read the keyboard. readKeyLightFromDev refreshes
    // the cache.
    std::copy(light.begin(), light.end(), area.begin());
    return true;
}

bool CLumarHWI::writeKeyConfigurationToDev(TovikWindow* window) {
    return isOpen() && keyboard->writeKeysToDev(window);
}

bool CLumarHWI::readKeyDefinationFromDev(TovikWindow* window) {
    return isOpen() && keyboard->readKeysFromDev(window);
}

bool CLumarHWI::readKeyLightFromDev() {
    return isOpen() && keyboard->readLightFromDev();
}

FirmwareResult CLumarHWI::WriteFirmwareToKeyboard(std::string_view text, TovikWindow* window) {
    if (!isOpen()) return {FirmwareError::NoDevice, 0};
    // Firmware goes straight through the transport and bypasses CLumar's key and light image.
    return downloadFirmware(*util, text, window);
}

FirmwareResult CLumarHWI::checkFirmwareText(std::string_view text) {
    // The parsed records are thrown away; only the parse result is returned.
    std::vector<tovik::hwi::FirmwareRecord> records;
    return tovik::hwi::parseFirmware(text, records);
}

bool CLumarHWI::ReadKeyboardVersion(std::string& text) {
    return isOpen() && util->readVersion(text);
}

std::string CLumarHWI::getHardwareVersion() {
    if (!isOpen()) return {};
    // readVersion's result is not checked. Whatever versionText holds afterwards is returned.
    util->readVersion(versionText);
    return versionText;
}
