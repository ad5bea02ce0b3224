#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tovik::cli {

// Where the udev rule that gives the logged-in user the keyboard stands: `active` when a rule
// of that name is in a folder udev reads, `installed` when the rule this installation placed
// under its prefix exists.
struct UdevRuleState {
    std::optional<std::filesystem::path> active;
    std::optional<std::filesystem::path> installed;
};

inline constexpr const char* kUdevRuleName = "70-tovik.rules";

// The folders udev reads rules from.
std::span<const std::filesystem::path> udevRuleFolders();

// The rule this program's installation placed: PREFIX/lib/udev/rules.d beside PREFIX/bin.
std::filesystem::path installedUdevRule();

UdevRuleState findUdevRule(const std::filesystem::path& installedRule = installedUdevRule(),
                           std::span<const std::filesystem::path> readFolders = udevRuleFolders());

// What the user should do about the rule, several lines ending with a line end; empty when
// the rule is active.
std::string udevRuleAdvice(const UdevRuleState& state);

} // namespace tovik::cli
