// CGameSprite and CCreatureStats: the creature data and services that the rule tables use.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/ScriptObjectSpec.h"
#include "ai/ScriptedObject.h"
#include "area/AreaObject.h"
#include "creature/ButtonData.h"
#include "creature/CharacterStats.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureStats.h"
#include "creature/GameSpriteEquipment.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "game/GameVariables.h"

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

class CActiveEffect;
class CCreatureAnimation;
class CItemInstance;
struct CAreaActorRecord;
struct CSavedCharacterRecord;

class CGameSprite : public CScriptedObject {
 public:
  // Creature flag bits 3..8: the former class of a dual-classed creature.
  static constexpr uint32_t kFormerFighter = 0x8;
  static constexpr uint32_t kFormerMage = 0x10;
  static constexpr uint32_t kFormerCleric = 0x20;
  static constexpr uint32_t kFormerThief = 0x40;
  static constexpr uint32_t kFormerDruid = 0x80;
  static constexpr uint32_t kFormerRanger = 0x100;

  // Member-only construction: every group empty, no ID, no image (a
  // temporary creature that InitFromImage then fills).
  CGameSprite() : CScriptedObject(kTypeCreature) {}
  // Construction from a creature file image with the area record's
  // arguments: registered, read, scripts loaded when asked, named, the
  // constitution bonus and the level floor on the hit points, dead without
  // hit points. The image stays the caller's.
  CGameSprite(const uint8_t* image, uint32_t size, int16_t spawned, uint32_t removalTime, int16_t restrictDistance,
              int16_t restrictDistanceToObject, uint32_t schedule, int32_t destX, int32_t destY, int16_t facing,
              bool loadScripts, const char* resource = nullptr);
  ~CGameSprite() override;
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
  // The last complete statistics: the derived record, or its copy while a
  // refresh rebuilds it.
  const CCreatureStats& GetLiveStats() const { return m_bStatsLive ? m_derivedStats : m_tempStats; }
  CCreatureStats& GetLiveStats() { return m_bStatsLive ? m_derivedStats : m_tempStats; }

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

  // --- Scripts, specifiers and ranges (GameSpriteScripts.cpp).
  // Levels 0, 1, 2, 4, 5, 6, 7 take the script (owned from then on, null
  // allowed) and levels 0, 2, 4..7 its name; level 3 and others change
  // nothing and do not take the script.
  virtual void SetScript(int16_t level, CScript* script);
  // The scripts the header names (override 0, class 4, race 5, general 6,
  // default 7; levels 1 and 2 emptied); a script without blocks is none,
  // except the class script read without the alternate type.
  void LoadScripts(bool preferAlternate);
  // The same with the game's prefer-alternate byte (none without a game).
  void LoadScripts();
  int32_t GetLinkedObjectId() const override { return m_nLinkedObjectId; }
  virtual int16_t GetSightRadius() const { return int16_t(m_nRangeUnits * 32); }
  // Range units times the "Game Options" "Visual Range" (32) or "Audible
  // Range" (48), read at every call.
  int16_t GetVisualRange() const override;
  virtual int16_t GetAudibleRange() const;
  const uint8_t* GetVisibleTerrainTable() const override { return m_visibleTerrainTable; }
  virtual const uint8_t* GetTerrainTable() const { return m_terrainTable; }
  // Statistic 81 of the derived record, or the game's cutscene mode 0x1016E.
  virtual bool CanSeeInvisible() const;
  virtual void SetObjectSpecs(const CScriptObjectSpec& spec, bool alsoLive, bool alsoFile);
  // The current and file identities take the live General.
  virtual void CopyLiveGeneral();
  // The current identity from the file; the live one too, but for its General.
  virtual void RestoreObjectSpec();
  void SetDialogResRef(const CString& name) { m_dialogResRef = name; }
  // A name not starting with '*' gives its first letter.
  void SetResRef(const CResRef& name);
  // The script name field of a level in the header (0 for levels without one).
  static size_t ScriptField(int16_t level);

  CScriptObjectSpec m_liveSpec;
  uint8_t m_nRangeUnits = 14;
  uint8_t m_terrainTable[16] = {0xFF, 5, 5, 5, 5, 5, 5, 5, 0xFF, 5, 0xFF, 5, 0xFF, 0xFF, 0xFF, 5};
  uint8_t m_visibleTerrainTable[16] = {0xFF, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0xFF, 5, 5, 0xFF, 5, 5};
  uint8_t m_pathTerrainTable[16] = {0xFF, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0xFF, 5, 5, 0xFF, 5, 5};
  int32_t m_nLinkedObjectId = -1;
  CResRef m_resRef;
  uint8_t m_cResRefFirstLetter = '*';
  CResRef m_specificScript;

  // --- Construction and the area record's fields.
  // The display name: the long-name strref's text (asked twice), kept.
  virtual const CString& GetNameText();
  // Stand-in until the state refresh owns appearance: nothing to show yet.
  void ApplyStateAppearance() {}
  // Stand-in until sequences: the sequence is only recorded.
  void SetSequence(int16_t sequence) { m_nSequence = sequence; }
  // Steps 10..15 of construction (after the image and the scripts).
  void FinishFromImage();
  // A new animation for the header's animation ID, colours and facing.
  void ReplaceAnimation();
  // The animation's move scale, 0 without an animation.
  int32_t GetMoveScale() const;
  void UpdateAnimationOffset() { UpdateAnimationOffset(GetMoveScale()); }
  // The area loader's construction from an actor record and its image
  // (caller owns the creature): built with the record's fields, scripts
  // loaded, flag 0x4000 cleared, then the record read. Adding it to the
  // area is the caller's.
  static CGameSprite* CreateFromActorRecord(const CAreaActorRecord& record, const uint8_t* image, uint32_t size,
                                            const char* resource = nullptr);
  // The animation, owned; null when the factory has none for the ID (every
  // use then draws, sounds and moves nothing).
  CCreatureAnimation* m_pAnimation = nullptr;
  int16_t m_nSequence = -1;
  int16_t m_nDesiredFacing = 0;
  uint8_t m_nRandomRolls[9] = {};
  int16_t m_bSpawned = 0;
  uint32_t m_nRemovalTime = 0xFFFFFFFF;
  int16_t m_nMoveRestrictDistance = 0;
  int16_t m_nMoveRestrictDistanceToObject = 0;
  uint32_t m_dwSchedule = 0;
  CPoint m_ptDestination{-1, -1};
  uint8_t m_bVisible = 0;
  uint8_t m_bActive = 1;
  uint8_t m_bSelected = 0;
  uint8_t m_bNonCharacterAnimation = 0;
  uint8_t m_bLocallyControlled = 1;
  uint32_t m_nTimesTalkedTo = 0;
  double m_walkFraction[2] = {0.0, 1.0};
  CString m_sName;
  bool m_bNameLooked = false;

  // --- Quick buttons (GameSpriteButtons.cpp). A button for which nothing
  // can be built is left as it was.
  CButtonData m_quickWeapons[4];  // weapon slots 35..38
  CButtonData m_quickSpells[3];
  CButtonData m_quickItems[3];  // quick item slots 15..17
  CButtonData m_pendingButton;
  // Button 1..4: quick weapon from slot 34 + n; 5..7: quick item from slot
  // n + 10; ability 0. Other numbers do nothing.
  void RefreshQuickSlotButton(int32_t n);
  // The item ability's button: nothing for slot or index 0xFFFF, an empty
  // slot, a missing ability, a launcher ability, or a ranged one without a
  // launcher.
  void BuildItemButton(uint16_t slot, uint16_t index, CButtonData& button);
  // The spell's button with the number of available memorised copies (the
  // priest lists, else the wizard lists, else the innate one) and the last
  // ability whose level the caster reaches; unchanged when none does.
  void BuildSpellButton(const CResRef& spell, CButtonData& button);
  // Launchers for ranged item abilities: the ability record's launcher byte
  // (offset 0x10) names the kind, 1, 2 and 3 wanting an item of type 15, 27
  // and 18 in a weapon slot 35..38.
  static bool LauncherFits(uint8_t kind, uint16_t itemType);
  // With a launcher: whether its type fits the ability's kind. Without:
  // kind 0 is true, kinds 1..3 whether a weapon slot holds a fitting item,
  // other kinds false (a null ability too).
  bool HasLauncherFor(const uint8_t* ability, CItemInstance* launcher);
  // The same for ability `index` of the item in `slot` (false when there is none).
  bool HasLauncherFor(uint16_t slot, uint16_t index);
  // A ranged ability (type 2) of kind 1..3: the first weapon slot 35..38
  // whose item fits, else -1.
  int32_t FindLauncher(const uint8_t* ability);
  // The same for ability `index` of the item in `slot`.
  int32_t FindLauncherSlot(uint16_t slot, uint16_t index);

  // --- The saved character record (GameSpriteRecords.cpp). Writing
  // marshals the full image into `image` (caller owns it); a party member
  // in no area without a remembered area is written "NO_AREA" with flag
  // 0x8000. Reading takes the record into a creature built from the image
  // after it; `place` puts it on its area (found among the loaded ones;
  // none: the reading stops there), else only the position and the custom
  // name are taken.
  void FillGameCharacterRecord(CSavedCharacterRecord& record, uint8_t*& image, bool notInArea);
  void ReadGameCharacterRecord(const CSavedCharacterRecord& record, bool place, bool areaFlag);
  // The script the rules' dream table names for the creature's script name
  // (a compiled script that exists), else none; the previous one goes.
  void LoadDreamScript();
  CScript* m_pDreamScript = nullptr;  // owned
  CResRef m_currentArea;
  uint8_t m_nModalState = 0;
  int16_t m_nTriggerValue = 0;
  int16_t m_nLastTriggerValue = 0;
  int32_t m_nTriggerCounters[24] = {};
  CResRef m_soundSetPrefix;

  // --- The area actor record (GameSpriteConstruct.cpp). Writing marshals
  // the full image into `image` (caller owns it, delete[]); reading takes
  // the record into a creature built from its image.
  void WriteAreaActorRecord(CAreaActorRecord& record, uint8_t*& image);
  void ReadAreaActorRecord(const CAreaActorRecord& record);

  CScriptObjectSpec m_liveTypeAI;
  uint32_t m_kit = 0;
  uint32_t m_dwFlags = 0;
  int32_t m_bStatsLive = 1;
  int16_t m_nDeferredRefreshes = 0;
  CCreatureFileHeader m_baseStats;  // bytes 0x008..0x26F as read
  CCreatureStats m_derivedStats;
  CCreatureStats m_tempStats;
  CCreatureStats m_bonusStats;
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
  // Fills the equipment from the slot table and item records and equips
  // the worn slots and the selected weapon; indices past the items leave the
  // slot empty and rewrite that word as 0xFFFF. A held item goes to the
  // inventory cursor (a multiplayer game keeps it in m_pHeldItem); "T2..."
  // names in slots 15..34 are tables of items filling the free slots there.
  void UnmarshalItems(CCreatureFileItemSlots& slots, const std::vector<CCreatureFileItem>& items, bool heldItem);
  // What construction from an image does with the image itself: reads it
  // (facing modulo 16), clears creature flag bit 31, and marks a creature
  // with no hit points dead unless it is stone or frozen.
  // Also steps 10..15 of construction: the display name, the stored
  // sequence, flag bit 31, the constitution bonus and the level floor.
  void InitFromImage(const uint8_t* image, uint32_t size, int16_t facing, const char* resource = nullptr);
  // A new creature from this one's full image (caller owns it): custom-name
  // flag 0x800 cleared, dialog emptied, `m_bCopy` set.
  std::unique_ptr<CGameSprite> CreateCopy();
  // The registered copy (caller owns it): built from the image with no
  // area-record arguments but presence at every hour, marked a copy,
  // this creature's resource name, no custom-name flag, default script or
  // dialog, the actor record's fields carried over. Unless items are kept
  // its gold is 0 and only unmarked items the item file marks as kept
  // (item flag 0x4) stay; marking sets instance flag 0x8 on what stays.
  CGameSprite* CreateCopy(bool markItems, bool keepItems, bool fullImage, bool loadScripts);
  // Frees the spell lists and memorisation, every item (the selection back
  // to the fist slot; equipping effects are not held yet, so the argument
  // changes nothing), zeroes the base statistics and empties the effects.
  void ClearAll(bool removeEquippingEffects);
  // Rebuilds the derived statistics from the base statistics (the bonus
  // record empty until effects and equipment fill it), keeping the last
  // complete record live while it runs.
  void RefreshState();
  uint8_t m_bCopy = 0;
  uint8_t m_bUnmarshalling = 0;  // 1 while an image is read
  uint8_t m_bGlobal = 0;          // kept in the game file
  uint8_t m_bMarkedForRemoval = 0;  // released by a newer global creature of its name
  // Keeps the creature in the game file: its ID joins the game's kept
  // creatures and its script name names it in the game's table of named
  // creatures (releasing an older creature of that name when asked). A
  // living non-member without flag 0x8000 that wears the party leader's
  // portraits gets the "Portrait" table's "REPLACEMENT" for them. Nothing
  // without a game object or when already global.
  void MakeGlobal(bool releaseOlder);
  // Last step of construction from an image (single player, engine_mode
  // not 2): a large portrait that is the party leader's but for its last
  // character, or the leader's itself, gives both portraits the "Portrait"
  // table's "REPLACEMENT" in the leader's large portrait's row (kept
  // without such a row).
  void ReplaceLeaderPortrait();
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
  // The 39 inventory slots (none = empty) and the held item.
  CGameSpriteEquipment m_equipment{this};
  int16_t m_selectedWeapon = kSlotFist;
  uint16_t m_selectedWeaponAbility = 0;
  // Whether the image read stored 48-byte records (they are held, and
  // written back, as 264-byte images).
  bool m_effectFormat48 = false;
  uint32_t m_effectCount = 0;
  // The timed effects as 264-byte images until the effects core holds
  // effect objects: images as read, records converted on reading.
  std::vector<uint8_t> m_timedEffects;
  void AddTimedEffectImage(const uint8_t (&image)[264]);
  // Whether the item's resource says container (item type 36); false when
  // it cannot be read.
  static constexpr uint16_t kItemTypeContainer = 36;
  static bool IsContainerItem(CItemInstance& item);
  // The item seam's view of this creature (slots, animation, selected
  // ability) brought up to date before items are put on or taken off.
  void SyncItemFields();
  // Removes the images of the opcode; the number removed.
  uint32_t RemoveTimedEffectsOfOpcode(uint32_t opcode);
  // The creature's own variables (16 buckets), stored as opcode-187
  // effects when a full image is written.
  std::unique_ptr<CGameVariableTable> m_pLocalVariables;
  int16_t m_nConHitPointBonus = 0;
  int32_t m_bAvailable = 1;

  // --- Effects, stopping and the AI step, as far as the creature core
  // carries them until the creature actions and the effects core arrive
  // (GameSpriteAIStep.cpp).
  // Takes ownership of the effect (null: nothing) and hands it to the
  // creature's effect lists; the list, saving and refresh arguments are the
  // effects core's.
  virtual void AddEffect(CActiveEffect* effect, uint8_t list, bool noSave, bool immediateRefresh);
  // Drops the pending triggers; the actions come with the creature actions.
  virtual void StopAll(bool clearTriggers);
  // The part of the AI step that reads state bit 0x80000 (not available):
  // a non-member whose m_bAvailable is set also stops being visible; the
  // bit is cleared either way.
  virtual void AIUpdate();

  // --- Saving with an area and moving between areas (GameSpriteArea.cpp).
  // Set for creatures the game file saves (party members, the game's other
  // characters, creatures taken out of play): their areas do not write them.
  uint8_t m_bKeptByGame = 0;
  // Places the creature in a loaded area at the point, facing that way.
  virtual void MoveIntoArea(CGameArea* area, const CPoint& point, int16_t facing);
  // The 272-byte actor record and the creature image beside it.
  virtual bool WriteAreaActorRecord(CAreaRecordBlocks& out);
  bool WriteAreaRecord(CAreaRecordBlocks& out) override { return WriteAreaActorRecord(out); }
  // Set by the search map when walls open: the next vision update redraws
  // the creature's whole sight area.
  uint8_t m_bForceVisionRefresh = 0;
};
