// The rules' creature reader slot and the null character services' option read.
#include "rules/tables/RulesCreatureSeam.h"

namespace vortan {

namespace {
const CreatureRuleReader* g_reader = nullptr;
}  // namespace

const CreatureRuleReader& GetCreatureRuleReader() {
  static const CreatureRuleReader null;
  return g_reader != nullptr ? *g_reader : null;
}

const CreatureRuleReader* SetCreatureRuleReader(const CreatureRuleReader* reader) {
  const CreatureRuleReader* before = g_reader;
  g_reader = reader;
  return before;
}

bool CharacterRuleServices::MaximumHitPoints() { return GetGameRuleServices().MaximumHitPoints(); }

}  // namespace vortan
