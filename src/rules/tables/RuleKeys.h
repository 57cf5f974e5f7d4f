// Constants kept with the rule keys that other subsystems use: text separators, resource names and token names.
#pragma once

namespace vortan::rule_keys {

// Splits a text entry of the area spawn events and spawn critters in two.
inline constexpr const char* kSpawnSeparator = "::";
// A resource name of the creature animation base.
inline constexpr const char* kRandomAnimationBase = "RNDBASE";
// Entry prefixes of the class ability tables: apply a spell, grant an ability.
inline constexpr const char* kApplySpellPrefix = "AP_";
inline constexpr const char* kGrantAbilityPrefix = "GA_";
// The innate abilities the creature grants and removes by name.
inline constexpr const char* kInnateAbilities[5] = {"SPIN107", "SPIN108", "SPIN109", "SPIN110", "SPIN111"};
// Token names of the creature's feedback texts.
inline constexpr const char* kExperienceAmountToken = "EXPERIENCEAMOUNT";
inline constexpr const char* kSpecialAbilityNameToken = "SPECIALABILITYNAME";

}  // namespace vortan::rule_keys
