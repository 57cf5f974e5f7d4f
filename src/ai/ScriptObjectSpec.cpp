// The class pair and class membership of an identity specifier.
#include "ai/ScriptObjectSpec.h"

#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

namespace vortan {

int ClassComponents(uint8_t cls, uint8_t (&out)[3]) {
  struct Split {
    uint8_t cls, n, parts[3];
  };
  static constexpr Split kSplits[] = {
      {7, 2, {2, 1, 0}},  {8, 2, {2, 3, 0}},  {9, 2, {2, 4, 0}},   {10, 3, {2, 1, 4}}, {13, 2, {1, 4, 0}},
      {14, 2, {3, 1, 0}}, {15, 2, {3, 4, 0}}, {16, 2, {2, 11, 0}}, {17, 3, {2, 1, 3}}, {18, 2, {3, 12, 0}},
  };
  for (const Split& s : kSplits)
    if (s.cls == cls) {
      for (int i = 0; i < 3; ++i) out[i] = s.parts[i];
      return s.n;
    }
  if (cls >= 1 && cls <= 21) {
    out[0] = cls;
    return 1;
  }
  return 0;
}

}  // namespace vortan

namespace {

// The dual-classed creature behind the specifier and the index of its
// former class among the class's two components; false when the creature
// is not dual-classed (or not in the registry).
bool FindDualClass(const CScriptObjectSpec& identity, const CGameSprite*& sprite, int& formerIndex) {
  if (identity.m_Class < 7 || identity.m_Class > 18) return false;
  uint8_t parts[3];
  if (vortan::ClassComponents(identity.m_Class, parts) != 2) return false;
  CGameSprite* found = vortan::ResolveCreature(identity.m_Instance);
  if (found == nullptr) return false;
  uint8_t former = found->GetFormerClass();
  for (int i = 0; i < 2; ++i)
    if (parts[i] == former) {
      sprite = found;
      formerIndex = i;
      return true;
    }
  return false;
}

}  // namespace

void CScriptObjectSpec::GetClassPair(uint8_t& first, uint8_t& second) const {
  first = second = m_Class;
  const CGameSprite* sprite = nullptr;
  int former = 0;
  if (!FindDualClass(*this, sprite, former)) return;
  uint8_t parts[3];
  vortan::ClassComponents(m_Class, parts);
  first = parts[1 - former];
  second = parts[former];
}

bool CScriptObjectSpec::IsClass(uint8_t classId, int32_t /*flag*/) const {
  uint8_t parts[3];
  int n = vortan::ClassComponents(m_Class, parts);
  if (n <= 1) return n == 1 && parts[0] == classId;
  int index = -1;
  for (int i = 0; i < n; ++i)
    if (parts[i] == classId) index = i;
  if (index < 0) return false;
  // Whether a component counts depends on the creature's dual-class marks,
  // so a creature missing from the registry counts as no class at all.
  if (vortan::ResolveCreature(m_Instance) == nullptr) return false;
  const CGameSprite* sprite = nullptr;
  int former = 0;
  if (!FindDualClass(*this, sprite, former) || index != former) return true;
  const CCreatureStats& stats = sprite->GetLiveStats();
  uint16_t levels[2] = {stats.m_nLevel1, stats.m_nLevel2};
  return levels[1 - former] > levels[former];
}
