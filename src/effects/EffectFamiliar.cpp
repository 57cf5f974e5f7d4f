// The familiar: its summoning (192), its upkeep (196) and its death (195), and the creature building the replacement and the images share.
#include <cstring>
#include <memory>
#include <string>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/BodyColors.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/EffectOutOfPlay_local.h"
#include "effects/EffectShared_local.h"
#include "effects/Summoning.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/SharedHelpers.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/CResource.h"
#include "game/GameServices.h"
#include "game/GameStateMessages.h"
#include "game/GameVariables.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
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

constexpr int32_t kCreatureType = 1009;
constexpr uint16_t kOpcodeConstitution = 10, kOpcodeDamage = 12, kOpcodeMaxHitPoints = 18,
                   kOpcodeFamiliarDeath = 195, kOpcodeFamiliarUpkeep = 196, kOpcodeFamiliarTie = 268;
constexpr int32_t kNotAllowedText = 0xF003E2, kAlreadyThereText = 0xF003DD, kFamiliarDiedText = 0xF003DE;
constexpr uint32_t kTextColour = 0xBED7D7;
constexpr uint32_t kDeadState = 0x800;
constexpr uint8_t kFamiliarEA = 3;
// Size of a search-map cell in area points. Dividing a position by it gives the cell, multiplying
// back gives the cell's first corner.
constexpr int32_t kCellW = 16, kCellH = 12;

CMerGame* Game() { return vortan::GetGame(); }

bool Expansion() {
  const CMerGame* game = Game();
  return game != nullptr && game->m_bExpansion != 0;
}

// The expansion's form of a creature file: the first six characters and
// "25".
CResRef ExpansionName(const CResRef& name) {
  // An eight-letter name such as "ABCDEFGH" becomes "ABCDEF25", while a shorter "ABCD" just grows
  // to "ABCD25". The cut at six keeps the result within eight characters.
  std::string s = name.ToString().GetString();
  if (s.size() > 6) s.resize(6);
  return CResRef((s + "25").c_str());
}

// Shows a refusal as a line under the creature's own name and logs it; the caller still has to
// return by itself.
void Say(CGameSprite& c, int32_t strref) {
  vortan::LogInfo("Familiar of %d refused (0x%X)", c.m_id, unsigned(strref));
  c.DisplayStringWithName(c.GetNameStrRef(), strref, vortan::NameColor(c.m_colors[2]), kTextColour);
}

// EA 3 in the stored original and the current identity.
void BindToParty(CGameSprite& c) {
  // Works on a copy of the live identity, so that only the allegiance differs when it is set
  // again. The file identity is written directly.
  CScriptObjectSpec spec = c.m_liveTypeAI;
  spec.m_EnemyAlly = kFamiliarEA;
  c.SetObjectSpecs(spec, false, false);
  c.m_fileSpec.m_EnemyAlly = kFamiliarEA;
}

// The familiar joins the party's followers and the game's named creatures.
void JoinAsFamiliar(CGameSprite& c) {
  if (CMerGame* game = Game()) game->AddToNpcListB(c.m_id);
  c.MakeGlobal(false);
  BindToParty(c);
}

// Builds an effect from a freshly initialised record, with the same point as source and target.
// The caller owns the result and normally passes it straight to Hand; fields the record lacks,
// such as m_extraWord1, must be set in between.
CActiveEffect* FromRecord(uint16_t opcode, uint32_t param1, uint32_t param2, uint32_t timing, const CPoint& at,
                          int32_t sourceId) {
  ItemEffectRecord record;
  InitItemEffectRecord(record, opcode);
  record.param1 = param1;
  record.param2 = param2;
  record.SetTimingWord(uint16_t(timing));
  return CActiveEffect::CreateFromRecord(record, EffectSourcePoint(at), sourceId, EffectTargetPoint(at), -1);
}

// Takes ownership of the effect, which travels inside a message to the creature with id `to`, so
// the caller must not touch it afterwards. Null is accepted and dropped, which lets a FromRecord
// result be passed in unchecked.
void Hand(CGameSprite& from, int32_t to, CActiveEffect* e) {
  if (e == nullptr) return;
  from.PostMessage(std::make_unique<CNetMessageAddEffect>(to, std::unique_ptr<CActiveEffect>(e), 0));
}

// The master is kept as a party slot, not as a pointer, and looked up anew on each call. Callers
// must expect null.
CGameSprite* MasterAt(uint32_t slot) {
  const CMerGame* game = Game();
  if (game == nullptr) return nullptr;
  return vortan::ResolveCreature(game->GetPortraitId(int32_t(slot)));
}

}  // namespace

namespace vortan::detail {

// Returns null when the name is invalid, the file has no data or the new creature did not get into
// the object registry. On success the creature is registered but in no area yet; joining and
// placing it are left to the caller.
CGameSprite* BuildCreatureFromFile(const CResRef& name) {
  if (!name.IsValid()) return nullptr;
  CResourceHolder<kCreatureType> holder;
  holder.SetResRef(name);
  const uint8_t* image = holder.GetData();
  if (image == nullptr) return nullptr;
  const std::string resource = name.ToString().GetString();
  auto* c = new CGameSprite(image, holder.GetDataSize(), 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, true,
                            resource.c_str());
  CGameSprite* found = nullptr;
  // The creature counts as built only if the registry gives back this very object under its id.
  // Anything else is deleted here, as no other code could reach it by id.
  if (c->m_id == -1 || CObjectRegistry::Lookup(c->m_id, found) != CObjectRegistry::kFound || found != c) {
    delete c;
    return nullptr;
  }
  c->SetResRef(name);
  return c;
}

// Into the area at the point in the draw list its animation names, or
// among the lying when it is dead and can lie down.
void PlaceLikeSummoned(CGameSprite& c, CGameArea* area, const CPoint& at) {
  const bool dead = (c.m_baseStats.U32(F::kState) & kDeadState) != 0;
  uint8_t list = c.m_pAnimation != nullptr ? c.m_pAnimation->GetListType() : 0;
  if (dead && c.m_pAnimation != nullptr && c.m_pAnimation->CanLieDown()) list = 1;
  c.AddToArea(area, at, 0, list);
}

// The game's table of named creatures finds the creature by its script
// name.
void NameInGame(const CGameSprite& c) {
  CMerGame* game = Game();
  if (game == nullptr || c.m_scriptName[0] == 0) return;
  // One byte longer than the 32 copied and zeroed first, so a script name that fills all 32 bytes
  // still ends in a zero.
  char name[33] = {};
  std::memcpy(name, c.m_scriptName, 32);
  CGameVariable v;
  v.SetName(name);
  v.m_intValue = c.m_id;
  game->m_removedCreatures.SetVariable(v);
}

}  // namespace vortan::detail

// Checks who may summon, builds and places the familiar, then hands out the effects that tie it to
// its master. Without an area or a game it returns before being marked spent, so the effect stays
// for a later pass.
uint32_t CEffect192::ApplyEffect(CGameSprite& caster) {
  CGameArea* area = caster.m_pArea;
  CMerGame* game = Game();
  if (area == nullptr || game == nullptr) return 1;
  bool allowed = true;
  // In mode 2 a caster in any of the party slots 0 to 5 may summon, and the slot is remembered as
  // the master's. In other modes only the group leader may.
  if (vortan::EngineMode() == 2) {
    const int16_t slot = game->GetPortraitIndex(caster.m_id);
    allowed = slot >= 0 && slot <= 5;
    if (allowed) m_extraWord1 = uint32_t(slot);
  } else {
    allowed = game->GetGroupLeaderId() == caster.m_id;
  }
  // Set before the checks below, so a refusal or a missing creature file also uses the effect up
  // and its message is not repeated.
  m_bSpent = true;
  if (!allowed) {
    Say(caster, kNotAllowedText);
    return 1;
  }
  if (game->m_nEffectValue != 0) {
    Say(caster, kAlreadyThereText);
    return 1;
  }
  const CCreatureStats& stats = caster.GetLiveStats();
  CResRef name;
  game->GetFamiliarResource(stats.GetMageLevel(caster.m_liveTypeAI.m_Class), caster.m_liveTypeAI.m_Alignment, name);
  if (Expansion() && name.IsValid()) name = ExpansionName(name);
  CGameSprite* familiar = vortan::detail::BuildCreatureFromFile(name);
  if (familiar == nullptr) {
    vortan::LogInfo("Familiar of %d: no creature for \"%s\"", caster.m_id, name.ToString().GetString());
    return 1;
  }
  JoinAsFamiliar(*familiar);
  // A caster at (100, 50) stands in cell (6, 4). If that cell is open the familiar goes to (96,
  // 48); otherwise the nearest open cell that suits its terrain table and size is taken.
  const CPoint cell = area->m_searchMap.FindNearestOpenPoint(caster.m_pos.x / kCellW, caster.m_pos.y / kCellH,
                                                             familiar->GetTerrainTable(),
                                                             familiar->GetPersonalSpace(), 0xFFFF);
  const CPoint at(cell.x * kCellW, cell.y * kCellH);
  vortan::detail::PlaceLikeSummoned(*familiar, area, at);
  familiar->SetFacing(int16_t(RandomRange(16)));
  vortan::PlayVisualEffectAtPoint(CResRef("SPANISUM"), at, familiar, area);

  // Half the familiar's hit points, rounded down: with 25 the caster's maximum rises by 12, and
  // the death effect below carries -12 to take the same amount back.
  const int32_t half = int16_t(familiar->m_baseStats.U16(F::kHitPoints)) / 2;
  Hand(caster, caster.m_id,
       FromRecord(kOpcodeMaxHitPoints, uint32_t(half), 0, kTimingPermanent, caster.m_pos, caster.m_id));
  if (CActiveEffect* e = FromRecord(kOpcodeFamiliarDeath, uint32_t(-half), 0x400000, kTimingPermanentAfterDeath,
                                    caster.m_pos, caster.m_id)) {
    // The slot has to be written before Hand gives the effect away; CEffect195 finds the master
    // through it.
    e->m_extraWord1 = m_extraWord1;
    Hand(caster, familiar->m_id, e);
  }
  Hand(caster, familiar->m_id, FromRecord(kOpcodeFamiliarTie, 0, 0, kTimingPermanent, caster.m_pos, caster.m_id));
  // Parameter 2 = 2 marks a familiar already built in its expansion form, which keeps CEffect196
  // from replacing it.
  if (CActiveEffect* e = FromRecord(kOpcodeFamiliarUpkeep, 0, Expansion() ? 2 : 0, kTimingPermanentAfterDeath,
                                    caster.m_pos, caster.m_id)) {
    e->m_extraWord1 = m_extraWord1;
    Hand(caster, familiar->m_id, e);
  }
  vortan::LogInfo("Familiar %d (%s) of %d at (%d, %d), master slot %u", familiar->m_id, name.ToString().GetString(),
                  caster.m_id, at.x, at.y, unsigned(m_extraWord1));
  return 1;
}

// Upkeep on every pass: swaps the familiar once for its expansion form if needed, stays until the
// familiar dies, refreshes the master's name token and control, and reports the state while the
// game's record does not match.
uint32_t CEffect196::ApplyEffect(CGameSprite& familiar) {
  CMerGame* game = Game();
  if (Expansion() && m_param2 != 2 && familiar.m_resRef.IsValid()) {
    // Marked before the build, so a missing file is not tried again at each pass, and before the
    // effects are copied, so that the new creature does not start a replacement of its own.
    m_param2 = 2;
    std::string s = familiar.m_resRef.ToString().GetString();
    // A leading '*' is turned into a letter before the name is cut: "*ABCDEFG" gives "fABCDE25".
    if (!s.empty() && s[0] == '*') s[0] = 'f';
    const CResRef name = ExpansionName(CResRef(s.c_str()));
    if (CGameSprite* next = vortan::detail::BuildCreatureFromFile(name)) {
      JoinAsFamiliar(*next);
      if (familiar.m_pArea != nullptr) vortan::detail::PlaceLikeSummoned(*next, familiar.m_pArea, familiar.m_pos);
      POSITION p = familiar.m_timedEffects.GetHeadPosition();
      // GetNext returns the current entry and moves p on. The new creature gets copies, as the old
      // one still owns its effects until it is removed.
      while (p != nullptr) {
        const auto* e = static_cast<const CActiveEffect*>(familiar.m_timedEffects.GetNext(p));
        if (e != nullptr) next->AddEffect(e->Copy(), 1, true, false);
      }
      vortan::detail::NameInGame(*next);
      // Only a request, made once the successor is complete; the rest of this pass still works on
      // the old familiar.
      familiar.m_bRemovalRequested = 1;
      vortan::LogInfo("Familiar %d became %d (%s)", familiar.m_id, next->m_id, name.ToString().GetString());
    }
  }
  m_bSpent = !familiar.IsAlive();
  if (CGameSprite* master = MasterAt(m_extraWord1)) {
    if (CTalkTable* talk = vortan::ApplicationTalkTable())
      talk->m_tokens.SetAt("FAMILIAR_SUMMONER", master->GetNameText().GetString());
    // In a session the familiar is played by its master's player.
    if (familiar.IsControlledHere() && !master->IsControlledHere())
      HandControlTo(familiar, master->m_remotePlayerId);
  }
  // A living familiar is reported only until the game holds this slot and a nonzero value. A dead
  // one never counts as recorded, so its death is sent with state 1.
  const bool recorded = game != nullptr && game->m_nFamiliarSummoner == m_extraWord1 && game->m_nEffectValue != 0 &&
                        familiar.IsAlive();
  if (!recorded)
    familiar.PostMessage(std::make_unique<CNetMessageBoundCreatureState>(m_bSpent ? 1u : 0u, m_extraWord1,
                                                                         familiar.m_id, familiar.m_id));
  return 1;
}

// Waits, unspent, while the familiar lives. After its death it charges the master once: a notice,
// a point of constitution, the hit point bonus and damage. With no master in the slot it ends
// without effect.
uint32_t CEffect195::ApplyEffect(CGameSprite& familiar) {
  if (familiar.IsAlive()) {
    m_bSpent = false;
    return 1;
  }
  m_bSpent = true;
  CGameSprite* master = MasterAt(m_extraWord1);
  if (master == nullptr) return 1;
  familiar.PostMessage(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(master->GetNameStrRef()),
                                                                   uint32_t(kFamiliarDiedText), kTextColour,
                                                                   kTextColour, master->m_id, master->m_id));
  Hand(familiar, master->m_id,
       FromRecord(kOpcodeConstitution, uint32_t(-1), 0, m_timing, familiar.m_pos, familiar.m_id));
  // m_param1 is the negative half stored at the summoning, for example -12, and so cancels the
  // bonus given then.
  Hand(familiar, master->m_id, FromRecord(kOpcodeMaxHitPoints, m_param1, 0, m_timing, familiar.m_pos, familiar.m_id));
  // The amount is the familiar's full base maximum, not the half used for the bonus. This effect
  // is added to the master directly instead of going out through Hand.
  CActiveEffect* damage =
      vortan::detail::MakeEffect(kOpcodeDamage, familiar.m_baseStats.U16(F::kMaxHitPoints), 0x400000,
                                 kTimingDelayedPermanent, 1, familiar.m_pos, familiar.m_id, CPoint(-1, -1), master->m_id);
  if (damage != nullptr) master->AddEffect(damage, 1, true, true);
  return 1;
}
