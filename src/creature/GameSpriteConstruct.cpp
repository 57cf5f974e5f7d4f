// Building a creature from an image (registered, named, its hit points settled) and the area actor record's side of it.
#include <cstring>

#include "ai/CScript.h"
#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureRecords.h"
#include "creature/GameSprite.h"
#include "rules/records/ItemSeams.h"
#include "area/effects/Sparkles.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "rules/tables/ItemWorldSeam.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CGameRules.h"

using F = CCreatureFileHeader;

namespace {

// A roll of 0..n-1 from the shared 15-bit generator.
uint8_t Roll(int32_t n) { return uint8_t((int32_t(vortan::Rand15() & 0x7FFF) * n) >> 15); }

// An hour is 4500 ticks and a day 108000. Adding 2250, half an hour, rounds to the nearest hour:
// tick 2250 already gives hour 1, and tick 105750 wraps to hour 0.
uint32_t GameHour() {
  return ((vortan::GetWorldTimer().m_gameTime + 2250u) % 108000u) / 4500u;
}

// State bits under which FinishFromImage keeps hit points at 0 instead of adding a bonus or
// marking the creature dead.
constexpr uint32_t kDead = 0x800, kStone = 0x80, kFrozen = 0x40;

}  // namespace

CGameSprite::CGameSprite(const uint8_t* image, uint32_t size, int16_t spawned, uint32_t removalTime,
                         int16_t restrictDistance, int16_t restrictDistanceToObject, uint32_t schedule, int32_t destX,
                         int32_t destY, int16_t facing, bool loadScripts, const char* resource)
    : CScriptedObject(kTypeCreature) {
  // The remainder of a negative number is negative in C++, so 16 is added and the remainder taken
  // again: -3 becomes 13. The result is always 0 to 15.
  int16_t f = int16_t(((facing % 16) + 16) % 16);
  m_nDesiredFacing = m_nDirection = f;
  m_liveTypeAI = m_liveSpec = m_fileSpec = CScriptObjectSpec::ANYONE;
  // The first five rolls run from 1 to 20, the next two from 0 to 99 and the last two from 0 to
  // 19.
  for (int i = 0; i < 5; ++i) m_nRandomRolls[i] = uint8_t(Roll(20) + 1);
  for (int i = 5; i < 7; ++i) m_nRandomRolls[i] = Roll(100);
  for (int i = 7; i < 9; ++i) m_nRandomRolls[i] = Roll(20);
  int32_t id = -1;
  // Add fills in id through its reference, so m_id can only be set afterwards.
  CObjectRegistry::Add(id, this);
  m_id = id;
  m_bSpawned = spawned;
  m_nRemovalTime = removalTime;
  m_nMoveRestrictDistance = restrictDistance;
  m_nMoveRestrictDistanceToObject = restrictDistanceToObject;
  m_dwSchedule = schedule;
  m_ptDestination = CPoint(destX, destY);
  // Each hour has its own bit in the schedule: at hour 13 bit 13 decides. A schedule of 0x7FFFFFFF
  // sets the bits of all 24 hours.
  m_bVisible = uint8_t((schedule >> GameHour()) & 1);
  m_bAvailable = 1;
  m_bActive = 1;
  m_bStatsLive = 1;
  m_pLocalVariables = std::make_unique<CGameVariableTable>(16);
  Unmarshal(image, size, f, resource);
  if (loadScripts) LoadScripts();
  FinishFromImage();
  ReplaceLeaderPortrait();
}

CGameSprite::~CGameSprite() {
  ClearPath();
  ClearPathLists();
  CancelPathSearch();
  ClearAll(false);
  m_deflections.RemoveAll();
  // The animation is a raw pointer owned by the creature, so it is freed by hand here and in
  // ReplaceAnimation.
  delete m_pAnimation;
  m_pAnimation = nullptr;
  // The seams keep their view of a creature by its address; a later
  // creature at the same address starts afresh.
  vortan::GetCharacterRuleServices().Forget(*this);
  vortan::GetItemCreatureServices().Forget(*this);
}

// Loads an image into an existing creature. Unlike the constructor it neither registers an id,
// rolls the random numbers again nor loads scripts.
void CGameSprite::InitFromImage(const uint8_t* image, uint32_t size, int16_t facing, const char* resource) {
  Unmarshal(image, size, facing, resource);
  FinishFromImage();
}

// The settling steps shared by the constructor and InitFromImage; they read the stats, so
// Unmarshal must have run first.
void CGameSprite::FinishFromImage() {
  // Clearing the mark makes GetNameText look the name up again, since a newly loaded image may
  // carry another string reference.
  m_bNameLooked = false;
  GetNameText();
  m_bNonCharacterAnimation = (m_baseStats.U16(F::kAnimationID) & 0xF000) != 0;
  SetSequence(6);
  ApplyStateAppearance();
  m_bLocallyControlled = uint8_t(IsControlledHere() ? 1 : 0);
  // The flags exist twice, in m_dwFlags and in the header, and each change is written to both so
  // that they agree.
  m_dwFlags &= ~0x80000000u;
  m_baseStats.SetU32(F::kFlags, m_dwFlags);

  // The constitution bonus enters the hit points once; the image is written
  // without it.
  const CGameRules* rules = vortan::GetActiveRules();
  const CCreatureStats& live = GetLiveStats();
  int32_t bonus = rules ? rules->GetConHitPointBonus(m_liveTypeAI, live, uint8_t(live.m_nCON)) : 0;
  // m_nConHitPointBonus remembers how much is already included, so only the difference is added
  // and a repeated call changes nothing. With 0 remembered and a bonus of 6, a maximum of 20
  // becomes 26; a later bonus of 8 would add 2.
  if (bonus != m_nConHitPointBonus) {
    int32_t diff = bonus - m_nConHitPointBonus;
    m_derivedStats.m_nMaxHitPoints = int16_t(m_derivedStats.m_nMaxHitPoints + diff);
    m_baseStats.SetU16(F::kMaxHitPoints, uint16_t(m_baseStats.U16(F::kMaxHitPoints) + diff));
    // Adding the bonus here could give a dead, stone or frozen creature positive hit points, so
    // they are set to 0 instead.
    if (live.m_nState & (kDead | kStone | kFrozen)) m_baseStats.SetU16(F::kHitPoints, 0);
    else m_baseStats.SetU16(F::kHitPoints, uint16_t(m_baseStats.U16(F::kHitPoints) + diff));
    m_nConHitPointBonus = int16_t(bonus);
  }
  int32_t level = m_derivedStats.GetAverageLevel(m_liveTypeAI.m_Class);
  // The maximum is at least the average level: 3 at level 5 becomes 5. Only the derived stats are
  // raised; the header keeps its own value.
  if (m_derivedStats.m_nMaxHitPoints < level) m_derivedStats.m_nMaxHitPoints = int16_t(level);
  // The field is unsigned, so it is read as signed: 0xFFFE counts as -2. A creature without hit
  // points gets the dead bit in both the base and derived stats.
  if (int16_t(m_baseStats.U16(F::kHitPoints)) <= 0 && !(GetLiveStats().m_nState & (kDead | kStone | kFrozen))) {
    m_baseStats.SetU32(F::kState, m_baseStats.U32(F::kState) | kDead);
    m_derivedStats.m_nState |= kDead;
  }
}

void CGameSprite::GetKitDescription(CString& out) const {
  out = CString();
  const CGameRules* rules = vortan::GetActiveRules();
  if (rules == nullptr) return;
  uint8_t first = 0, second = 0;
  m_liveTypeAI.GetClassPair(first, second);
  const uint32_t kit = GetKitWord(), flags = m_baseStats.U32(F::kFlags);
  out = GetStrrefText(uint32_t(rules->GetClassTextColumn5(first, kit, flags)));
  // When both halves of the pair are the same class, the text is written once.
  if (first != second) out += "\n\n" + GetStrrefText(uint32_t(rules->GetClassTextColumn5(second, kit, flags)));
}

// The text is cached even when it is empty, so a failed lookup is not repeated until m_bNameLooked
// is cleared.
const CString& CGameSprite::GetNameText() {
  if (!m_bNameLooked) {
    uint32_t strref = m_baseStats.U32(F::kLongName);
    m_sName = GetStrrefText(strref);
    if (m_sName.IsEmpty()) m_sName = GetStrrefText(strref);
    m_bNameLooked = true;
  }
  return m_sName;
}

// The old animation is gone after this call, so no pointer taken from m_pAnimation earlier may be
// used again.
void CGameSprite::ReplaceAnimation() {
  delete m_pAnimation;
  m_pAnimation = CreateCreatureAnimation(m_baseStats.U16(F::kAnimationID), m_colors, uint16_t(m_nDirection));
  SyncItemFields();
}

int32_t CGameSprite::GetMoveScale() const { return m_pAnimation ? m_pAnimation->GetMoveScale() : 0; }

// Copies by writing the creature to an image, building a new one from it, and then passing the
// remaining fields through an actor record. The copy is registered under an id of its own by the
// constructor.
CGameSprite* CGameSprite::CreateCopy(bool markItems, bool keepItems, bool fullImage, bool loadScripts) {
  uint8_t* image = nullptr;
  uint32_t size = 0;
  int16_t facing = 0;
  Marshal(image, size, facing, fullImage);
  auto* copy = new CGameSprite(image, size, 0, 0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, -1, -1, 0, loadScripts);
  delete[] image;
  copy->m_bCopy = 1;
  copy->m_resRef = m_resRef;
  CString res = m_resRef.ToString();
  if (!res.IsEmpty() && res.GetString()[0] != '*') copy->m_cResRefFirstLetter = uint8_t(res.GetString()[0]);
  copy->m_dwFlags &= ~0x800u;
  copy->m_baseStats.SetU32(F::kFlags, copy->m_dwFlags);
  copy->SetScript(7, nullptr);
  copy->m_dialogResRef = CString();
  // The saved character record's side is not built yet: a global creature
  // hands its fields over through the actor record too.
  CAreaActorRecord record;
  uint8_t* actorImage = nullptr;
  // Writing the record also touches this creature: its position may be clamped, or set to 0,0 if
  // it has no area. The record's image is freed unused because the copy already has its stats.
  WriteAreaActorRecord(record, actorImage);
  delete[] actorImage;
  copy->ReadAreaActorRecord(record);
  if (!keepItems) {
    copy->m_baseStats.SetU32(F::kGold, 0);
    for (int s = 0; s < kSlotCount; ++s) {
      auto& item = copy->m_equipment[s];
      if (s == kSlotFist || !item) continue;
      bool unmarked = (item->GetFlags() & 0x8) == 0;
      // Only items without mark 0x8 whose item flags include 0x4 stay. A marked item goes even if
      // it has 0x4, and the fist is never considered.
      if (unmarked && (item->GetItemFlags() & 0x4)) continue;
      copy->SyncItemFields();
      item->Unequip(*copy, s, false, false);
      item.reset();
    }
    copy->SyncItemFields();
    // The selected weapon may have just been removed, so the selection falls back to the fist and
    // its first ability.
    if (!copy->m_equipment[copy->m_selectedWeapon]) {
      copy->m_selectedWeapon = kSlotFist;
      copy->m_selectedWeaponAbility = 0;
    }
  }
  // Marking must come after the removal above, which would otherwise see the new marks and drop
  // the items it should keep.
  if (markItems)
    for (int s = 0; s < kSlotCount; ++s)
      if (s != kSlotFist && copy->m_equipment[s]) copy->m_equipment[s]->SetFlags(copy->m_equipment[s]->GetFlags() | 0x8);
  copy->m_bGlobal = 0;
  return copy;
}

// --- The area actor record.

namespace {

// The field is zero-filled first, so shorter names end in zeros. A name of n or more characters
// fills it with no terminator, which is why RecordName reads with a length limit.
void PutName(uint8_t* out, size_t n, const CString& s) {
  std::memset(out, 0, n);
  std::memcpy(out, s.GetString(), std::min<size_t>(n, size_t(s.GetLength())));
}

CString RecordName(const uint8_t* p, size_t n) {
  CString s(reinterpret_cast<const char*>(p), int(strnlen(reinterpret_cast<const char*>(p), n)));
  return s;
}

}  // namespace

// Marshal allocates the image, and the caller must release it with delete[]. The creature itself
// is changed too: its flag bit 31 is cleared and its position clamped.
void CGameSprite::WriteAreaActorRecord(CAreaActorRecord& r, uint8_t*& image) {
  CGameArea* area = m_pArea;
  bool standIn = false;
  if (!area) {
    m_pos = CPoint(0, 0);
    const CMerGame* game = vortan::GetGame();
    area = game ? game->GetVisibleArea() : nullptr;
    standIn = true;
  }
  m_dwFlags &= ~0x80000000u;
  m_baseStats.SetU32(F::kFlags, m_dwFlags);
  r = CAreaActorRecord();

  CString res = m_resRef.ToString();
  uint8_t first = res.IsEmpty() ? 0 : uint8_t(res.GetString()[0]);
  // A name already marked embedded keeps its true letter beside it.
  if (first == '*') first = m_cResRefFirstLetter;
  PutName(r.m_resRef, 8, res);
  // The asterisk replaces the first letter, which is stored separately: GUARD1 becomes *UARD1 with
  // G beside it. An empty name becomes a lone asterisk with letter 0.
  r.m_resRef[0] = '*';
  r.m_firstLetter = first;

  // Without an area of its own or a visible one there is nothing to clamp to.
  if (area) {
    int32_t w = area->m_nAreaWidth, h = area->m_nAreaHeight;
    CPoint p = m_pos;
    // Positions up to 100 outside the area are allowed: in an area 640 wide, x = 800 is stored as
    // 740. The walk fractions are reset only if the point really moved.
    p.x = p.x < -100 ? -100 : p.x > w + 100 ? w + 100 : p.x;
    p.y = p.y < -100 ? -100 : p.y > h + 100 ? h + 100 : p.y;
    if (p.x != m_pos.x || p.y != m_pos.y) {
      m_walkFraction[0] = 0.0;
      m_walkFraction[1] = 1.0;
    }
    m_pos = p;
  }
  r.m_x = int16_t(m_pos.x);
  r.m_y = int16_t(m_pos.y);
  r.m_destX = int16_t(m_ptDestination.x);
  r.m_destY = int16_t(m_ptDestination.y);
  r.m_spawned = uint16_t(m_bSpawned);
  // Ticks become seconds at 15 to one, losing the remainder: 100 ticks are stored as 6 and come
  // back as 90. 0xFFFFFFFF is kept whole, as dividing it would turn it into an ordinary time.
  r.m_removalSeconds = m_nRemovalTime == 0xFFFFFFFFu ? 0xFFFFFFFFu : m_nRemovalTime / 15;
  r.m_restrictDistance = uint16_t(m_nMoveRestrictDistance);
  r.m_restrictDistanceToObject = uint16_t(m_nMoveRestrictDistanceToObject);
  r.m_schedule = vortan::StoreSchedule(m_dwSchedule);

  uint32_t size = 0;
  int16_t facing = 0;
  Marshal(image, size, facing, true);
  r.m_facing = uint16_t(facing);
  r.m_imageSize = size;
  if (!m_specificScript.ToString().IsEmpty()) PutName(r.m_scripts[5], 8, m_specificScript.ToString());
  r.m_timesTalkedTo = m_nTimesTalkedTo;
  PutName(r.m_scriptName, 32, m_liveTypeAI.m_name);
  PutName(r.m_name, 32, GetNameText());
  (void)standIn;  // the visible area only stood in for the clamp
}

void CGameSprite::ReadAreaActorRecord(const CAreaActorRecord& r) {
  m_nTimesTalkedTo = r.m_timesTalkedTo;
  CString dialog = RecordName(r.m_dialog, 8);
  if (!dialog.IsEmpty()) {
    dialog.MakeUpper();
    m_dialogResRef = dialog;
  }
  static constexpr int16_t kLevels[5] = {0, 6, 4, 5, 7};  // override, general, class, race, default
  // The first five scripts go to the levels in kLevels, so index 1 lands on level 6. Index 5 has
  // no entry there; it goes to level 2 and is remembered as the specific script. An empty name
  // leaves the present script alone.
  for (int i = 0; i < 6; ++i) {
    CString name = RecordName(r.m_scripts[i], 8);
    name.TrimLeft();
    if (name.IsEmpty()) continue;
    CResRef ref(name);
    if (i == 5) m_specificScript = ref;
    SetScript(i == 5 ? 2 : kLevels[i], new CScript(ref, false));
  }
  if (r.m_flags & 0x08) {
    std::memcpy(m_scriptName, r.m_scriptName, 32);
    CString name = RecordName(r.m_scriptName, 32);
    // The three specs carry the same name, so all are changed together.
    m_liveTypeAI.m_name = name;
    m_liveSpec.m_name = name;
    m_fileSpec.m_name = name;
  }
  CString text = RecordName(r.m_name, 32);
  // The record's name counts only if the creature has no string reference. Setting the mark stops
  // GetNameText from replacing it with a lookup.
  if (m_baseStats.U32(F::kLongName) == 0xFFFFFFFFu && !text.IsEmpty()) {
    m_sName = text;
    m_bNameLooked = true;
  }
  m_cResRefFirstLetter = r.m_firstLetter;
}

CGameSprite* CGameSprite::CreateFromActorRecord(const CAreaActorRecord& r, const uint8_t* image, uint32_t size,
                                                const char* resource) {
  uint32_t removal = r.m_removalSeconds == 0xFFFFFFFFu ? 0xFFFFFFFFu : r.m_removalSeconds * 15u;
  auto* c = new CGameSprite(image, size, int16_t(r.m_spawned), removal, int16_t(r.m_restrictDistance),
                            int16_t(r.m_restrictDistanceToObject), vortan::LoadSchedule(r.m_schedule), r.m_destX,
                            r.m_destY, int16_t(r.m_facing), true, resource);
  c->m_dwFlags &= ~0x4000u;
  c->m_baseStats.SetU32(F::kFlags, c->m_dwFlags);
  // Read after construction, which has already loaded the image's scripts, so scripts named in the
  // record take their place.
  c->ReadAreaActorRecord(r);
  return c;
}
