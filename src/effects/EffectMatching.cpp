// The shared property and class tests of an effect, its expected amount, and the opposite alignment.
#include <strings.h>

#include <cstring>

#include "ai/ScriptObjectSpec.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

// Answers questions about an effect's stored words and changes neither the effect nor the
// creature. The expected amount counts half the sides plus one per die, so three six-sided dice
// with 2 added give 4 x 3 + 2 = 14. The two target tests read the first parameter as the value
// sought, one against a chosen property, the other as a class pattern. The alignment table stands
// apart from them.
int32_t CActiveEffect::GetAverageAmount(int32_t base) const {
  if ((m_param2 >> 16) == 1) return 0;
  const uint32_t perDie = (m_diceSides >> 1) + 1;
  // Signed 32-bit arithmetic that wraps as the stored words do.
  const int32_t amount = int32_t(perDie * m_diceCount + m_param1);
  switch (m_param2 & 0xFFFF) {
    case 0:
    case 1: return amount;
    // The product is taken in 64 bits; 14 percent of a base of 50 gives 7, fractions dropped
    // toward zero.
    case 2: return int32_t(int64_t(amount) * base / 100);
    default: return 0;
  }
}

bool CActiveEffect::MatchesTargetType(const CGameSprite& creature) const {
  const CScriptObjectSpec id = creature.GetAIType();
  const uint32_t want = m_param1;
  bool equal = false;
  switch (m_param2) {
    case 2: equal = id.m_EnemyAlly == want; break;
    case 3: equal = id.m_General == want; break;
    case 4: equal = id.m_Race == want; break;
    case 5: equal = id.m_Class == want; break;
    case 6: equal = id.m_Specifics == want; break;
    case 7: equal = id.m_Gender == want; break;
    case 8: equal = id.m_Alignment == want; break;
    case 9: equal = creature.GetKitWord() == want; break;
    case 10: equal = creature.m_baseStats.U32(CCreatureFileHeader::kLongName) == want; break;
    case 11: {
      char script[33] = {};
      std::memcpy(script, creature.m_scriptName, 32);
      uint8_t resource[9] = {};
      m_resource.CopyTo(resource);
      equal = strcasecmp(script, reinterpret_cast<const char*>(resource)) == 0;
      break;
    }
    default: return m_power != 1;
  }
  // A power of 1 asks for equality and other values for a difference, so an unknown kind above
  // counts as unequal.
  return equal ? m_power == 1 : m_power != 1;
}

bool CActiveEffect::MatchesTargetClass(const CScriptObjectSpec& identity) const {
  uint8_t c = identity.m_Class;
  uint8_t first = c, second = c;
  identity.GetClassPair(first, second);
  if (first != second && !identity.IsClass(second, 1)) c = first;
  const uint8_t pattern = uint8_t(m_param1 & 0xFF);
  if (pattern == 0) return true;
  CScriptObjectSpec who(0, 0, 0, c, 0, 0, 0, -1);
  CScriptObjectSpec want(0, 0, 0, pattern, 0, 0, 0, -1);
  return who.Match(want, 0, 0, 0);
}

namespace vortan {

// Each hex digit d becomes 4 - d: 0x12 turns into 0x32, while 0x22 stays itself through the
// default.
uint8_t InvertAlignment(uint8_t code) {
  switch (code) {
    case 0x11: return 0x33;
    case 0x33: return 0x11;
    case 0x12: return 0x32;
    case 0x32: return 0x12;
    case 0x13: return 0x31;
    case 0x31: return 0x13;
    case 0x21: return 0x23;
    case 0x23: return 0x21;
    default: return code;
  }
}

}  // namespace vortan
