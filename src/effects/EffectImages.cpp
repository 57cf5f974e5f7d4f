// Images of a creature: the copy set down beside it as a decoy, a projected image or a simulacrum (236), and the image's link to its master (237).
#include <cstring>
#include <memory>
#include <string>

#include "ai/CScript.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/EffectOutOfPlay_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/ObjectRegistrySeam.h"
#include "game/MerGame.h"
#include "net/NetMessages.h"

namespace {

// The host makes `player` the controller of `object` (only the host hands
// control over; a hand-over already made is not asked again).
void HandControlTo(const CGameSprite& object, int32_t player) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionHost(s) || s.handler == nullptr || player == 0 || object.m_remotePlayerId == player) return;
  s.handler->GiveObjectControl(player, object.m_id);
}

using F = CCreatureFileHeader;

constexpr uint16_t kOpcodeInvisible = 20, kOpcodeArmourClass = 1, kOpcodeUnsummon = 68, kOpcodeIconOff = 144,
                   kOpcodeButtonOff = 145, kOpcodeLevelDrain = 216, kOpcodeLink = 237;
constexpr uint32_t kCustomName = 0x800;
constexpr uint8_t kGenderImage = 7, kAlly = 4, kEnemy = 255;
constexpr int32_t kCellW = 16, kCellH = 12;
constexpr uint32_t kSchoolIllusion = 5;
constexpr int32_t kStatMaster = 138, kStatKind = 139, kStatImage = 141;

CMerGame* Game() { return vortan::GetGame(); }
uint32_t Now() { return vortan::GetWorldTimer().m_gameTime; }

// The three working copies of the copy's identities; written back
// together.
struct Specs {
  CScriptObjectSpec a, b, d;
  void Set(uint8_t CScriptObjectSpec::*field, uint8_t value) { a.*field = value, b.*field = value, d.*field = value; }
  void WriteTo(CGameSprite& c) const {
    c.m_fileSpec = d;
    c.SetObjectSpecs(a, false, false);
    c.m_liveSpec = b;
  }
};

// Allies join the game's first non-party list, enemies stay enemies; the
// neutral middle keeps what the copy was made with.
void SideWithMaster(CGameSprite& copy, Specs& s, uint8_t ea) {
  if (ea <= 15) {
    if (CMerGame* game = Game()) game->AddToNpcListA(copy.m_id);
    s.Set(&CScriptObjectSpec::m_EnemyAlly, kAlly);
    s.WriteTo(copy);
  } else if (ea >= 200) {
    s.Set(&CScriptObjectSpec::m_EnemyAlly, kEnemy);
    s.WriteTo(copy);
  }
}

// An effect handed on by the image: from a fresh record, sourced at the
// target, aimed at the image effect's target point.
void Give(const CActiveEffect& image, CGameSprite& target, CGameSprite& to, uint16_t opcode, uint32_t param1,
          uint32_t param2, uint32_t timing, CActiveEffect** made = nullptr) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, opcode);
  record.param1 = param1;
  record.param2 = param2;
  record.SetTimingWord(uint16_t(timing));
  CActiveEffect* e = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1);
  if (e == nullptr) return;
  e->m_sourcePoint = target.m_pos;
  e->m_sourceId = target.m_id;
  e->m_creatorId = -1;
  e->m_targetPoint = image.m_targetPoint;
  if (made != nullptr) *made = e;
  to.AddEffect(e, 1, true, true);
}

// The decoy's level-4 script: the name of the level-3 script. The scripted
// object keeps no level-3 slot (ScriptSlotOfLevel), so a copy has none and
// the name is empty unless that changes.
CResRef DecoyScriptName(const CGameSprite& c) {
  const int slot = CScriptedObject::ScriptSlotOfLevel(3);
  const CScript* s = slot >= 0 ? c.m_scripts[slot] : nullptr;
  return s != nullptr ? vortan::detail::ImageScriptName(s->m_cResRef) : CResRef();
}

}  // namespace

CResRef vortan::detail::ImageScriptName(const CResRef& level3) {
  if (!level3.IsValid()) return CResRef();
  std::string name = level3.ToString().GetString();
  if (name.size() >= 8) name[7] = 'M';
  else name += 'M';
  return CResRef(name.c_str());
}

uint32_t CEffect236::ApplyEffect(CGameSprite& t) {
  CGameArea* area = t.m_pArea;
  if (area == nullptr) return 1;
  if (m_firstApplication == 0) {
    m_bSpent = true;
    return 1;
  }
  m_firstApplication = 0;
  CGameSprite* c = t.CreateCopy(true, false, false, true);
  if (c == nullptr) {
    vortan::LogInfo("Image of %d: the creature could not be copied", t.m_id);
    m_bSpent = true;
    return 1;
  }
  std::memset(c->m_scriptName, 0, sizeof c->m_scriptName);
  std::memcpy(c->m_scriptName, "COPY", 4);
  Specs s{c->m_liveTypeAI, c->m_liveSpec, c->m_liveSpec};
  if (CActiveEffect* end = vortan::detail::MakeEffect(kOpcodeUnsummon, 1, 0, kTimingDelayedPermanent,
                                                      (m_duration - Now()) / 15, c->m_pos, c->m_id, m_targetPoint,
                                                      -1))
    c->AddEffect(end, 1, true, true);
  const CResRef decoyScript = DecoyScriptName(*c);
  for (int16_t level : {0, 1, 2, 4, 5, 6, 7}) c->SetScript(level, nullptr);
  c->m_dialogResRef = CString();
  c->m_interactionDialogResRef = CString();
  c->m_baseStats.SetU32(F::kXPValue, 0);
  c->m_baseStats.SetU32(F::kFlags, c->m_baseStats.U32(F::kFlags) & ~kCustomName);

  CMerGame* game = Game();
  const uint32_t slot = uint32_t(game != nullptr ? game->GetPortraitSlot(t.m_id) : -1);
  const uint8_t ea = t.m_liveTypeAI.m_EnemyAlly;
  switch (m_param2) {
    case 1: {
      const uint32_t hp = c->m_baseStats.U16(F::kHitPoints);
      c->m_baseStats.SetU16(F::kHitPoints, uint16_t(hp * 100 / 50));
      s.Set(&CScriptObjectSpec::m_Gender, kGenderImage);
      Give(*this, t, *c, kOpcodeLink, slot, 1, kTimingPermanent);
      Give(*this, t, *c, kOpcodeArmourClass, 0, 1, kTimingPermanent);
      for (uint32_t p2 : {0u, 1u, 2u}) Give(*this, t, *c, kOpcodeButtonOff, 0, p2, kTimingPermanent);
      for (uint32_t p2 : {8u, 9u, 11u, 12u, 13u}) Give(*this, t, *c, kOpcodeIconOff, 0, p2, kTimingPermanent);
      if (ea >= 31) c->SetScript(4, new CScript(decoyScript));
      s.WriteTo(*c);
      SideWithMaster(*c, s, ea);
      c->CastSpellOnSelf(CResRef("MISLEAD"));
      ItemEffectRecord record;
      InitItemEffectRecord(record, kOpcodeInvisible);
      if (CActiveEffect* e = CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1)) {
        e->m_sourcePoint = t.m_pos;
        e->m_sourceId = t.m_id;
        e->m_school = kSchoolIllusion;
        // The image effect's own timing and duration, as its pass left them
        // (an expiry once its seconds were read).
        e->m_timing = m_timing;
        e->m_duration = m_duration;
        t.AddEffect(e, 1, true, true);
      }
      break;
    }
    case 2: {
      Give(*this, t, *c, kOpcodeArmourClass, 0, 1, kTimingPermanent);
      CActiveEffect* link = nullptr;
      Give(*this, t, *c, kOpcodeLink, slot, 2, kTimingPermanent, &link);
      if (link != nullptr) link->m_extraWord1 = uint32_t(int32_t(int16_t(t.m_baseStats.U16(F::kHitPoints))));
      s.Set(&CScriptObjectSpec::m_Gender, kGenderImage);
      SideWithMaster(*c, s, ea);
      c->CastSpellOnSelf(CResRef("PROJIMAG"));
      break;
    }
    case 3: {
      uint8_t first = 0, second = 0;
      t.m_liveTypeAI.GetClassPair(first, second);
      const uint8_t level = uint8_t(t.m_tempStats.GetAverageLevel(first));
      Give(*this, t, *c, kOpcodeLevelDrain, uint32_t(2 * level / 5), 0, kTimingPermanent);
      Give(*this, t, *c, kOpcodeLink, slot, 3, kTimingPermanent);
      SideWithMaster(*c, s, ea);
      c->CastSpellOnSelf(CResRef("SIMULACR"));
      break;
    }
    default: break;
  }

  const CPoint cell = area->m_searchMap.FindNearestOpenPoint(t.m_pos.x / kCellW, t.m_pos.y / kCellH,
                                                             t.GetTerrainTable(), t.GetPersonalSpace(), 0xFFFF);
  const CPoint at(cell.x * kCellW, cell.y * kCellH);
  c->m_bCopy = 1;
  c->m_nCopyMasterId = t.m_id;
  const bool lying = (c->m_baseStats.U32(F::kState) & 0x800) != 0 && c->m_pAnimation != nullptr &&
                     c->m_pAnimation->CanLieDown();
  const uint8_t list = lying ? 1 : (c->m_pAnimation != nullptr ? c->m_pAnimation->GetListType() : 0);
  c->AddToArea(area, at, 0, list);
  vortan::LogInfo("Image %d of %d (kind %u) at (%d, %d)", c->m_id, t.m_id, unsigned(m_param2), at.x, at.y);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect237::ApplyEffect(CGameSprite& image) {
  CMerGame* game = Game();
  int32_t master = -1;
  const int32_t p1 = int32_t(m_param1);
  if (p1 == -1) {
    master = m_sourceId;
    m_param1 = uint32_t(game != nullptr ? game->GetPortraitSlot(master) : -1);
  } else if (p1 >= 0 && p1 <= 5) {
    master = game != nullptr ? game->GetPortraitId(p1) : -1;
  }
  image.m_derivedStats.SetStat(kStatMaster, master);
  image.m_derivedStats.SetStat(kStatKind, int32_t(m_param2));
  CGameSprite* o = vortan::ResolveCreature(master);
  // In a session the image of a party member is played by the player who
  // owns the member's character slot.
  if (o != nullptr && game != nullptr && !o->IsControlledHere()) {
    const int16_t slot = game->GetPortraitIndex(o->m_id);
    if (slot >= 0) HandControlTo(image, game->m_sessionSettings.GetCharacterSlotOwner(slot));
  }
  if (o != nullptr) o->m_derivedStats.SetStat(kStatImage, image.m_id);
  // The link is told once, when it is first made.
  if (m_firstApplication != 0) {
    m_firstApplication = 0;
    vortan::LogInfo("Image link: image %d statistics 138 %d, 139 %d; master %d statistic 141 %d", image.m_id,
                    master, int32_t(m_param2), master, o != nullptr ? o->m_derivedStats.GetStat(kStatImage) : -1);
  }
  return 1;
}
