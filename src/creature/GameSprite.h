// CGameSprite and CCreatureStats: the creature data and services that the rule tables use.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ScriptObjectSpec.h"
#include "area/AreaObject.h"
#include "creature/CharacterStats.h"
#include "creature/CreatureFile.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

// A creature's statistics record as far as the rules read it: the state
// word, the three class levels, the creature's own class names and the
// 256-bit flag set. The creature core fills in the rest with its own work.
class CCreatureStats {
 public:
  // Bit n of the flag set; false outside 0..255 (negative n included).
  bool HasFlag256(int32_t n) const;
  void SetFlag256(int32_t n, bool on);

  uint32_t m_generalState = 0;
  uint16_t m_nLevel1 = 0;
  uint16_t m_nLevel2 = 0;
  uint16_t m_nLevel3 = 0;
  // The creature's own class names (-1 = none), each limited to one class
  // byte (0 = any).
  int32_t m_nClassNameLower = -1;
  uint8_t m_nClassNameLowerClass = 0;
  int32_t m_nClassNameMixed = -1;
  uint8_t m_nClassNameMixedClass = 0;

  // --- Levels, experience, statistics and skills the character rules read
  // (StatsSeamMore.cpp). A class level is the level of a base class within
  // the class byte: the combination's components take the three level
  // fields in the order of their name; any other class byte has its one
  // level in the first field, whatever base class is asked for.
  static constexpr int kStatCount = 203;
  uint16_t GetClassLevel(uint8_t cls, uint8_t baseClass) const;
  void SetClassLevel(uint8_t cls, uint8_t baseClass, uint16_t level);
  // The experience that counts for a base class: all of it for the class a
  // dual-classed creature changed to (first and second of the pair differ),
  // else split evenly among a combination's components; 0 for a class
  // outside the class byte.
  uint32_t GetClassExperience(uint8_t cls, uint8_t baseClass, uint8_t first, uint8_t second,
                              const CScriptObjectSpec& identity) const;
  // Caster and skill levels: the level of the class byte's component that
  // casts arcane spells (mage, sorcerer), divine spells (cleric, druid,
  // shaman), fights as a warrior (fighter, paladin, ranger, monk) or steals
  // (thief, bard, monk); 0 without one.
  uint16_t GetMageLevel(uint8_t cls) const;
  uint16_t GetPriestLevel(uint8_t cls) const;
  uint16_t GetWarriorLevel(uint8_t cls) const;
  uint16_t GetThiefLevel(uint8_t cls) const;
  // Statistic n of the record by its low 16 bits; 0 for 0 and above 202.
  int32_t GetStat(uint32_t n) const;
  void SetStat(uint32_t n, int32_t value);

  uint32_t m_nXP = 0;
  int16_t m_nHitPoints = 0;
  // The record's own thief skills, in the order pick pockets, open locks,
  // find traps, move silently, hide in shadows, detect illusion, set traps.
  int32_t m_thiefSkills[7] = {};

 private:
  uint32_t m_flags256[8] = {};
  int32_t m_stats[kStatCount] = {};
};

// A creature as far as the rule tables see it: identity, kit, dual-class
// marks, the two statistics records with the live flag choosing between
// them, the seven colour bytes and the party-AI row name.
namespace vortan {
// The display name of a spell resource (its name strref through the talk
// table). The creature core cannot reach the spell records below it, so
// they install the lookup; null means none.
using SpellDisplayNameFn = CString (*)(const CString& spell);
void SetSpellDisplayNameLookup(SpellDisplayNameFn fn);
}  // namespace vortan

class CGameSprite : public CAreaObject {
 public:
  // Creature flag bits 3..8: the former class of a dual-classed creature.
  static constexpr uint32_t kFormerFighter = 0x8;
  static constexpr uint32_t kFormerMage = 0x10;
  static constexpr uint32_t kFormerCleric = 0x20;
  static constexpr uint32_t kFormerThief = 0x40;
  static constexpr uint32_t kFormerDruid = 0x80;
  static constexpr uint32_t kFormerRanger = 0x100;

  CGameSprite() : CAreaObject(kTypeCreature) {}
  ~CGameSprite() override = default;
  // The registry writes the instance ID into the creature's own identity.
  const CScriptObjectSpec& GetObjectSpec() const override { return m_liveTypeAI; }
  void SetObjectSpec(const CScriptObjectSpec& spec, int32_t) override { m_liveTypeAI = spec; }

  virtual const CScriptObjectSpec& GetAIType() const { return m_liveTypeAI; }
  // The kit word; for a data-defined kit (bit 0x4000 with a row index) the
  // kit list's column 6 of that row, read as hexadecimal.
  uint32_t GetKit() const;
  // The former class byte marked by flag bits 3..8 (0 for none).
  uint8_t GetFormerClass() const;
  bool IsDualClassed() const { return GetFormerClass() != 0; }
  const CCreatureStats& GetLiveStats() const { return m_bLiveStats ? m_derivedStats : m_baseStats; }

  // What the area's queries and update ask of a creature. Until animations,
  // protection lists, chosen abilities and reactions arrive, a creature is
  // present, protected from no one, aims at nothing, reacts to nothing and
  // can be controlled.
  // Present: the animation and drawing handles are set and the animation
  // answers as present.
  virtual bool IsPresent() const { return true; }
  // The live statistics' specifier list (protection against kinds of
  // creatures) holds the searcher's own specifier.
  virtual bool IsProtectedFrom(const CScriptObjectSpec& searcher) const {
    (void)searcher;
    return false;
  }
  // The live statistics hold the protection that removing a statistic
  // protection takes away (hidden like invisibility).
  virtual bool HasStatProtection() const { return false; }
  // The chosen ability's two target points; false when it has none.
  virtual bool GetChosenTargetPoint(int32_t index, CPoint& out) const {
    (void)index, (void)out;
    return false;
  }
  virtual void WeatherReaction() {}
  virtual bool CanBeControlled(int32_t flag) const {
    (void)flag;
    return true;
  }

  // The current action as the area's move of followers reads it: its id,
  // its two strings, point and numbers. False without one (the base).
  struct CurrentAction {
    int16_t id = -1;
    CString area;  // first string
    CString name;  // second string
    CPoint point{0, 0};
    int32_t numbers[3] = {};
  };
  virtual bool GetCurrentAction(CurrentAction& out) const {
    (void)out;
    return false;
  }
  // The object the current action names (its second object specifier when
  // asked, else its target specifier); -1 for none.
  virtual int32_t GetActionTarget(bool secondSpecifier) const {
    (void)secondSpecifier;
    return -1;
  }
  // Moves between areas; until creature actions arrive they do nothing
  // (travel answers "failed").
  virtual int16_t TravelToArea(const CString& area, int32_t x, int32_t y, int32_t facing, const CString& entrance,
                               int32_t flag) {
    (void)area, (void)x, (void)y, (void)facing, (void)entrance, (void)flag;
    return -2;
  }
  virtual void MoveToArea(const CString& area, const CPoint& point, int32_t facing) {
    (void)area, (void)point, (void)facing;
  }
  virtual void FollowIntoArea(int32_t target) { (void)target; }
  // Keeps its place over a jump in time until the creature's own
  // time-keeping (effects, timers) arrives.
  bool AdvanceTime(uint32_t ticks) override { return (void)ticks, true; }
  uint8_t m_bPendingTravel = 0;  // the pending-travel mark

  CScriptObjectSpec m_liveTypeAI;
  uint32_t m_kit = 0;
  uint32_t m_dwFlags = 0;
  int32_t m_bLiveStats = 0;
  CCreatureStats m_baseStats;
  CCreatureStats m_derivedStats;
  uint8_t m_colors[7] = {};
  CString m_sPartyAI;

  // The creature's portrait at `position` of `size`, cut by `clip`, with the
  // hover and selection outlines as asked. Until portraits are drawn the
  // calls are kept (the last one's arguments).
  virtual void RenderPortrait(const CPoint& position, const CPoint& size, bool hoverOutline, bool selectionOutline,
                              const CRect& clip, bool worldScreen) {
    ++m_nPortraitDraws;
    m_lastPortraitRect = CRect(position.x, position.y, position.x + size.x, position.y + size.y);
    m_lastPortraitClip = clip;
    m_lastPortraitFlags = (hoverOutline ? 1u : 0u) | (selectionOutline ? 2u : 0u) | (worldScreen ? 4u : 0u);
  }
  uint32_t m_nPortraitDraws = 0;
  CRect m_lastPortraitRect, m_lastPortraitClip;
  uint32_t m_lastPortraitFlags = 0;

  // --- The creature file image (CreatureFile.h, GameSpriteFile.cpp).
  // Inventory slots: 0 amulet, 1 armour, 2 belt, 3 boots, 4 cloak,
  // 5 gauntlets, 6 helmet, 7 left ring, 8 right ring, 9 shield, 10 fist,
  // 11..14 quivers, 15..17 quick items, 18..33 backpack, 34, 35..38 weapons.
  static constexpr int kSlotCount = 39;
  static constexpr int kSlotFist = 10;
  // Slot table word n stores inventory slot kWordSlot[n] (words 0..37).
  static const uint8_t kWordSlot[38];

  // Replaces what the creature holds from an image; an image shorter than
  // its header gives an empty creature holding only the fist (logged).
  void Unmarshal(const uint8_t* image, uint32_t size, int16_t facing, const char* resource = nullptr);
  // A new image of the creature (the caller owns it, delete[]), its size and
  // facing. Not `full`: slot 34 is written as empty, its record kept.
  void Marshal(uint8_t*& image, uint32_t& size, int16_t& facing, bool full);
  // Fills the equipment from the slot table and item records; indices past
  // the items leave the slot empty and rewrite that word as 0xFFFF.
  void UnmarshalItems(CCreatureFileItemSlots& slots, const std::vector<CCreatureFileItem>& items, bool heldItem);
  // What construction from an image does with the image itself: reads it
  // (facing modulo 16), clears creature flag bit 31, and marks a creature
  // with no hit points dead unless it is stone or frozen.
  void InitFromImage(const uint8_t* image, uint32_t size, int16_t facing, const char* resource = nullptr);
  // A new creature from this one's full image (caller owns it): custom-name
  // flag 0x800 cleared, dialog emptied, `m_bCopy` set.
  std::unique_ptr<CGameSprite> CreateCopy();
  uint8_t m_bCopy = 0;
  // The drawing offset for the current facing: the position moved by the
  // animation's move scale w (0 without an animation) toward the facing,
  // x by w and y by w * 3 / 4.
  static CPoint AnimationOffset(const CPoint& position, int32_t moveScale, int16_t facing);
  void UpdateAnimationOffset(int32_t moveScale) { m_animationOffset = AnimationOffset(m_pos, moveScale, m_nDirection); }
  CPoint m_animationOffset{0, 0};
  CCharacterStats m_characterStats;
  // 1 when the spell joins the list, 0 for an empty or already listed name.
  // With a display-name lookup installed (the spell records register it)
  // the list is kept ordered by display name, case-insensitively; without
  // one a new spell is appended.
  int32_t AddKnownSpellToList(const CCreatureFileKnownSpell& spell, std::vector<CCreatureFileKnownSpell>& list);
  // The strengthening mode on the header fields (its flags as arguments,
  // until the game object carries them).
  void Strengthen(bool experience, bool gold);
  void Weaken(bool experience, bool gold);
  void ApplyStrengtheningMode(bool modeOn, bool experience, bool gold);

  CCreatureFileHeader m_fileHeader;  // bytes 0x008..0x26F as read
  CScriptObjectSpec m_fileSpec;
  uint8_t m_fileIdentity[16] = {};
  uint8_t m_scriptName[32] = {};
  CString m_dialogResRef;
  int16_t m_nDirection = 0;
  std::vector<CCreatureFileKnownSpell> m_knownSpellsPriest[7];
  std::vector<CCreatureFileKnownSpell> m_knownSpellsWizard[9];
  std::vector<CCreatureFileKnownSpell> m_knownSpellsInnate;
  // A level's memorisation record (with its memorised spells), or none.
  std::unique_ptr<CCreatureFileMemorizedSpellLevel> m_memorizationPriest[7];
  std::unique_ptr<CCreatureFileMemorizedSpellLevel> m_memorizationWizard[9];
  std::unique_ptr<CCreatureFileMemorizedSpellLevel> m_memorizationInnate;
  // The 39 inventory slots as item records (none = empty).
  std::unique_ptr<CCreatureFileItem> m_equipment[kSlotCount];
  std::unique_ptr<CCreatureFileItem> m_pHeldItem;
  int16_t m_selectedWeapon = kSlotFist;
  uint16_t m_selectedWeaponAbility = 0;
  bool m_effectFormat48 = false;
  uint32_t m_effectCount = 0;
  std::vector<uint8_t> m_timedEffects;  // effect images as read, until the effects core
  int16_t m_nConHitPointBonus = 0;
  int32_t m_bAvailable = 1;
};
