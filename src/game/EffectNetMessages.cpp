// The effect, spell and visual-effect messages: payloads and runs.
#include "game/EffectNetMessages.h"

#include <SDL2/SDL_log.h>

#include <algorithm>
#include <cstring>

#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectHandOut.h"
#include "effects/projectiles/Projectiles.h"
#include "game/MerGame.h"
#include "game/MessagePayload.h"
#include "game/ObjectRegistrySeam.h"
#include "game/GameServices.h"
#include "net/AreaObjectMessages.h"

using vortan::payload::Reader;
using vortan::payload::TargetRule;
using vortan::payload::Writer;
using vortan::ResolveScripted;

// ---- Add effect

CNetMessageAddEffect::CNetMessageAddEffect() = default;
// The message owns the effect until Run hands it to the target; an effect never handed over is
// destroyed with the message.
CNetMessageAddEffect::CNetMessageAddEffect(int32_t target, std::unique_ptr<CActiveEffect> effect, uint8_t flag)
    : CGameMessage(target, target), m_pEffect(std::move(effect)), m_flag(flag) {}
CNetMessageAddEffect::~CNetMessageAddEffect() = default;

// The fields carry no tags, so their order and widths must match Unmarshal exactly. Without an
// effect, or when the target cannot be written as a reference, the payload stays empty.
void CNetMessageAddEffect::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  if (!m_pEffect) return;
  const CActiveEffect& e = *m_pEffect;
  Writer w;
  w.Reserve(kFixedSize + 8);
  if (!w.Reference(m_targetId)) return;
  const ItemEffectRecord r = e.ToItemEffectRecord();
  w.U16(r.opcode);
  w.U8(r.target);
  w.U8(r.power);
  w.U32(r.param1);
  w.U32(r.param2);
  // The timing travels as one packed word, which SetTimingWord unpacks on the other side.
  w.U16(r.TimingWord());
  w.U32(r.duration);
  w.U8(r.probability1);
  w.U8(r.probability2);
  // This name uses the text form while the source resource below uses the raw form; the reader has
  // to pick the same form for each.
  w.ResNameText(e.m_resource);
  // Classes without dice carry the target level range in the dice words,
  // highest first.
  if (e.UsesDice() != 0) {
    w.U32(e.m_diceCount);
    w.U32(e.m_diceSides);
  } else {
    // For levels 3 to 10 this sends 10, then 3. Unmarshal reads the two words into diceCount and
    // diceSides without asking which meaning they have, so both branches must write exactly two
    // words.
    w.U32(e.m_maxLevel);
    w.U32(e.m_minLevel);
  }
  w.U32(e.m_savingThrowType);
  w.I32(e.m_savingThrowBonus);
  w.U32(e.m_special);
  w.U32(e.m_school);
  w.U32(e.m_flags);
  w.U32(e.m_extraWord1);
  w.U16(uint16_t(e.m_projectileType));
  // Caster level and secondary type get one byte each, so only values 0 to 255 arrive unchanged.
  w.U8(uint8_t(e.m_casterLevel));
  w.U8(uint8_t(e.m_secondaryType));
  w.RawResName(e.m_sourceRes);
  w.U32(e.m_sourceType);
  w.U8(m_flag);
  w.I32(e.m_targetPoint.x);
  w.I32(e.m_targetPoint.y);
  // An effect may lack a source, so none is a valid value here, unlike for the target.
  w.ReferenceOrNone(e.m_sourceId);
  w.I32(e.m_sourcePoint.x);
  w.I32(e.m_sourcePoint.y);
  payload = w.Take();
}

// Everything is read into locals, and the members are set only after the effect has been built. A
// false return therefore leaves the message as it was.
bool CNetMessageAddEffect::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t target = -1;
  if (!in.Required(target)) return false;
  ItemEffectRecord r;
  uint16_t timing = 0;
  CResRef resource;
  // The comma operator runs the reads from left to right, which keeps them in the order Marshal
  // wrote them.
  in.U16(r.opcode), in.U8(r.target), in.U8(r.power), in.U32(r.param1), in.U32(r.param2), in.U16(timing);
  in.U32(r.duration), in.U8(r.probability1), in.U8(r.probability2), in.ResNameText(resource);
  in.U32(r.diceCount), in.U32(r.diceSides), in.U32(r.savingThrowType), in.I32(r.savingThrowBonus);
  in.U32(r.special);
  uint32_t school = 0, flags = 0, word = 0, sourceKind = 0;
  uint16_t projectile = 0;
  uint8_t casterLevel = 0, secondary = 0, keep = 0;
  CResRef parent;
  CPoint targetPoint, sourcePoint;
  int32_t source = -1;
  in.U32(school), in.U32(flags), in.U32(word), in.U16(projectile), in.U8(casterLevel), in.U8(secondary);
  in.RawResName(parent), in.U32(sourceKind), in.U8(keep), in.I32(targetPoint.x), in.I32(targetPoint.y);
  // Ok() answers for all the unchecked reads above. The source reference lies between the two
  // points, so it has to be read before the source point.
  if (!in.Ok() || !in.NoneOrKnown(source) || !in.I32(sourcePoint.x) || !in.I32(sourcePoint.y)) return false;
  // The timing and resource must be in the record before the factory builds the effect from it.
  r.SetTimingWord(timing);
  resource.CopyTo(r.resource);
  std::unique_ptr<CActiveEffect> effect(
      CActiveEffect::CreateFromRecord(r, EffectSourcePoint(sourcePoint), source, EffectTargetPoint(targetPoint), -1));
  if (!effect) {
    // An opcode the factory does not serve is never applied here.
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "add-effect message: opcode %u has no effect class, dropped",
                 unsigned(r.opcode));
    return false;
  }
  // These values are set on the finished effect, so the sender's replace whatever the factory put
  // there.
  effect->m_school = school;
  effect->m_flags = flags;
  effect->m_extraWord1 = word;
  effect->m_projectileType = projectile;
  effect->m_casterLevel = casterLevel;
  effect->m_secondaryType = secondary;
  effect->m_sourceRes = parent;
  effect->m_sourceType = sourceKind;
  m_targetId = target;
  m_pEffect = std::move(effect);
  m_flag = keep;
  return true;
}

void CNetMessageAddEffect::Run() {
  // Also covers a second run: the first one that reaches the target releases the effect and leaves
  // this pointer null.
  if (!m_pEffect) return;
  CScriptedObject* object = ResolveScripted(m_targetId);
  if (object == nullptr) return;  // the effect goes with the message
  // Must come before the release below, because it still reads the effect through this message.
  vortan::ReportEffectHandOut(m_targetId, *m_pEffect);
  // List 1 (the effect's timing picks the list), the message's force byte,
  // applied at once; the creature's next state refresh reads it.
  object->TakeEffect(m_pEffect.release(), 1, m_flag != 0, true);
}

// ---- View point

void CNetMessageAreaViewPoint::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.U32(m_x), w.U32(m_y), w.U32(m_duration);
  payload = w.Take();
}

bool CNetMessageAreaViewPoint::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint32_t x = 0, y = 0, d = 0;
  // The first failed read ends the chain, and the members are assigned only when all four values
  // are present.
  if (!in.Required(t) || !in.U32(x) || !in.U32(y) || !in.U32(d)) return false;
  m_targetId = t, m_x = x, m_y = y, m_duration = d;
  return true;
}

void CNetMessageAreaViewPoint::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  if (c == nullptr || c->m_pArea == nullptr) return;
  // The poster opened the view itself; only another machine's copy opens it.
  if (c->IsControlledHere()) return;
  // Coordinates travel as unsigned words and become signed again here: -5 is sent as 0xFFFFFFFB
  // and comes back as -5.
  c->m_pArea->AddVisionReveal(c, int32_t(m_x), int32_t(m_y), m_duration);
}

// ---- Projectile

void CNetMessageCreateProjectile::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  // A source that cannot be referenced leaves the payload empty; a projectile target may be none,
  // since the point is sent as well.
  if (!w.Reference(m_targetId)) return;
  w.U16(m_nType);
  w.ReferenceOrNone(m_projectileTarget);
  w.U32(m_x), w.U32(m_y), w.U32(m_height);
  payload = w.Take();
}

bool CNetMessageCreateProjectile::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t source = -1, target = -1;
  uint16_t type = 0;
  uint32_t x = 0, y = 0, h = 0;
  if (!in.Optional(source) || !in.U16(type) || !in.NoneOrKnown(target) || !in.U32(x) || !in.U32(y) || !in.U32(h))
    return false;
  m_targetId = source, m_nType = type, m_projectileTarget = target, m_x = x, m_y = y, m_height = h;
  return true;
}

void CNetMessageCreateProjectile::Run() {
  // Outside a running session the message does nothing.
  if (!vortan::SessionActive(vortan::CurrentGameServices())) return;
  CAreaObject* source = vortan::ResolveObject(m_targetId);
  // A source controlled on this machine is skipped, so the message launches the projectile only
  // where the source is controlled elsewhere.
  if (source == nullptr || source->IsControlledHere() || source->m_pArea == nullptr) return;
  // The stored number is the factory's type: the same projectile as the
  // sender's, launched from the same source; the launch owns it.
  ProjectileFactory(m_nType, source)
      ->Fire(source->m_pArea, source->m_id, m_projectileTarget, CPoint(int32_t(m_x), int32_t(m_y)),
             int32_t(m_height), 0);
}

// ---- Screen shake

void vortan::InstallViewShakeRun() {
  // The game, area and view are looked up on every run, so the shake goes to the area visible at
  // that moment.
  CNetMessageScrollView::Installed() = [](const CNetMessageScrollView& m) {
    CMerGame* game = vortan::GetGame();
    CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
    CMeridian* view = area != nullptr ? vortan::AreaMeridian(area) : nullptr;
    if (view == nullptr) return;
    // An unforced shake does not disturb one already running; a forced one starts regardless.
    if (m.m_forced == 0 && view->m_bShakeActive != 0) return;
    // The amplitudes are read as signed bytes, so 0xFE means -2.
    view->StartScreenShake(1, m.m_duration, CPoint(int8_t(m.m_amplitudeX), int8_t(m.m_amplitudeY)));
  };
}

// ---- Cast spell

void CNetMessageCastSpell::Marshal(std::vector<uint8_t>& payload) const {
  payload.clear();
  Writer w;
  if (!w.Reference(m_targetId)) return;
  w.StringText(m_spell);
  w.ReferenceOrNone(m_spellTarget);
  payload = w.Take();
}

bool CNetMessageCastSpell::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t caster = -1, target = -1;
  CString spell;
  // A caster or target of none can pass this reader; Run is where such a message is dropped.
  if (!in.Optional(caster) || !in.StringText(spell) || !in.NoneOrKnown(target)) return false;
  m_targetId = caster, m_spell = spell, m_spellTarget = target;
  return true;
}

void CNetMessageCastSpell::Run() {
  // Both IDs must be set and both must resolve to scripted objects, otherwise nothing is cast.
  if (m_targetId == -1 || m_spellTarget == -1) return;
  CScriptedObject* caster = ResolveScripted(m_targetId);
  CScriptedObject* target = ResolveScripted(m_spellTarget);
  if (caster == nullptr || target == nullptr) return;
  // No range check, no out-of-range text, no modifiers, feedback shown and
  // no casting visuals: the cast was decided where it was posted.
  caster->CastSpellOnObject(CResRef(m_spell.GetString()), target, false, -1, nullptr, true, true);
}

// ---- Attach and detach visuals

void CNetMessageAttachVisualEffect::Marshal(std::vector<uint8_t>& payload) const {
  // The shared helper fixes the layout, so writer and reader must stay paired: a reference, then a
  // resource name.
  payload = vortan::payload::WriteRefResName(m_targetId, m_resource);
}

bool CNetMessageAttachVisualEffect::Unmarshal(std::span<const uint8_t> packet) {
  return vortan::payload::ReadRefResName(packet, TargetRule::kOptional, m_targetId, m_resource);
}

void CNetMessageAttachVisualEffect::Run() {
  // A creature that no longer resolves is ignored; the same holds for detaching.
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) c->AttachVisualEffect(m_resource);
}

void CNetMessageDetachVisualCell::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.ReferenceOrNone(m_targetId);
  const uint8_t* raw = m_resource.GetResRef();
  // A name of full length has no terminator, so the count stops at kSize as well as at a zero
  // byte.
  uint8_t n = 0;
  while (n < CResRef::kSize && raw[n] != 0) ++n;
  // The length goes out before the kind and the characters after it: "SPARK" is 5, the kind, then
  // five bytes.
  w.U8(n);
  w.U8(m_nKind);
  w.Bytes(raw, n);
  payload = w.Take();
}

bool CNetMessageDetachVisualCell::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint8_t n = 0, kind = 0;
  uint8_t field[CResRef::kSize] = {};
  if (!in.Optional(t) || !in.U8(n) || !in.U8(kind)) return false;
  // The length comes from the packet while the field holds only kSize bytes, so this test must
  // precede the copy.
  if (n > CResRef::kSize) return false;
  if (!in.Bytes(field, n)) return false;
  // The field began as zeros, so a name shorter than kSize is padded when it is assigned.
  m_targetId = t, m_nKind = kind, m_resource = field;
  return true;
}

void CNetMessageDetachVisualCell::Run() {
  if (CGameSprite* c = vortan::ResolveCreature(m_targetId)) c->RemoveVisualEffectCell(m_resource, m_nKind);
}

// ---- Expire effects

void CNetMessageExpireEffects::Marshal(std::vector<uint8_t>& payload) const {
  payload = vortan::payload::WriteRefDword(m_targetId, m_nOffset);
}

bool CNetMessageExpireEffects::Unmarshal(std::span<const uint8_t> packet) {
  // The target is required here, while the visual-effect messages accept an optional one.
  return vortan::payload::ReadRefDword(packet, TargetRule::kRequired, m_targetId, m_nOffset);
}

void CNetMessageExpireEffects::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  if (c == nullptr) return;
  // Both lists, the equipped one first, as of the offset; then the morale
  // reset that is the message's own.
  c->m_equippedEffects.RemoveExpired(*c, m_nOffset);
  c->m_timedEffects.RemoveExpired(*c, m_nOffset);
  // Morale returns to 10 on every run, whether or not an effect had expired.
  c->m_baseStats.SetU8(CCreatureFileHeader::kMorale, 10);
}

// ---- Sprite state

void CNetMessageSetSpriteState::Marshal(std::vector<uint8_t>& payload) const {
  Writer w;
  w.ReferenceOrNone(m_targetId);
  w.U32(m_nOn), w.U32(m_nLevel);
  payload = w.Take();
}

bool CNetMessageSetSpriteState::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  int32_t t = -1;
  uint32_t on = 0, level = 0;
  if (!in.Optional(t) || !in.U32(on) || !in.U32(level)) return false;
  m_targetId = t, m_nOn = on, m_nLevel = level;
  return true;
}

// Switching on sets the state bit and drops morale to 0; switching off clears the bit, restores
// morale and removes effects. The bit is changed in the base and the live stats together so that
// the two agree.
void CNetMessageSetSpriteState::Run() {
  CGameSprite* c = vortan::ResolveCreature(m_targetId);
  if (c == nullptr) return;
  c->m_nStateSwitch = m_nOn;
  // The level is held to 1..5: 0 becomes 1 and 9 becomes 5. This happens when switching off too.
  c->m_nStateSwitchLevel = std::clamp<uint32_t>(m_nLevel, 1, 5);
  c->m_bStateSwitch = uint8_t(m_nOn);
  constexpr uint32_t kBit = 0x4;
  const uint32_t base = c->m_baseStats.U32(CCreatureFileHeader::kState);
  if (m_nOn != 0) {
    c->m_baseStats.SetU8(CCreatureFileHeader::kMorale, 0);
    c->m_baseStats.SetU32(CCreatureFileHeader::kState, base | kBit);
    c->GetLiveStats().m_nState |= kBit;
    // Leaves before the removals below, which belong to switching off only.
    return;
  }
  // Morale goes to a fixed 10, not to the value it had before the state was switched on.
  c->m_baseStats.SetU8(CCreatureFileHeader::kMorale, 10);
  c->m_baseStats.SetU32(CCreatureFileHeader::kState, base & ~kBit);
  c->GetLiveStats().m_nState &= ~kBit;
  // Opcodes 24 and 142 are each removed from the equipped list, then the timed one; the removal
  // for 142 is also given the value 36.
  for (CEffectList* list : {&c->EquippedEffects(), &c->TimedEffectList()}) list->RemoveByOpcode(*c, 24);
  for (CEffectList* list : {&c->EquippedEffects(), &c->TimedEffectList()}) list->RemoveByOpcode(*c, 142, nullptr, 36);
}

// ---- Remove area visuals

void CNetMessageRemoveAreaVisuals::Marshal(std::vector<uint8_t>& payload) const {
  // Names an area and a table instead of a target, so there is no reference that could fail and
  // leave the payload empty.
  Writer w;
  w.RawResName(m_area);
  w.RawResName(m_table);
  payload = w.Take();
}

bool CNetMessageRemoveAreaVisuals::Unmarshal(std::span<const uint8_t> packet) {
  Reader in(packet);
  CResRef area, table;
  if (!in.RawResName(area) || !in.RawResName(table)) return false;
  m_area = area, m_table = table;
  return true;
}

void CNetMessageRemoveAreaVisuals::Run() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // Only an area that is currently loaded is changed; for others the message has no effect.
  if (CGameArea* area = game->GetLoadedArea(m_area)) area->RemoveListedVisuals(m_table);
}
