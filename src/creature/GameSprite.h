// CGameSprite and CCreatureStats: the creature data and services that the rule tables use.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "ai/DialogSession.h"
#include "ai/ScriptObjectSpec.h"
#include "ai/ScriptedObject.h"
#include "area/AreaObject.h"
#include "creature/ButtonData.h"
#include "creature/CharacterStats.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureStats.h"
#include "creature/CreatureStateTypes.h"
#include "creature/GameSpriteEquipment.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "game/GameVariables.h"
#include "audio/Sound.h"
#include "creature/SelectionMarker.h"
#include "creature/SpriteSnapshotState.h"
#include "effects/CActiveEffect.h"
#include "effects/CDeflectionList.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

// A creature as far as the rule tables see it: identity, kit, dual-class
// marks, the two statistics records with the live flag choosing between
// them, the seven colour bytes and the party-AI row name.
class CNetMessageQueue;
namespace vortan {
// The display name of a spell resource (its name strref through the talk
// table). The creature core cannot reach the spell records below it, so
// they install the lookup; null means none.
using SpellDisplayNameFn = CString (*)(const CString& spell);
void SetSpellDisplayNameLookup(SpellDisplayNameFn fn);
// The icon of a spell resource's first ability; the spell records install
// it (none: no icon).
using SpellIconFn = CResRef (*)(const CString& spell);
void SetSpellIconLookup(SpellIconFn fn);
CResRef SpellIconOf(const CString& spell);
// Every creature's messages go to this queue while set (tests; null ends it).
void SetCreatureMessageQueueForTest(CNetMessageQueue* queue);
// The area counter ("EXTRACOUNT", "EXTRACOUNT2" .. "EXTRACOUNT10") that a
// creature of gender 8, 10..18 counts in; null for every other gender.
const char* ExtraCountVariable(uint8_t gender);
}  // namespace vortan

class CActiveEffect;
class IAnimationViewport;
class CCreatureAnimation;
class CScriptAction;
class CItemInstance;
class CSpellRef;
class CMerGame;
class CNetMessageQueue;
class CParticleField;
class CSearchRequest;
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
  ~CGameSprite() override;  // frees the path and a request the pump does not hold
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

  // The object the current action names (its second object specifier when
  // asked, else its target specifier); -1 for none (actions/).
  virtual int32_t GetActionTarget(bool secondSpecifier) const;
  using CScriptedObject::GetActionTarget;
  // --- Travel between areas (actions/GameSpriteTravel.cpp).
  // A game-held creature's own travel to a named area at (x, y): the old
  // area written once, the new one loaded when needed, the creature placed
  // on the nearest free cell, the area revealed and the view moved. In a
  // session an unloaded area is asked of the host first. `picture` names
  // the loading picture (empty: one of the six at random). 0xFFFF done,
  // 0 waiting, 0xFFFE failed (as a signed 16-bit value: -1, 0, -2).
  virtual int16_t TravelToArea(const CString& area, int32_t x, int32_t y, int32_t facing, const CString& picture,
                               int32_t noHostRequest);
  // The move-to-area message's run on the controlling machine.
  void EnterLoadedArea(const CString& area, const CPoint& point);
  // Any creature's move to an area: a game-held one goes by message, any
  // other is placed at once when the area is loaded and no delay is asked,
  // else waits in the game's unloaded-area or delayed list. 0xFFFF, or
  // 0xFFFE when nothing can be done.
  virtual uint16_t MoveToArea(const CString& area, const CPoint& destination, int32_t facing, int16_t delay,
                              int32_t queueFlag, const CPoint& origin);
  // Finishes a move into a loaded area: placed by the shared rule (the
  // nearest free cell unless statistic 75 is set), turned, announced, and
  // the area's variable named after the script name holds the ID.
  virtual void PlaceInLoadedArea(CGameArea* area, const CPoint& destination, int16_t facing);
  void MoveIntoArea(CGameArea* area, const CPoint& point, int16_t facing) {
    PlaceInLoadedArea(area, point, facing);
  }
  // The one placing rule of every arrival: the free cell nearest `cell`
  // (or `cell` itself with `exactCell`), at its centre, lying when dead and
  // able to lie. False when the creature left the registry on the way.
  bool PlaceAtCell(CGameArea& area, const CPoint& cell, uint16_t preferredFacing, bool exactCell = false);
  uint16_t UseTravelRegionDelayed(const CString& area);
  // The travel region of the creature's area that leads to the named one
  // (the cached one when it still does); -1 for none.
  int32_t FindRegionToArea(const CString& area);
  // Actions 110, 350, 91 and 93.
  uint16_t TravelToAreaAction();
  uint16_t TravelToEntryAction();
  uint16_t OpenWorldMapAction();
  uint16_t TravelThroughRegionAction();
  int32_t m_nTravelRegion = -1;        // the region the selection group sent this member to
  int32_t m_bStoreScreenOpen = 0;      // the creature's player has the store screen open
  CPoint m_ptFinalDestination{-1, -1};  // where the run of queued moves ends
  int32_t m_nCachedTravelRegion = -1;  // the last region found to an area
  CPoint m_ptRememberedDestination{-1, -1};

  // --- Leaving the area and changing form (actions/GameSpriteLeaveArea.cpp).
  // Actions 108, 176, 276 and 277: walks out of the player's sight through
  // the nearest exit region (277: the target) or off the visible rectangle,
  // then is removed, or moves to the area the action's first string names.
  uint16_t LeaveArea(CAreaObject* target);
  // Actions 194 and 219: a new creature from the file the first string
  // names takes this one's place, hit points, timed effects and script name.
  uint16_t ChangeForm();
  // Set while the creature walks out of the area; the other machines learn
  // it from the leaving (69) and not-leaving (82) messages.
  uint8_t m_bLeavingArea = 0;

  // --- Party join and leave (actions/GameSpritePartyJoin.cpp).
  // Actions 19 (0) and 382 (1, the creature becomes game-held for good):
  // 0xFFFF joined or waiting in the overflow array, 0xFFFE without an area
  // or when already a member (its join dialog refreshed).
  uint16_t JoinParty(int32_t makeGameHeld);
  // Action 21, and the game's own removals: allegiance, dialog and scripts
  // of a creature out of the party, its story items to the leader, a dying
  // body next to the leader, a waiting creature promoted.
  void LeaveParty();
  // The rest of a join for a creature promoted from the overflow array.
  void CompletePartyJoin();
  uint8_t m_bInPartyFlag = 0;     // set while it belongs to the party (or waits for a place)
  int32_t m_bJoinedPartyOnce = 0;
  uint32_t m_nPartyJoinTime = 0;  // game time of the last join
  virtual void FollowIntoArea(int32_t target);  // actions/GameSpriteMovement.cpp
  // The creature's catching up on a jump of game time (GameSpriteTick.cpp):
  // true while it keeps its place on its area.
  bool AdvanceTime(uint32_t ticks) override;
  // Set when the creature is accepted as a character or placed standing in
  // the start area of a game.
  uint8_t m_bRemovalGuard = 0;

  // Forced travel (a party travel's stragglers, CMerGame::TravelPartyToArea)
  // makes the travel action current and runs it at once.
  static constexpr int16_t kTravelAction = 110;
  uint8_t m_bTravelForced = 0;  // set before a forced travel runs

  // --- Scripts, specifiers and ranges (GameSpriteScripts.cpp).
  // Levels 0, 1, 2, 4, 5, 6, 7 take the script into their slot (owned
  // from then on, null allowed) and levels 0, 2, 4..7 its name in the
  // header; level 3 and others change nothing and do not take the script.
  void SetScript(int16_t level, CScript* script) override;
  // The scripts the header names (override 0, class 4, race 5, general 6,
  // default 7; levels 1 and 2 emptied); a script without blocks is none,
  // except the class script read without the alternate type.
  void LoadScripts(bool preferAlternate);
  // The same with the game's prefer-alternate byte (none without a game).
  void LoadScripts();
  int32_t GetLinkedObjectId() const override { return m_nLinkedObjectId; }
  // The creature's own terrain tables, which its state changes.
  const uint8_t* GetVisibleTerrainTable() const override { return m_visibleTerrainTable; }
  const uint8_t* GetTerrainTable() const override { return m_terrainTable; }
  // Statistic 81 of the derived record, or the game's cutscene mode 0x1016E.
  bool CanSeeInvisible() const override;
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
  // The sight radius in units of 32 pixels (the scripted object's).
  uint8_t& m_nRangeUnits = m_nSightRadius;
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
  // The description of the creature's class and kit (the class text's help
  // strref); a dual-classed creature gets both classes', the current first,
  // separated by a blank line.
  void GetKitDescription(CString& out) const;
  // Stand-in until the state refresh owns appearance: nothing to show yet.
  void ApplyStateAppearance() {}
  // The one way a sequence changes (GameSpriteFacing.cpp).
  void SetSequence(int16_t sequence);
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

  // The menus' portrait call (hover outline = the yellow frame, selection
  // outline, world screen = use the world's state): counted, then drawn.
  virtual void RenderPortrait(const CPoint& position, const CPoint& size, bool hoverOutline, bool selectionOutline,
                              const CRect& clip, bool worldScreen);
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
  // Brings the creature up to date after a change (GameSpriteState.cpp):
  // 0 for another machine's creature, 1 when only counted (a refresh of the
  // creature is running) or when no pass rebuilt, else the rebuild's result.
  int32_t RefreshState(int32_t notify = 0);
  uint8_t m_bCopy = 0;
  // The creature an image was copied from (with m_bCopy its copy marker);
  // -1 for any other creature.
  int32_t m_nCopyMasterId = -1;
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
  // The dialog another party member opens with this one (set on joining).
  CString m_interactionDialogResRef;
  // The conversations over the two dialogs above that a hand-over of a
  // running dialog (the set-dialog message) makes current: made on first
  // use, kept with the creature. Nothing else loads them yet.
  std::unique_ptr<CDialogSession> m_pDialogSessions[2];
  CDialogSession& DialogSession(int which) {
    std::unique_ptr<CDialogSession>& s = m_pDialogSessions[which != 0 ? 1 : 0];
    if (s == nullptr) s = std::make_unique<CDialogSession>();
    return *s;
  }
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
  // Whether the item's resource says container (item type 36); false when
  // it cannot be read.
  static constexpr uint16_t kItemTypeContainer = 36;
  static bool IsContainerItem(CItemInstance& item);
  // The item seam's view of this creature (slots, animation, selected
  // ability) brought up to date before items are put on or taken off.
  void SyncItemFields();
  // Removes the timed effects of the opcode; the number removed.
  uint32_t RemoveTimedEffectsOfOpcode(uint32_t opcode);
  // The creature's own variables (16 buckets), stored as opcode-187
  // effects when a full image is written.
  std::unique_ptr<CGameVariableTable> m_pLocalVariables;
  // A countdown in seconds with three flags (bits 1, 2, 4) that an effect
  // keeps written while it lasts; the AI update lowers it and the status
  // triggers compare it.
  int32_t m_nEffectCountdown = 0;
  uint32_t m_nEffectCountdownFlags = 0;
  int16_t m_nConHitPointBonus = 0;
  int32_t m_bAvailable = 1;

  // --- Effects, stopping and the AI step, as far as the creature core
  // carries them until the creature actions and the effects core arrive
  // (actions/GameSpriteEffectIntake.cpp).
  // The creature's effect intake (actions/GameSpriteEffectIntake.cpp).
  // Takes ownership of the effect (null: nothing); whatever it does not
  // file is destroyed: a creature with the placeholder identity files
  // nothing, nor a refused effect without `keep` (a kept one runs OnAdd and
  // DisplayFeedback and is filed). With `refresh` the effect's Process runs
  // at once (a done effect is destroyed there) and, while the world timer
  // runs, the creature refreshes its state.
  void TakeEffect(CActiveEffect* effect, uint8_t list, bool keep, bool refresh) override;
  void AddEffect(CActiveEffect* effect, uint8_t list, bool keep, bool refresh) { TakeEffect(effect, list, keep, refresh); }
  // The 7EYES row that protects the creature replaces the effect by its
  // opcode-206 notice.
  void ApplySpellProtection(CActiveEffect*& effect);
  // Each new pending trigger once: morale, charm, kills, trigger 0xCC.
  void ReactToTriggers();
  void RecordTriggerObjects() override { ReactToTriggers(); }
  void ChangeMorale(int32_t delta);  // kept within 0..20
  void CheckMoraleByHitPoints();
  void RecordKillOf(const CScriptTrigger& trigger);
  // Action 10: EA 255 in all three identities (the state update asked for
  // here), the charm effects gone and the creature off both non-party lists.
  void BecomeEnemy();
  // Action 242: EA 4 and the first non-party list, for a creature on no
  // list and outside the party; any other is left as it is.
  void BecomeAlly();
  // Actions 270 (the target's current animation) and 285 (its file's): the
  // animation, colours, facing and names of the target.
  uint16_t CopyAppearanceAction(CGameSprite* target);
  // Action 138: the dialog resource named by string 1.
  uint16_t SetDialogAction();
  // Action 409: the party AI script as script level 4.
  uint16_t SetPartyAIScriptAction();
  // The receiving side of a category transfer: the source's giveable items
  // of that category come here by message (actions/GameSpriteTakeItems.cpp).
  void TakeItemsByCategory(CGameSprite* source, uint32_t category);
  // The creature actions that keep it busy without a target
  // (actions/GameSpriteWander.cpp).
  uint16_t WanderAction();
  uint16_t WanderInViewAction();
  uint16_t DieAction();
  uint16_t RandomWalkAction();
  uint16_t WalkStepAction();
  uint16_t MoveRelativeAction();
  uint16_t MoveToPointThenAction();
  uint16_t JumpToPointAction();
  uint16_t WaitForSignalAction();
  uint16_t EnterSequence14Action();
  uint16_t EnterSequence15Action();
  uint16_t PlaySequence4Action();
  uint16_t TimedSequenceAction();
  uint16_t FatigueSequenceAction();
  // The wander point of 85, 410, 200 and 411: true when one of the first
  // 19 attempts met the radius test.
  bool FindWanderPoint(CPoint& point);
  // Set by an outside event for action 99 (nothing in the game sets it).
  int32_t m_bSignal = 0;
  // Set by the update when the animation reports the end of a sequence;
  // action 39 counts its wait in the second.
  int32_t m_bSequenceEnded = 0;
  int32_t m_nSequenceWait = 0;
  // Action 88's number and its flag.
  int32_t m_nRememberedNumber = 0;
  int32_t m_bRememberedNumber = 0;
  // Written by 221, 222 and 371 (1..5); nothing reads it.
  int32_t m_nScriptSetting = 0;
  // The fatigue sequence's roll (2..7), made when its swing counter is 0.
  uint8_t m_nFatigueRoll = 0;
  // Class 6 and 12 lose their class abilities below reputation 70 (0xFFFF:
  // the creature's statistic 48).
  void CheckClassFall(int32_t reputation);
  void OnReputationChanged(int32_t reputation) { CheckClassFall(reputation); }
  // Ticks the timed visual sub-effects and the live statistics' sub-objects
  // (the state refresh calls it); finished ones are destroyed. Answers 1.
  int32_t UpdateSubEffects(int32_t argument);
  std::list<std::unique_ptr<CSubObject>> m_timedVisualEffects;
  uint32_t GetKitValue8() const;
  static constexpr int kMaxRecomputePasses = 32;
  int32_t m_nPreviousHitPoints = 0;  // the hit points at the last morale check
  int32_t m_nTriggerCCValue = 0;     // the first number of the last trigger 0xCC
  int8_t m_nReputationOnDeath = 0;   // the reputation change its death brings (0: the table's)
  // AcceptsEffect's other name (actions/GameSpriteControl.cpp).
  bool CanReceiveEffect(const CActiveEffect& effect) const { return AcceptsEffect(effect); }
  // The turned-back and blocked effects waiting for the next update.
  CDeflectionList m_deflections;

  // --- Saving with an area and moving between areas (GameSpriteArea.cpp).
  // Set for creatures the game file saves (party members, the game's other
  // characters, creatures taken out of play): their areas do not write them.
  uint8_t m_bKeptByGame = 0;
  // The 272-byte actor record and the creature image beside it.
  virtual bool WriteAreaActorRecord(CAreaRecordBlocks& out);
  bool WriteAreaRecord(CAreaRecordBlocks& out) override { return WriteAreaActorRecord(out); }
  // Set by the search map when walls open: the next vision update redraws
  // the creature's whole sight area.
  uint8_t m_bForceVisionRefresh = 0;

  // ===== On its area: placement, tick, time, facing, walking and bumping
  // (GameSpriteArea.cpp, GameSpriteFacing.cpp, GameSpriteWalk.cpp,
  // GameSpriteBump.cpp, GameSpriteTick.cpp, GameSpriteAnnounce.cpp; the
  // action stand-ins in actions/). The facing is m_nDirection; the party's
  // seen countdown is m_revealCountdown of the area object.

  // --- Entering and leaving an area.
  void AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) override;
  // May delete the creature: nothing of it may be touched afterwards.
  void RemoveFromArea() override;
  // The shorter removal before a peer's replacement image is built; may
  // delete the creature.
  void RemoveFromAreaForReplacement();
  // Placement at another creature's exact place (a peer's replacement).
  void ReplaceInArea(CGameArea* area, int32_t x, int32_t y, int32_t z, uint8_t kind, POSITION drawListPos,
                     uint8_t countedForInfravision);
  // Marks / unmarks the footprint once; the cell is the position / (16, 12).
  void AddToSearchMap(const CPoint& cell, bool onlyIfLeft = false);
  void RemoveFromSearchMap(const CPoint& cell);
  void AddToSearchMap() { AddToSearchMap(CurrentCell()); }
  void RemoveFromSearchMap() { RemoveFromSearchMap(CurrentCell()); }
  // The footprint, circle layers and lying mark of a present creature, as
  // leaving and entering take and give them; Enter is false when a lying
  // creature got only its mark.
  void LeaveAreaLists();
  bool EnterAreaLists();
  // The centre of the path cell being walked to while a path exists.
  CPoint GetPosition() const override;
  void SetActive(bool active);
  void SetAvailable(bool available);
  void SetShown(bool shown) { SetAvailable(shown); }
  void ClearPath();
  // A request the pump holds is marked abandoned (the pump frees it); any
  // other is freed here. Either way the creature forgets it.
  void CancelPathSearch();
  void ReleaseAreaCounts(bool keepAllegiance);
  void MakeLocal();
  // Fills a member-constructed creature from a creature file image.
  void InitFields(const uint8_t* image, uint32_t size);
  void AssignSoundChannels();
  // The object-added payload (caller frees with delete[]).
  void BuildObjectAddedData(uint8_t*& data, uint32_t& size) const;
  // Sound channels bound by AssignSoundChannels.
  static constexpr int32_t kChannelDeath = 15, kChannelArmor = 20, kChannelPartyLoop = 18, kChannelLoop = 19;

  // --- Small queries used throughout.
  CPoint CurrentCell() const { return {m_pos.x / 16, m_pos.y / 12}; }
  bool IsAlive() const { return (GetLiveStats().m_nState & 0x800) == 0; }
  bool IsPresentHere() const { return m_bVisible && m_bAvailable && m_bActive; }
  bool IsPartyMember() const;
  bool IsFlying() const;
  uint8_t GetEA() const { return m_liveTypeAI.m_EnemyAlly; }
  // The animation's personal space (3 without an animation).
  int32_t GetPersonalSpace() const;
  // The animation's current move scale, pixels per tick (0 without one).
  int32_t CurrentMoveScale() const;
  // The queue this creature's game messages go to: a test's, the area's,
  // else the application's; null without any.
  CNetMessageQueue* MessageQueue() const;
  void PostMessage(std::unique_ptr<class CNetMessage> message) const;
  // Whether this creature's sounds play (the footstep and combat options).
  bool IsAudibleHere() const;
  // The hour of the schedule: ((time + 2250) mod 108000) / 4500.
  static uint32_t ScheduleHour(uint32_t gameTime) { return ((gameTime + 2250) % 108000) / 4500; }
  static uint8_t SoundPriorityFrom(const CPoint& offset);
  uint8_t SoundPriority() const;

  // --- Facing and sequence.
  static int16_t GetDirection(const CPoint& from, const CPoint& to);
  int16_t GetDirectionTo(const CPoint& point) const;
  void SetFacing(int16_t direction);
  void TurnTowards(int16_t direction);
  // The attack style words of the selected weapon's ability (a plain slash
  // until item abilities are held).
  void GetAttackStyleWords(uint16_t (&words)[6]);
  uint8_t m_nShootVariant = 0;   // animation 0x7F3D: shoot variant 3 or 4
  uint32_t m_nFallingSounds = 0;  // falling and death sounds started
  uint32_t m_nDeathSounds = 0;

  // --- Walking.
  // Ownership of `cells` passes to the creature (delete[]). A path holding
  // a cell outside the area's search map is dropped (logged).
  void SetPath(int32_t* cells, int16_t length);
  // Mode 0 a fresh search (the path goes), 1 the continuation of the path
  // being walked (kept), 2 a short search from the request's explicit start
  // cell on its explicit budgets (the path goes).
  void StartPathRequest(CSearchRequest* request, bool retry, uint8_t mode);
  virtual void RequestPathTo(const CPoint& point, bool retry);
  void WalkAlongPath();
  void TurnStep();
  void SetFootstepSound();
  void StartDisplacement(uint8_t turns, int8_t sense, int16_t distance);
  void StepDisplacement();
  // Walking's own steps.
  void AnnouncePath(const int32_t* cells, int16_t length);
  void TakeStraightPath(const CPoint& goal);
  bool CollectSearch();
  void DerivePosition();
  void EndWalkHere();
  void SearchAgain();
  void MarkVision();
  void UpdateVision();
  void PlayFootstep();
  // Aliases other parts use.
  void StartTurnedWalk(uint8_t turns, int8_t sense, int16_t distance) { StartDisplacement(turns, sense, distance); }
  void WalkStep(CSearchRequest* request, bool retry, uint8_t mode) { StartPathRequest(request, retry, mode); }
  void WalkToPoint(const CPoint& point, bool retry) { RequestPathTo(point, retry); }
  void SetEnabled(bool on) { SetAvailable(on); }
  void AddToAreaLists(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) {
    AddToArea(area, pos, height, kind);
  }
  void RemoveFromAreaLists() { RemoveFromArea(); }

  // --- Blocking and bumping.
  bool WantsToBlock() const;
  bool FootprintCovers(const CPoint& cell) const;
  bool BumpOccupants(const CPoint& from, const CPoint& to);
  void SetBumped(const CPoint& origin);
  void BumpReturn();
  void ForgetBump();

  // --- Tick and time.
  void Update() override;
  bool CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const override;
  void CheckNoticed();
  bool LieDown();
  bool StandUp();
  bool HasInfravision() const;
  void UpdateScheduleVisibility();
  // Overlays, markers, voices, selection and refresh: their own files fill these.
  virtual void AdvanceOverlayAnimations();  // GameSpriteHitVisuals.cpp
  virtual void UpdateMarkers();             // SelectionMarker.cpp
  virtual void UpdateActionBarIfSelected(int32_t value);  // GameSpriteQuickButtons.cpp
  virtual void RefreshStateRequested(int32_t how) { (void)how, RefreshState(); }
  uint32_t m_nLastAutoPause = 0;  // the last reason raised (OnAutoPause)
  // The tick's and the time jump's own steps.
  bool IsOffScreen() const;
  void LeaveBySchedule();
  void ReturnBySchedule(bool seenRule);
  void RemovalCleanUp();
  void ReleaseSeenEnemy();
  static uint32_t FlashColor(uint32_t frame);
  void SendSpriteUpdate();
  void AnimationStep();
  bool HoldsStill() const;
  void Twitch();
  void FullRest();
  void Regroup(CMerGame* game);
  // The effects' passing of time: time away runs both sub-effect lists
  // over the ticks at once.
  virtual void PassEffectTime(uint32_t ticks) { UpdateSubEffects(ticks > 0x7FFFFFFFu ? 0x7FFFFFFF : int32_t(ticks)); }
  // The scripted object's floating-text ID and cut-scene control under the
  // creature's older names.
  int32_t& m_nWaitCounter = m_nFloatingTextId;
  int32_t& m_bScriptsSuspended = m_bCutsceneControlled;
  static constexpr size_t kIntoxicationField = 0x06C;

  // ===== The creature's AI update and action dispatch (actions/GameSpriteAIUpdate.cpp,
  // actions/GameSpriteDispatch.cpp, actions/GameSpriteUpkeepHooks.cpp).
  // The update keeps the scripted object's order (timers, script pass,
  // response, next action, current action) with the creature's own
  // schedule, clock and upkeep around it.
  void SetCurrentAction(const CScriptAction& action) override;
  void OnActionInterrupted(const CScriptAction& action) override;
  void SetTargetMarker(CAreaObject* object) override;
  // The object ID of the marker now shown (-1 none).
  int32_t SetTargetMarkerTo(CAreaObject* object);
  uint16_t DispatchAction() override;
  // The creature's own status triggers (actions/GameSpriteStatusTriggers.cpp);
  // every other id goes to the scripted object's test.
  int32_t EvaluateStatusTrigger(const CScriptTrigger& trigger) override;
  // Whether the spell is memorised and ready (casting blocks and the state
  // that admits only some spells apply), or known (they do not); a missing
  // spell resource or a level below 1 answers false.
  bool HasSpellMemorized(const CResRef& spell);
  bool HasSpellKnown(const CResRef& spell);
  // A ranged attack can be made now (a cursed selected weapon becomes
  // identified and answers false).
  bool HasRangedWeaponReady();
  // The creature's resistance in percent to the ability's damage type; no
  // creature or no ability answers 0.
  static int16_t GetResistanceToAbility(const CGameSprite* creature, const uint8_t* ability);
  // Whether the selected weapon (mask bit 0x1) or the off-hand weapon
  // (0x2) gets past the target's resistance, or its weapon immunities.
  bool WeaponOvercomesResistance(const CGameSprite& target, int32_t mask);
  bool WeaponOvercomesImmunity(const CGameSprite& target, int32_t mask);
  // The weapon-property record of an item swung from a slot at a target:
  // item type, item flags, enchantment, with the creature's bonuses for
  // that slot and type against the target's identity folded in.
  CWeaponDescriptor GetWeaponProperties(CItemInstance& item, int32_t slot, const CScriptObjectSpec& target) const;
  // The scripted object's form runs the creature's with the idle animation.
  void RunCurrentAction() override { RunCurrentAction(1); }
  void RunCurrentAction(int32_t idleAnimation);
  // Runs the chain of instant actions; a non-instant current action is
  // dropped when asked. Answers the number of actions run.
  int32_t RunInstantChain(int32_t replaceIfNotInstant);
  void ScheduleScriptPass();
  void ProcessScriptsIfAllowed(int32_t levelZeroOnly);
  // Where the chain of walking actions starting at `action` ends, the
  // queue being walked from `from` on; the destination point is set to it
  // or cleared. The paused form also requires the keep-marker flag clear.
  void UpdateDestinationMarker(const CScriptAction& action, size_t from, bool paused = false);
  // The personal clock's step after m_nUpdateCount has been raised.
  void AdvancePersonalClock();
  // Whether the IDS lists of the game's rules name the action (none without a game).
  static bool IsInstantAction(uint16_t id);
  static bool IsSleepAction(uint16_t id);
  // The forced-action convention: the queue is emptied, a response marked
  // queued and the action put at the head, so that the running action
  // gives way at the next update.
  void ForceAction(const CScriptAction& action);
  // The target a dialog action talks to: the target creature, else (none,
  // or not in an area) the party leader; null when neither exists.
  CAreaObject* ResolveDialogTarget();
  // The dialog actions (actions/GameSpriteDialogs.cpp).
  uint16_t StartDialogAction(CGameSprite* listener);
  uint16_t StartConversation(CGameSprite* partner);
  uint16_t TalkTo(CGameSprite* partner);
  uint16_t InteractWith(CGameSprite* listener);
  static constexpr uint32_t kNotInterruptibleBit = 0x80000000u;
  bool IsNotInterruptible() const { return (m_dwActionFlags & kNotInterruptibleBit) != 0; }
  bool OrderPending() const { return m_nOrderCountdown > 0 || m_nOrderCountdown2 > 0; }
  bool IsIdle() const { return m_curAction.m_id == 0; }

  // The upkeep steps that the update calls around its scheduling. Their
  // owners (upkeep, modal states, forced actions, morale) fill them; until
  // then they do nothing, but for the player-one step's state bit 0x80000.
  void UpdatePlayerOneScript();
  void StopSpecialInCutscene();
  void UpdateDeathmatchAllegiance();
  void UpdateControlLink();
  void UpdateSceneHold();
  void UpdateCutsceneWalkSpeed();
  int32_t UpdateDeadBody();  // 1: the update ends
  int32_t CanBeTalkedTo();   // 1: the dialog request stays
  void BroadcastStateIfDue();
  void ApplyPeriodicEffect();
  void UpdateItemExpiry();
  void UpdateSleepPose();
  void ShowHitPointText(uint8_t force, int32_t displayTime);
  // The creature's one floating text in its area: replaced, else made there.
  void ShowFloatingText(const CString& text, uint8_t displayTime);
  void ApplyEnemySurplusRule();
  void UpdatePartyBanter();
  void BreakMorale();
  void EndMoraleFailure();
  int32_t ApplyStateOverrides();  // 1: the overrides took the creature over
  void FindNearestEnemy();
  void UpdateModalState();
  // Rest, turning and the creature's sound (actions/GameSpriteRestAction.cpp).
  uint16_t Rest(bool restoreSpells, bool saveAfter);
  void RestoreSpellsByRest();
  void RechargeItemsByRest();
  // 0 when the attempt is not allowed, else 1 whatever its outcome.
  int32_t TurnCreature(CGameSprite* target);
  void PlayCreatureSound(const CResRef& name, bool voice);
  // The modal, facing and hiding actions (actions/GameSpriteModalActions.cpp).
  bool ModalSwitchBlocked() const;
  uint16_t SetModalState2Action();
  uint16_t SetModalState4Action();
  uint16_t ToggleModalStateAction();
  uint16_t FaceDirectionAction();
  uint16_t FaceObjectAction(CAreaObject* target);
  uint16_t SelectWeaponAbilityAction();
  uint16_t HideAction();
  void FailHiding();
  void PostHidingEffect();
  int32_t HidingChance();
  void RequestStateUpdateAfterTurn();
  int32_t m_bHiddenOnce = 0;            // 1 after a successful stealth check
  int32_t m_nHidingTimer = 0;           // modal steps since the creature hid
  int32_t m_nStealthRetryCountdown = 0;  // set to 90 by a failed hiding
  // Forced actions, morale and remarks (actions/GameSpriteForcedActions.cpp).
  // Forcing: the queue emptied (the path too when asked), a response marked
  // queued and the action put at the head.
  void ForceScratchAction(const CScriptAction& action, bool clearPath);
  void QueueRemark(uint8_t kind, int32_t delay, bool evenChance, int16_t trigger);
  bool LeavingRemarkAllowed() const;
  void LeaveInAnger(int32_t delay);
  int32_t m_bOverrideFlag = 0;  // 1 while ApplyStateOverrides holds the creature
  int32_t m_bChangeFlag = 0;    // set when a morale failure begins or ends
  uint8_t m_bForcedRemark = 0;  // compare the happiness at once
  int16_t m_nHappiness = 0, m_nLastHappiness = 0;
  // The modal state step's parts (actions/GameSpriteModalState.cpp).
  void SearchSecretDoors();
  void Sing(bool stateTest);
  void SearchTraps();
  // Finds one trap (its found word still 0): true when found here.
  bool FindTrap(uint16_t& detected, uint16_t difficulty, const uint32_t* flags, int32_t objectId);
  void CheckStealth();
  void TurnUndead();
  // Upkeep fields (actions/GameSpriteUpkeep.cpp).
  int32_t m_bStopRequested = 0;          // the next refresh stops every action
  int32_t m_bHeightResetRequested = 0;   // the update brings the height back to the ground
  uint8_t m_nSavedMoveScale = 0;         // the creature's own pace through a cut-scene
  int32_t m_bWalkScaleSaved = 0;
  int32_t m_bDyingShown = 0;             // the death sequence 9 is still to be shown
  int32_t m_nPostDeathCountdown = 0;     // updates that still ask for a refresh after death
  int32_t m_nItemExpiryCountdown = 0;    // updates until the next item-expiry check
  // The status test of the live statistics' contingencies, run by the AI
  // step once the contingency delay has run out (effects/CContingency.h).
  void CheckContingencies();
  // A raised event trigger offered to the live statistics' contingencies.
  void FireContingencies(const CScriptTrigger& trigger);
  // A party member's one-time set-up at its first update here: its refresh
  // requested and the campaign's innate powers put in order
  // (GameSpriteFirstUpdate.cpp).
  void FirstUpdateSetup();

  int32_t m_bFirstUpdateDone = 0;
  int16_t m_nOrderCountdown = 0;   // set by the player's orders; level 0 only while above 0
  int16_t m_nOrderCountdown2 = 0;  // set to 75 by a message; the same role
  uint32_t m_dwOrderFlags = 0;     // its three low bits also restrict passes to level 0
  uint32_t m_dwActionFlags = 0;    // bit 31: not interruptible (action 86)
  int32_t m_bDeadPass = 0;         // one script pass is still allowed after death
  int32_t m_nDialogRequestCount = 0;
  int32_t m_nDialogPartnerId = -1;
  int32_t m_bSceneHold = 0;
  int32_t m_bMoraleBreak = 0;
  int32_t m_nTargetMarkerId = -1;
  int32_t m_bKeepMarker = 0;
  int32_t m_nIdleCounter = 0;      // raised by action 0; the idle animation starts above 60
  uint8_t m_bIdleAnimationBlocked = 0;
  uint16_t m_nLastActionId = 0;
  uint16_t m_nLastAnnouncedAction = 0;
  int16_t m_nCastingCounter = -1;  // the casting period: -1 free, else rises to 100
  int32_t m_bCastingHeld = 0;      // the casting counter stays at 100 while set
  int16_t m_nUseCounter = -2;      // rises to 100, then -2 (free)
  int16_t m_nActionTimer = 0;
  int16_t m_nDrawLayerCountdowns[2] = {};
  int16_t m_nUpkeepCountdown = 0;
  int32_t m_nContingencyDelay = 0;
  int32_t m_bCursorItemReturned = 0;  // the held cursor item went back to the inventory screen
  int32_t m_bPerRunFlag = 0;
  int32_t m_nActionTargetIds[2] = {-1, -1};
  // Per-action state other parts read: the host-request and interaction
  // states and the casting flag (the walking's and the feedback limiters'
  // own are with the movement actions and the feedback lines).
  int32_t m_bHostRequestPending = 0;
  int32_t m_nInteractionRequest = 0;
  // The dialog actions' answers from the machine that controls the
  // listener: 0 none, 1 waiting, 2 confirmed, 3 refused (dialog start);
  // 0 none, 1 asked, 2 refused, 3 granted (conversation).
  int32_t m_nDialogStartState = 0;
  int32_t m_nConversationRequest = 0;
  int32_t m_bCastingBegun = 0;
  int32_t m_bEngaged = 0;
  uint8_t m_nMarkerFade = 0;
  uint32_t m_dwLastAITicks = 0;

  // --- The creature actions' operations (stand-ins in actions/).
  void AIUpdate() override;
  void StopAll(int32_t clearAll) override;
  // The running action id (0 none).
  virtual int32_t GetCurrentActionId() const;
  virtual void FreeQueuedPathPieces() { ClearPathLists(); }

  // ===== Combat, weapon hits, conversation breaks, rest healing, small
  // queries and the debug dump (GameSpriteToHit.cpp, GameSpriteDamage.cpp,
  // GameSpriteSwing.cpp, GameSpriteQueries.cpp, GameSpriteContainers.cpp,
  // GameSpriteDebugDump.cpp; the actions' operations they call are
  // stand-ins in actions/).

  // The 56-byte item ability as the combat code reads it; a missing
  // ability is the built-in fist (melee, range 1, one d2, crushing).
  struct WeaponAbility {
    bool present = false;
    uint8_t type = 1;
    uint8_t targetType = 0;
    uint16_t range = 1;
    uint8_t launcherKind = 0;
    uint8_t speed = 0;
    int16_t thac0Bonus = 0;
    uint8_t diceSides = 2, diceCount = 1;
    int16_t damageBonus = 0;
    uint8_t altDiceSides = 0, altDiceCount = 0;
    int8_t altDamageBonus = 0;
    uint16_t damageType = 2;
    uint16_t effectCount = 0;
    uint16_t maxCharges = 0;
    uint32_t flags = 0;
    uint16_t projectile = 0;
    static WeaponAbility From(const uint8_t* record);
  };
  static WeaponAbility GetWeaponAbility(CItemInstance* item, int32_t index);

  // --- The to-hit roll. `critical` is set to 1 on a critical hit and back
  // to 0 when the target is protected; hand 0 is the main hand.
  bool RollToHit(CGameSprite& target, CItemInstance& weapon, int16_t abilityIndex, int32_t* critical, int32_t hand);
  bool IsProtectedFromCriticalHits();
  // The +4 of striking a target that cannot strike back in melee.
  bool EarnsAttackOfOpportunity(CGameSprite& target, const WeaponAbility& ability);
  bool IsHatedRaceOf(CGameSprite& target);
  // Whether a breakdown line may go out now (option on, interaction mode
  // neither 386 nor 1282); PostCombatBreakdown posts it.
  bool ShowsCombatBreakdown() const;
  void PostCombatBreakdown(const CString& text);

  // --- Damage and the swing.
  CActiveEffect* RollDamage(CItemInstance* weapon, CItemInstance* launcher, int16_t abilityIndex, int32_t critical,
                            const CScriptObjectSpec& targetSpec, int16_t targetFacing, int16_t directionToTarget,
                            CGameSprite& target, int32_t offHand);
  void PickSwingSound(CItemInstance* weapon, CItemInstance* launcher);
  int16_t ResolveSwing(CGameSprite& target);
  void LoadProjectileEffects(class CProjectileBase* projectile, CItemInstance* item, int16_t abilityIndex,
                             const CPoint& targetPoint, int32_t value);
  // Delivers one weapon-ability effect by its target type, as the melee hit
  // does (the effect is consumed).
  void DeliverHitEffect(CActiveEffect* effect, CGameSprite& target);
  int16_t m_nAttackFrame = -2;  // -1 asks for a round, -2 a round finished (none yet)
  int16_t m_nAttackSpeed = 0;
  uint8_t m_bSwingNow = 0;
  int32_t m_bOffHandAttack = 0;
  int32_t m_bInAttack = 0;
  int32_t m_nHalfAttackCounter = 0;
  struct ProjectileDelete {
    void operator()(class CProjectileBase* projectile) const;
  };
  std::unique_ptr<class CProjectileBase, ProjectileDelete> m_pProjectile;
  // The effect resource a backstab sends to its victim (none: empty).
  CResRef m_backstabEffect;
  // What the last swing sound was (for tests and the log): resource and channel.
  CResRef m_lastSwingSound;
  int32_t m_nLastSwingChannel = -1;
  CString m_sLastDamageText;
  // Who struck this creature last (set by the swing's message).
  int32_t m_nLastAttackerId = -1;
  CString m_sLastToHitText;

  // --- The actions' operations the swing and the queries call
  // (actions/GameSpriteActions.cpp, actions/GameSpriteAttack.cpp).
  virtual bool UseItemCharge(int16_t slot, int16_t ability);
  // The on-hit spells of the live statistics whose source kind, item and
  // ability filters fit are cast at the victim: condition 9 entries only
  // on a critical, other conditions only on a plain hit, -1 on both. Kind 0
  // (a hit) also shakes the screen and shows feedback 2.
  virtual void CastHitSpells(CGameSprite& victim, int32_t critical, uint16_t itemType, uint8_t abilityType,
                             int32_t sourceKind);
  void ApplyCriticalConsequences(CGameSprite& victim, int32_t critical, uint16_t itemType, uint8_t abilityType,
                                 int32_t sourceKind) {
    CastHitSpells(victim, critical, itemType, abilityType, sourceKind);
  }

  // --- The attack actions (actions/GameSpriteAttack.cpp).
  // Actions 3 and 98 (and 105's first stage): checks the target and the
  // weapon, swings in reach and sight, walks closer otherwise.
  uint16_t AttackTarget(CGameSprite* target);
  // The reach of the ability between the two, one cell more while engaged.
  bool IsWithinReach(CGameSprite& target, const uint8_t* ability);
  void StartBattleMusic(CGameSprite* target);
  void BattleCry();
  uint16_t SwingAt(CGameSprite& target, bool retargeting);
  int32_t m_nNoAreaWait = 0;
  int16_t m_nBlockedSightCount = 0;
  uint16_t m_nLastAttackActionId = 0;
  CScriptObjectSpec m_unreachableSpec = CScriptObjectSpec::NOONE;
  virtual void TurnHostile();
  // Actions 29, 184, 354 and 355: runs away from the threat, leaves the
  // area when it can (not 354, 355, nor a party member) and strikes at
  // enemies in reach on the way (actions/GameSpriteFlee.cpp).
  uint16_t Flee(CAreaObject* threat);
  // Updates spent fleeing; cleared when a flee ends by its duration, left
  // as it stands when another action replaces the flee.
  int16_t m_nFleeCounter = 0;
  CPoint m_ptFleeDestination{-1, -1};
  // 1: a creature that flees over the area's edge is removed rather than
  // sent to another area.
  uint16_t m_nRemoveWhenFleeing = 0;
  // Travel through a region to its destination area's entrance
  // (actions/GameSpriteTravel.cpp): 0xFFFE when the entrance is not found.
  virtual uint16_t UseTravelRegion(CAreaObject* region, int32_t delay);

  // --- Casting visuals, sounds and caster level
  // (actions/GameSpriteCastingVisuals.cpp).
  // The casting sound ("CHA_" gender, kind, two digits by the casting
  // animation), the glow and the spell's casting effects.
  void BeginCastingEffects(CSpellRef& spell, const uint8_t* ability, const CPoint& target);
  // The spell's completion sound on the casting channel, cutting off the
  // casting sound.
  void PlaySpellCompletionSound(CSpellRef& spell, const uint8_t* ability);
  // In cells, two beyond the range of the ability the caster level reaches.
  bool IsInSpellRange(CSpellRef& spell, const CPoint& point);
  // At least 1: priest spells the priest caster level, wizard spells the
  // arcane one (moved by the LVLModWM cell for a wild caster, never below
  // the spell level's minimum), others the average level.
  virtual int16_t GetCasterLevel(const CResRef& spell, int32_t withModifier) const;
  // Statistic 53 for wizard spells, 54 for priest spells, the innate
  // percentage for type 5, else 100.
  int32_t GetDurationPercentage(uint16_t spellType) const;
  // Each posts an effect to the creature itself only when there is
  // something to remove (opcodes 136 and 160).
  virtual void RemoveInvisibility();
  virtual void RemoveStatProtection();
  void PostSelfEffect(uint16_t opcode);
  CResRef CastingSoundName(uint16_t spellType, uint16_t animation, int32_t castingTime) const;
  void PlayCastingChannelSound(const CResRef& name);
  CSound m_castingSound;

  // --- The creature's cast actions (actions/GameSpriteCasting.cpp): 31
  // and 191 at an object, 95 and 192 at a point, in phases over many
  // updates (turning, approaching, waiting for the casting period, the
  // casting time, the release).
  uint16_t CastSpellAction(CAreaObject* target);
  uint16_t CastSpellPointAction();
  // --- Item use (actions/GameSpriteItemUse.cpp): actions 34 at an object
  // and 97 at a point. The item is found by name (lowest slot) or by slot,
  // the user walks into range, turns, waits for a free casting period and
  // the use time, then releases the ability, plays the item's sequence and
  // spends the charge.
  uint16_t UseItemAction(CAreaObject* target);
  uint16_t UseItemPointAction();
  // The item chosen for the action (forgotten on its first run), its slot
  // and ability; the reached flag once the user stood in range and turned.
  CItemInstance* m_pItemInUse = nullptr;
  int16_t m_nItemInUseSlot = -1;
  int16_t m_nItemInUseAbility = 0;
  int32_t m_bUsePositionReached = 0;
  // Clears the ready bit of the first ready memorised copy of the spell
  // (classes 19 and 21 spend by level); false when none can be spent.
  bool SpendMemorizedSpell(CSpellRef& spell);
  // The spell of the cast in progress (empty: none), released when another
  // action becomes current; the caster level fixed for it.
  CResRef m_castingSpell;
  int16_t m_nCastLevel = 0;
  // Set when an effect that disturbs casting is applied; cleared by the AI
  // update.
  int32_t m_bCastingDisturbed = 0;
  // Further targets and points of the game's multi-target selection.
  std::vector<int32_t> m_extraTargets;
  std::vector<CPoint> m_extraPoints;

  // --- The wild surge (actions/GameSpriteSurge.cpp).
  // 0: the cast does not surge; 1: the surge was absorbed (feedback 69,
  // one use of each opcode-299 guard spent) and the cast goes on; 2: the
  // random outcome takes the cast's place. `noSurge` is the action's number 2.
  int32_t SurgeTest(CSpellRef& spell, int32_t noSurge);
  // Rolls the outcome (and its further rolls) of a surged cast of the spell
  // at the target or, without one, the point; always 0xFFFF.
  uint16_t RollCastOutcome(CSpellRef& spell, CAreaObject* target, const CPoint& point, int32_t surge);
  // The die of one surge roll before its additions: 0..99 from the shared
  // generator.
  virtual int32_t DrawSurgeRoll();
  // What the last surge did, for the log and tests: each roll, each visual.
  std::vector<int32_t> m_surgeRolls;
  std::vector<CResRef> m_surgeVisuals;
  int32_t m_nSurgeWeather = 0;
  CResRef m_lastCastingSound, m_lastCompletionSound;
  // Pre-rolled 0..19 dice of wild casters: the column of LVLModWM and the
  // surge chance.
  uint8_t m_nLevelModDie = 0;
  uint8_t m_nSurgeDie = 1;

  // --- The creature's feedback lines (actions/GameSpriteFeedback.cpp).
  // The one way a line about this creature reaches the message window: the
  // kind picks the engine strings, the values fill them (their meaning
  // depends on the kind), the option's bits filter the kinds, and the line
  // is shown here only or posted for every machine. While the game holds
  // lines back (interaction modes 0x182 and 0x502) the report waits in
  // `m_deferredFeedback`, except kinds 36, 48 and 50.
  virtual void BuildFeedbackText(int32_t kind, int32_t value1, int32_t value2, int32_t value3, int32_t strref,
                                 int32_t value4, const CString& text);
  // The AI update's share: the waiting reports go out once the holding
  // mode has ended; the two limiters' delays fall by one per update; making
  // an action current clears the limiters' flags.
  void ReplayDeferredFeedback();
  void LowerFeedbackDelays();
  void ResetFeedbackLimiters();
  struct DeferredFeedback {
    int32_t kind = 0;
    int32_t value1 = 0, value2 = 0, value3 = 0, strref = -1, value4 = 0;
    CString text;
  };
  std::vector<DeferredFeedback> m_deferredFeedback;
  // Kinds 14 and 15 (a walk that shows or fails): a shown line sets the
  // flag and a delay of 100 updates; while either holds the kind is quiet.
  int32_t m_bMoveFeedbackShown = 0, m_nMoveFeedbackDelay = 0;
  int32_t m_bMoveFailFeedbackShown = 0, m_nMoveFailFeedbackDelay = 0;

  // --- The creature's queries (actions/GameSpriteControl.cpp).
  // Whether the player may order the creature now; ignoreOwner answers for
  // another player's creature as for one's own.
  virtual bool CanBeControlled(int32_t ignoreOwner) const;
  // Whether an arriving effect may apply (the effects' take-hold test).
  bool AcceptsEffect(const CActiveEffect& effect) const;
  // A talking action gives way to the no-action record and the walk stops.
  void CancelTalkAction();
  // Frees the shared-path arrays and empties both shared-path lists.
  void ClearPathLists();
  // False for a selected weapon that may not be put away (item flag 0x10),
  // which is then shown for what it is (instance flag 0x1).
  bool IsSelectedWeaponFree();
  int32_t HasFlaggedEquipment() { return IsProtectedFromCriticalHits() ? 1 : 0; }
  // Live state 0x4 or 0x80000000, or 0x2 while the frenzy flag is set.
  bool IsFrenzied() const;
  // The creature may act on its own: no script-suspending cut-scene, not in
  // a dialog, the current action not marked (flag bit 0x1).
  bool MayActOnOwn() const;
  // The pointer's text over the creature and the save and rest check: true
  // with -1 when nothing stands in the way, else false with the reason
  // (0xF0037D an enemy close by, 0xF00378 busy, 0xF0037E out of control).
  bool CanSaveGame(uint32_t& outStrref, uint8_t ignored, uint8_t hostileCheck) override;
  // Fields the queries read that the forced actions write.
  int32_t m_nSpecialCountdown = 0;   // lowered by the AI update while the world clock runs
  uint32_t m_dwSpecialFlags = 0;      // bit 0x1 lifts the countdown's script gate
  // --- Set by game messages (game/EffectNetMessages.cpp, ActionNetMessages.cpp).
  // The state switch a script turns on and off, its level (1..5) and its byte.
  uint32_t m_nStateSwitch = 0;
  uint32_t m_nStateSwitchLevel = 0;
  uint8_t m_bStateSwitch = 0;
  // The special script slot (the one the party leader's "PLAYER1D" fills).
  std::shared_ptr<CScript> m_pSpecialScript;
  // Ends an attack-like current action: the no-op action becomes current
  // and the creature's queue is cleared through a message. Other actions
  // (walking among them) go on.
  void StopAttack();
  static bool IsStoppableAttack(uint16_t id);
  int32_t m_bFrenzyFlag = 0;

  // --- Conversation breaks and rest healing.
  void InterruptConversation(int32_t flag);
  // True when the healer spent at least one memorised entry.
  bool ReceiveRestHealing(int32_t healerId, int32_t extraHitPoints, int32_t eachSpellAsItself);
  int32_t GetRestHealingPotential(int32_t base);
  // The rest's names for the same two operations.
  int32_t GetRestHealingCapacity(int32_t hitPoints) { return GetRestHealingPotential(hitPoints); }
  void RestoreMemorizedSpells() { RefreshMemorizedSpellsBySlots(); }
  int32_t m_nDialogRole = -1;  // no part in a dialog

  // --- Containers (item type 36) and their stores.
  int32_t AddItemToContainer(CItemInstance* item, uint16_t slot);
  uint32_t CountItemInAllContainers(const CResRef& name);
  int32_t UseUpItemInContainers(const CResRef& name, uint16_t count, int32_t ability);
  CItemInstance* TakeOneItemFromContainers(const CResRef& name);
  int32_t ReplaceItemInContainer(const CResRef& from, const CResRef& to, uint16_t slot);

  // --- Other queries and small operations.
  bool CanInteract() const;
  void AdjustAttackSequence(uint8_t& sequence);
  void RefreshQuickItemName(int32_t button);
  static void DestroyTemporary(CGameSprite* creature, int32_t slot, CItemInstance* item);
  bool IsPartyMemberOrListedNpc() const;
  int16_t FindIdentifyItem();
  static int32_t GetThiefSkillName(int32_t skill);
  static int32_t GetThiefSkillDescription(int32_t skill);
  void RemoveVisualEffectCell(const CResRef& name, int32_t mode);
  void SetDialogPair(int32_t inDialog, int32_t role);
  bool CanLearnSpell(const CActiveEffect& effect);
  void SortMemorizedSpells();
  CString GetClassText();
  int8_t GetLightLevel();
  // The luminance half of GetLightLevel for a lit colour (red low byte).
  static int8_t LightLevelOf(uint32_t colour);
  void RollAreaStrike();
  void SelectQuickWeapon(int32_t button);
  int32_t GetNameStrRef() const;
  int32_t GetThiefSkill(uint8_t skill, int32_t unused, bool baseOnly) const;
  bool IsSchoolSpecialist() const;
  bool HasSchoolKit(uint8_t school) const;
  void RefreshMemorizedSpellsBySlots();
  void RemoveBagItems();
  void RemoveStateOverlay(uint32_t id);
  void RemoveEffectsBySource(const CResRef& source);
  int16_t SetItemFlagsAction(const CScriptAction& action);
  void SetPortraitIconFlag(uint32_t value) { m_bPortraitIconFlag = value; }
  int32_t m_nControllerId = -1;
  int16_t m_nLastWeaponSlot = -1;
  int16_t m_nLastWeaponAbility = -1;
  uint8_t m_nActionFlag = 0;
  uint32_t m_bPortraitIconFlag = 0;

  // --- The debug dump and spoken lines. The area object's dump (nothing)
  // stays reachable beside the creature's own.
  using CScriptedObject::DebugDump;
  void DebugDump(const CString& caption, bool full);
  void DisplayStringWithName(int32_t nameStrRef, int32_t textStrRef, uint32_t nameColour, uint32_t textColour);
  float m_fAverageAIProcessing = 0.0f;


  // --- Members (presence and area).
  int32_t m_bOnSearchMap = 0;
  int32_t m_bLeftSearchMap = 0;
  int32_t m_nFixedX = 0;
  int32_t m_nFixedY = 0;
  CPoint m_ptLastVisionPoint{-1, -1};
  CPoint m_ptBlurTrail{-1, -1};
  CPoint m_ptPreviousPosition{-1, -1};
  // Where the creature stood for the tests of trigger regions and area
  // effects: set when it is placed in an area; an area detonation that
  // affects it moves it to its position, so the pulses in between pass over
  // it while it stays within their radius.
  CPoint m_ptTriggerPoint{-1, -1};
  int32_t* m_pPath = nullptr;  // owned cell numbers
  int16_t m_nPathLength = 0;
  int16_t m_nPathIndex = 0;
  CSearchRequest* m_pSearchRequest = nullptr;
  int32_t m_bCountedAsSeenEnemy = 0;
  uint8_t m_bCountedForInfravision = 0;
  uint8_t m_bVisionObserverHere = 0;
  CSound m_loopSound;
  CSound m_deathSound;
  CSound m_armorSounds[2];
  CSound m_footstepSounds[2];
  CSound m_overlaySound;
  int32_t m_nVisualEffectId = -1;
  int32_t m_bDeleteOnRemove = 1;
  int32_t m_bStopOnRemove = 1;
  int32_t m_bStateChanged = 0;
  struct ParticleFieldDelete {
    void operator()(CParticleField* field) const;
  };
  std::vector<std::unique_ptr<CParticleField, ParticleFieldDelete>> m_particleFields;
  int32_t m_bSummoned = 0;
  int32_t m_nSummonerId = -1;
  uint8_t m_bShimmer = 0;
  // Two marks that effects set on a creature and that the control link of
  // the creature bound to it reads (statistic 139 of the binder): while the
  // shimmer mark is set and the shimmer shows, the link's kind 1 posts no
  // shimmer again; while the hold mark is set, the link's kind 2 gives way
  // (the binder stops) instead of holding this creature.
  int32_t m_bLinkShimmerMark = 0;
  int32_t m_bLinkHoldMark = 0;
  // Set while the creature must keep its drawing layer: the sleeping pose
  // does not stand an awake creature up from the lying layer.
  int32_t m_bPoseLock = 0;

  // --- Members (facing and sequence).
  int16_t m_nTurnStep = 1;
  int16_t m_nHalfTurnCounter = 0;
  int32_t m_bShortPath = 0;
  uint8_t m_bBlur = 0;
  int16_t m_nRequestedSequence = -1;
  int16_t m_nFadeCounter = 0;
  int16_t m_nFlashTicks = 0;
  int32_t m_bFlashMarker = 0;
  uint8_t m_nTwitchCount = 0;
  uint32_t m_rgbFlashColor = 0x1E1EFF;  // red, green and blue 0x1E

  // --- Members (tick).
  mutable uint8_t m_nUpdatePhase = 0;
  mutable int32_t m_bNoticeCheckDue = 0;
  uint8_t m_bRefreshOnPath = 0;
  uint8_t m_bRefreshPending = 0;
  int32_t m_bPausedNoticeDone = 0;
  int32_t m_nTurnedEffectsTimer = 0;
  int32_t m_nActionBarTimer = 0;
  int32_t m_nEdgeMarkerCountdown = 0;
  int16_t m_nVoiceTimer = 0;
  int32_t m_nHighlightCountdown = 0;
  int16_t m_nLastSentHitPoints = 0;
  CSpriteSnapshotSent m_snapshotSent;  // net/NetMessageSpriteUpdate.h
  CSpriteSnapshotValues m_snapshotValues;
  int32_t m_bSpriteUpdatePending = 0;
  int32_t m_nSpriteUpdateDelay = 0;
  int32_t m_bSpriteUpdateHold = 0;
  int32_t m_bLieDownRequested = 0;
  int32_t m_bStandUpRequested = 0;
  int16_t m_nPendingLieDowns = 0;
  int16_t m_nPendingStandUps = 0;
  // Sleep (the effects' opcode 39): the asleep marker and the two counters
  // the waking rules count up from 0 while it is set.
  uint8_t m_bAsleep = 0;
  int32_t m_nWakeCounters[2] = {};
  // Cleared by a hold by creature type on a creature outside the party.
  uint8_t m_bDropFlag = 0;
  int32_t m_bRemovalRequested = 0;
  uint8_t m_bActionFlag = 0;
  int32_t m_bHovered = 0;
  uint8_t m_nLastAreaPartyCount = 0;
  int32_t m_bSeenTriggerSent = 0;
  int32_t m_nFallSpeed = 0;
  uint8_t m_nBouncesLeft = 3;
  int32_t m_nHoldStill = 0;
  int32_t m_nHoldStillObject = -1;
  // Values other machines set through the creature's state messages.
  uint32_t m_nSavedActionValue = 0;  // the saved action value its records carry
  uint8_t m_nScriptStateByte = 0;
  uint8_t m_nStoreMark = 0;
  uint8_t m_nPrevReactionBase = 10;  // the reaction base before the last change
  uint8_t m_bReactionChanged = 0;
  uint8_t m_bSelectable = 1;
  int32_t m_bDamageEnded = 0;
  int32_t m_nAIPacingCountdown = 0;
  uint8_t m_bHitVisualActive = 0;
  uint8_t m_bInDialog = 0;
  CPoint m_ptMarkerDestination{-1, -1};

  // --- Members (walking).
  CPoint m_ptWaypoint{0, 0};
  int32_t m_nStepX = 0;
  int32_t m_nStepY = 0;
  int32_t m_bPathFailed = 0;
  int32_t m_bSharpTurn = 0;
  uint32_t m_nBlockedSteps = 0;
  uint8_t m_nFootstepIndex = 0;
  uint32_t m_nFootstepCounter = 0;
  uint8_t m_bVisionCurrent = 1;
  int32_t m_bShareGroupPath = 0;
  int32_t m_nGroupPathValue = 0;
  CPoint m_ptGroupGoal{-1, -1};
  int32_t m_nNotifyOnPathId = -1;
  uint8_t m_bPathNotified = 0;
  double m_dDisplaceDuration = 0;
  double m_dDisplaceElapsed = 0;
  int16_t m_nDisplaceDistance = 0;
  int8_t m_nDisplaceArc = 0;
  double m_dDisplaceAngle = 0;

  // --- Members (bumping).
  int32_t m_bBlocking = 1;
  uint8_t m_nBumpCountdown = 0;
  CPoint m_ptBumpOrigin{-1, -1};
  int32_t m_bBumping = 0;

  // ===== Drawing: the body with its copies and overlays, the hit visual,
  // circles and health bars, chunks and damage visuals
  // (GameSpriteRender.cpp, GameSpriteHitVisuals.cpp, SelectionMarker.cpp,
  // CircleLayer.cpp, GameSpriteDebris.cpp). The environment comes from
  // vortan::CreatureDrawWorld() (CreatureDrawWorld.h).
  void Render(CGameArea* area, void* target) override;
  // The same through a viewport (tests, and the area's own drawing).
  void Render(CGameArea* area, IAnimationViewport& viewport);
  // Mirror-image copy `index` (offsets below); may add the highlight bit to
  // `flags`, which the body and later copies then carry.
  void DrawMirrorImage(int32_t index, const CRect& frame, const CPoint& centre, const CRect& view,
                       IAnimationViewport& viewport, uint32_t tint, bool dither, int32_t second, uint32_t& flags);
  // One cell at the foot point through the effect surface: flags + 0x88
  // with glow, else + 0x82 when translucent (also the alpha), else + 0x01.
  void DrawOverlayCell(IAnimationViewport& viewport, CVidCell& cell, uint32_t flags, bool glow, uint8_t translucent,
                       const CRect* occlusion, bool dither);
  // The area's hovered or picked object is this creature.
  bool IsHoverOrPicked() const;
  bool IsPickedHere() const;
  // The animation holder's answers: its override bytes when bits 0x01
  // (infravision) or 0x02 (blood colour) of the mask are set.
  bool IsDetectedByInfravision() const;
  uint8_t GetBloodColor() const;
  // What the action display, path lines and edge arrow draw (their own
  // piece fills them).
  virtual void DrawForcedOffscreenMarker(IAnimationViewport& viewport) { (void)viewport; }
  // The drawing's calls: the action display and the path lines draw
  // through the area's own viewport (GameSpriteActionDisplay.cpp).
  virtual void DrawActionDisplay(IAnimationViewport& viewport) { (void)viewport; DrawActionDisplay(); }
  virtual void DrawPathLines(IAnimationViewport& viewport) { (void)viewport; DrawPathLines(); }
  static constexpr int32_t kMirrorOffsets[8][2] = {{-25, 0}, {25, 0}, {0, -25}, {0, 25},
                                                   {-18, -18}, {18, 18}, {18, -18}, {-18, 18}};
  uint8_t m_nMirrorImages = 0;  // 0..8

  // --- What the damage and death effects keep on a creature (the effects
  // readme lists them).
  int32_t m_bHurt = 0;              // a blow landed; the two steps after it start again
  int32_t m_nHurtBlinkStep = 0;
  int32_t m_nHurtRecoverStep = 0;
  int16_t m_nHurtVoiceCountdown = 0;  // the next hurt voice of a wound that bleeds on
  int32_t m_bHitDisplay = 0;        // the hit-point display shows a fresh hit
  uint32_t m_hitDisplayColour = 0;
  int32_t m_bTakesNoDamage = 0;     // damage waits in the lists while set
  int32_t m_bTintRefresh = 0;       // the tint is recomputed at the next draw
  int32_t m_bInventoryChanged = 0;  // the inventory screens read the items again
  int32_t m_nDeathCountdown = 0;    // ticks until a dead body settles
  uint32_t m_nTimeOfDeath = 0;      // world time, for creatures whose flags ask
  int32_t m_bKillProtected = 0;     // set while a death runs, so no second one starts
  uint32_t m_nAnimationOverrideMask = 0;
  uint8_t m_nInfravisionOverride = 0;
  uint8_t m_nBloodColorOverride = 0;
  // Stands for the animation's personal space while mask bit 0x04 is set.
  uint8_t m_nPersonalSpaceOverride = 0;
  // Game time left until the trackers stop seeing the creature (a search
  // sets it; the map marks read it).
  int32_t m_nTrackingTimer = 0;
  // --- What the display and form-change effects keep (effects/EffectDisplay.cpp,
  // effects/EffectFormChange.cpp).
  uint8_t m_bEffectTextSuppressed = 0;  // no floating effect text over this creature
  uint8_t m_bVisualDeadCheck = 1;       // a visual effect on a dead creature ends unseen
  // m_bAnimationChanged (below, with the refresh flags): an effect has set the animation in this pass.

  // --- State overlays: each flag with its cell; turning one on resets its
  // cell (and, for sanctuary, minor globe and shield, stops the shared
  // overlay sound so the new one's starts on the next update).
  enum Overlay : uint8_t { kGrease, kSanctuary, kMinorGlobe, kShield, kEntangle, kWeb, kOverlayCount };
  void SetOverlay(Overlay which, bool on);
  uint8_t& OverlayFlag(Overlay which);
  CVidCell& OverlayCell(Overlay which);
  uint8_t m_bGreaseOverlay = 0, m_bSanctuaryOverlay = 0, m_bMinorGlobeOverlay = 0, m_bShieldOverlay = 0,
          m_bEntangleOverlay = 0, m_bWebOverlay = 0;
  CVidCell m_overlayCells[kOverlayCount];

  // --- The hit visual (m_bHitVisualActive counts its updates).
  // Kind 0 blood (size 3..7), 1 fire, 2 electricity, 3 fire in other
  // colours, 4 the damage table's resource only; replaces a running one.
  void AddBloodEffect(uint8_t kind, uint8_t size, uint8_t extraTicks);
  void DrawHitVisual(IAnimationViewport& viewport, const CRect* occlusion, bool dither);
  // Shows a visual resource on the creature through an opcode-215 effect.
  void PlayVisualEffectResource(const CResRef& resource);
  // A VVC or BAM joins the creature's attached composite (made on first use).
  void AttachVisualEffect(const CResRef& resource);
  void FreeHitDrops();
  // The drop grid: rows x slots entries (high byte sequence, low byte frame,
  // 0xFFFF empty; a row ends at its first empty slot) and their offsets.
  int32_t HitDropSlots() const { return int32_t(m_nHitDropBase) + int32_t(m_nHitDropRandom) - 1; }
  std::vector<uint16_t> m_pHitDropCells;
  std::vector<CPoint> m_pHitDropOffsets;
  uint8_t m_nHitDropSequences = 0;
  uint8_t m_nHitDropRows = 1;
  int8_t m_nHitDropBase = 0;
  uint8_t m_nHitDropRandom = 1;
  CVidCell m_vcHitDrops;
  CVidPalette m_hitDropPalette;
  uint32_t m_nHitDropFlags = 0;
  CVidCell m_vcHitImpact;
  CVidPalette m_hitImpactPalette;
  uint32_t m_nHitImpactFlags = 0;
  CRect m_rHitFrame;
  CPoint m_ptHitFrameCentre{0, 0};
  uint8_t m_nHitDropPlacement = 0;
  // Effects posted by PlayVisualEffectResource when the creature has no
  // message queue (tests read them; kept until taken).
  std::vector<std::unique_ptr<CActiveEffect>> m_unsentVisualEffects;

  // --- Circles and health bars.
  void DrawSelectionCircle();
  void DrawHealthBar();
  bool HasHiddenHitPoints() const;
  uint8_t GetCircleColorIndex() const { return m_colors[2]; }  // the major colour
  CSelectionMarker m_selectionMarker;
  // The destination marker starts in the selected style.
  CSelectionMarker m_destinationMarker = CSelectionMarker::Selected();
  uint8_t m_bControlOverride = 0;
  uint8_t m_bEnemyNearby = 0;
  int32_t m_nControlLockTime = 0;
  uint32_t m_nControlLockFlags = 0;
  uint8_t m_bShowDragDestination = 0;

  // --- Chunks and damage visuals.
  // Kind 0 and 1 burst into 10..25 pieces, 2 into seven and a particle
  // spray, 3 into none; every kind recolours and re-animates the creature.
  void ExplodeIntoChunks(uint8_t kind);
  // Kind 7 adds a particle spray; any other kind is a blood hit of that size.
  void AddDamageVisual(int32_t unused, int16_t direction, int16_t kind);
  // ===== State refresh, base statistics, weapon bonuses, inventory, quick
  // buttons, spell lists and class abilities (GameSpriteState.cpp,
  // GameSpriteBaseStats.cpp, GameSpriteWeaponBonuses.cpp,
  // GameSpriteInventory.cpp, GameSpriteQuickButtons.cpp, GameSpriteSpells.cpp,
  // GameSpriteClassAbilities.cpp).

  // --- Refresh's hold on a walk in progress: the per-tick step towards the
  // cell being walked to, made again at the current move scale (the walk's
  // own recompute between waypoints; GameSpriteWalk.cpp).
  void RecomputeWalkStep();

  // --- Refresh. The rebuild of the derived record: base statistics and
  // memorisation, statistics 55..57, the bonus record cleared, both effect
  // lists applied (again while they ask), the bonuses added. Its result is 1.
  int32_t RecomputeDerivedStats();
  int32_t RebuildDerivedStats() { return RecomputeDerivedStats(); }
  // Statistic 55: a paladin's level less 2 (never below 0); any other class
  // its priest level on the live record (0 for the classes without one).
  int16_t GetPaladinOrClassLevel() const;
  // The rule-table adjustments after a rebuild (nothing while reading a file).
  void ApplyDerivedRuleBonuses();
  int32_t HasStateOverlay(int32_t id) const;
  // Adds a state icon unless one of that id is listed.
  void AddStateOverlay(int32_t id);
  // The creature's two effect lists: the equipped list holds the effects in
  // force while an item is worn (timing mode 2), the timed list every other
  // effect. Both are rebuilt over in that order on each statistics rebuild.
  CEffectList& EquippedEffects() { return m_equippedEffects; }
  CEffectList& TimedEffectList() { return m_timedEffects; }
  CEffectList m_equippedEffects;
  CEffectList m_timedEffects;
  // Puts an effect into the list its selector and timing mode choose
  // (selector 1 and any mode but 2: the timed list); a dead creature keeps
  // only stored variables in its timed list and destroys the rest. Takes
  // ownership; false when the effect was destroyed.
  bool FileEffect(CActiveEffect* effect, uint8_t list);
  // What the action code and the screens do with the refresh's requests;
  // until they arrive the calls are recorded. The protection visuals are
  // attached (and their names recorded).
  virtual void ShowStateFeedback(int32_t kind, int32_t strref, const CString& text) {
    (void)strref, (void)text;
    m_stateFeedbackLog.push_back(kind);
  }
  // The forced-action convention (ForceAction): the action (0: the empty
  // action) with its first number at the head of an emptied queue, a
  // response marked queued. Clearing the queue keeps the current action.
  void ForceActionAtHead(int16_t action, int32_t number) {
    ForceAction(CScriptAction(uint16_t(action), CScriptObjectSpec::ANYONE, number, 0, 0));
  }
  void ClearActionQueue() { ClearActions(0); }
  virtual void AttachProtectionVisual(const char* name) {
    m_attachedVisuals.emplace_back(name);
    AttachVisualEffect(CResRef(name));
  }
  // The action bar rebuilt in its state, or (restore) sent back to its
  // previous state; counted.
  virtual void RebuildActionBar(bool restore);
  virtual void RunFollowUpRefresh() {}
  virtual void RunRefreshCompletion() { ++m_nRefreshCompletions; }
  std::vector<int32_t> m_stateFeedbackLog;
  std::vector<CString> m_attachedVisuals;
  int32_t m_nActionBarRebuilds = 0, m_nRefreshCompletions = 0;
  uint32_t m_nRebuilds = 0;       // rebuilds run
  // A rebuild is walking the effect lists; one asked for meanwhile waits
  // for the running rebuild's next pass.
  uint8_t m_bRebuilding = 0, m_bRebuildAgain = 0;
  uint32_t m_nRefreshPasses = 0;  // passes run (rebuilding or not)
  int32_t m_bRefreshRequested = 0;
  int32_t m_bRefreshWhenModeEnds = 0;
  int32_t m_bColourEffectsChanged = 0, m_bColoursChanged = 0, m_bRecolourWanted = 0, m_bAnimationChangeWanted = 0;
  // Set by the effects that change the body (the next rebuild's restore is
  // m_bAnimationChangeWanted) and by the stone effect once it has run here.
  uint8_t m_bAnimationChanged = 0, m_bStoneDone = 0;
  int16_t m_nPrevMoveScale = 0;
  uint32_t m_nPrevState = 0;
  CCreatureFileMemorizedSpellLevel m_prevMemorization[16];
  int32_t m_bPrevRefreshValid = 0;
  uint32_t m_nLastInventoryWeight = 0;
  uint32_t m_nLastRegenerationTime = 0;
  int32_t m_bLevelUpAnnounced = 0;
  int32_t m_bStatsRebuilt = 0;
  int32_t m_nHighestHitPoints = 0x7FFF;
  uint32_t m_nSentByteEntryCount = 0, m_nSentColourEntryCount = 0, m_nSentWeaponImmunityCount = 0;
  // The count of AI updates that the periodic work (morale, fatigue, the
  // refresh's phase) is keyed on is the scripted object's m_nUpdateCount.
  uint8_t m_nUpdateMask = 1;
  std::vector<CStateOverlay> m_stateOverlays;

  // --- Base statistics and queries (GameSpriteBaseStats.cpp).
  // 0xFFFF when the id has a field (set or added, cut to its width, then a
  // refresh), 0xFFFE and nothing changed otherwise.
  uint16_t SetBaseStat(int32_t id, int32_t value, int32_t mode);
  // 1 when the creature keeps its nerve.
  int32_t CheckMorale();
  int32_t TestMorale() { return CheckMorale(); }
  void UpdateFatigue();
  // 1 when a casting goes through; its negation is the disruption test.
  int32_t PassesConcentrationCheck();
  int32_t CheckSpellDisruption() { return PassesConcentrationCheck() ? 0 : 1; }
  int32_t GetNumWeaponSlots() const;
  int32_t GetBackstabMultiplier() const;
  int32_t GetClassRacePercent() const;
  int32_t GetSearchSkill() const { return GetClassRacePercent(); }
  // The party slot + 7, or 13 outside the party.
  int32_t GetSoundChannel() const;
  int32_t GetVoiceChannel() const { return GetSoundChannel(); }
  // The kit word (file 0x244 high, 0x246 low).
  uint32_t GetKitWord() const;
  int32_t m_nInterruptionThreshold = 0;  // set by a script action, compared by three triggers
  uint32_t m_nLastRestTime = 0;          // game time of the last rest
  int32_t m_nCastingSpellLevel = 0;      // level of the spell being cast (0: none)

  // --- Weapon bonuses (GameSpriteWeaponBonuses.cpp).
  void ComputeWeaponBonuses();
  void ComputeHandBonuses(CItemInstance* item, int32_t hand);
  void ApplyHalfAttackRule();
  int32_t GetMinDamage(int32_t hand);
  int32_t GetMaxDamage(int32_t hand);
  // The first damage effect (opcode 12) of the ability: its first parameter
  // added to bonus, its dice; 0 when none, or when opcode 318 or 324 comes first.
  static int32_t GetAbilityDamageEffect(CItemInstance* item, int32_t ability, int32_t effectCount, int32_t& bonus,
                                        int32_t& diceCount, int32_t& diceSize);
  static int32_t FindDamageEffectDice(CItemInstance* item, int32_t ability, int32_t effectCount, int32_t& bonus,
                                      int32_t& diceCount, int32_t& diceSize) {
    return GetAbilityDamageEffect(item, ability, effectCount, bonus, diceCount, diceSize);
  }
  // Proficiencies (actions/GameSpriteSpellMemory.cpp): statistics 89..134
  // hold a lower field (bits 0..2) and an upper one (bits 3..5), stored by
  // the creature's opcode-233 effects; ids 0..7 are the file's legacy bytes
  // (read-only); any other id answers -1 and is ignored by the setters.
  virtual int32_t GetProficiency(int32_t id) const;
  int32_t GetProficiencyUpper(int32_t id) const;
  void SetProficiency(int32_t id, int32_t value, bool refresh);
  void SetProficiencyUpper(int32_t id, int32_t value, bool refresh);
  void MergeProficiencyFields(int32_t id);
  void MergeAllProficiencyFields();
  void SwapAllProficiencyFields();
  void SwapProficiencyFields() { SwapAllProficiencyFields(); }
  void StoreProficiency(int32_t id, int32_t statValue, int32_t fieldValue, bool refresh);
  // Spell memory (the same file): usable again, kept within the slots,
  // spent without a cast (action 147), cleared.
  void RefreshMemorizedInnateSpells();
  void RefreshMemorizedWizardSpells();
  void RefreshMemorizedPriestSpells();
  void ClampMemorizedToSlots();
  // Memorised entries past a level's slots (the live statistics' count)
  // leave the level, the last memorised first.
  void PruneWizardMemorization();
  void PrunePriestMemorization();
  uint16_t ExpendSpellByName(const CResRef& name);
  uint16_t ExpendSpellAction();
  void ForgetAllWizardSpells();
  void ForgetAllPriestSpells();
  void ClearMemorizedWizardSpells();
  void ClearMemorizedPriestSpells();
  // The proficiency with an item: by its type's legacy proficiency and by
  // its proficiency byte, the better of the two when either is positive
  // (actions/GameSpriteWeapons.cpp); negative only for party members.
  virtual int32_t GetItemProficiency(CItemInstance* item) const;
  CString m_sToHitTextRight, m_sToHitTextLeft, m_sDamageTextRight, m_sDamageTextLeft;

  // --- Inventory (GameSpriteInventory.cpp). Slots outside 0..38 are refused.
  void EquipItem(int32_t slot, bool flag);
  void EquipAllItems(bool flag);
  void UnequipItem(int32_t slot, bool flag);
  void UnequipAllItems(bool flag);
  void RemoveItemFromSlot(int32_t slot, bool respectNoRemove);
  int32_t FindItemSlot(const CResRef& name, int32_t n, bool skipBackpack, bool onlySelectedWeapon);
  uint16_t CountItems(const CResRef& name);
  uint32_t GetInventoryWeight();
  int32_t GetWeightAllowance() const;
  void CountBackpackItems(int32_t& count, int32_t& size);
  // The launcher item and its slot for a ranged ability (null, slot 0: none).
  CItemInstance* FindLauncher(const uint8_t* ability, int32_t& slot);
  bool IsRangedWeaponSelected(uint16_t offItemType);
  bool HasItemOfType(uint16_t type, bool equippedOnly);
  bool HasItemWithFlags(uint32_t bits, bool skipFlagged);
  bool HasQuickWeaponOfType(uint16_t type);
  // Takes up to count items of that name out of the containers in slot
  // order; the slot of the container that completed the count, else -1.
  int32_t TakeItemFromContainers(const CResRef& name, int32_t count, int32_t flag);
  uint32_t CountItemInContainers(const CResRef& name, uint32_t maximum, uint16_t slot);
  bool IsAttacking() const;
  // --- Weapon choice (actions/GameSpriteWeapons.cpp). Selecting answers 1
  // when the selection took effect (or stood already), 0 when it failed and
  // the previous weapon (restore) or the fist came back; `check` refuses to
  // put away an item that cannot be put away (feedback 12).
  virtual int32_t SelectWeaponAbility(int32_t slot, int32_t ability, int32_t check, int32_t restore);
  // -1 after selecting the best-scoring melee ability of the quick weapons
  // (else the fist); -2, nothing changed, while the magic slot holds an item.
  virtual int16_t SelectBestMeleeWeapon();
  // 0xFFFF after choosing ammunition with its launcher, a ranged quick
  // weapon or else the best melee weapon; 0xFFFE while the magic slot or
  // an off-hand weapon that cannot be put away blocks the choice.
  uint16_t SelectRangedWeapon();
  // Picks the ammunition for a launcher that ran out (the preferred name
  // first, then the fullest stack); without any the launcher's own ranged
  // ability or the best melee weapon is selected.
  void ReloadLauncher(CItemInstance* launcher, const CResRef& preferred);
  // The style statistic 111..114 of the selected weapon and its level; -1
  // for the fist, a ranged ability or none.
  int32_t GetFightingStyle(int32_t& level);
  int32_t GetWeaponStyle(int32_t& level) { return GetFightingStyle(level); }
  // Kind 0 needs nothing; kinds 1..3 their launcher type in the given
  // launcher, else among the quick weapons.
  bool PassesLauncherTest(const uint8_t* ability, CItemInstance* launcher);
  int32_t m_nRecordedActionId = 0;

  // --- Quick buttons (GameSpriteQuickButtons.cpp).
  void SetQuickWeaponButton(int32_t index, const CButtonData& button);
  void SetQuickItemButton(int32_t index, const CButtonData& button);
  // A new list (null when empty); an empty weapon slot with location 1
  // gives the fist's list.
  std::unique_ptr<std::vector<CButtonData>> GetItemButtonList(int32_t slot, uint8_t location, uint16_t index);
  std::unique_ptr<std::vector<CButtonData>> GetSpellButtonList(int32_t kind, bool onlyFirst);
  // The index of the first entry after the priest spells in the last full
  // spell list built (0 for another kind).
  int32_t m_nSpellListSecondGroup = 0;
  std::unique_ptr<std::vector<CButtonData>> GetSpecialAbilityButtons();
  void GetQuickWeaponButton(int32_t index, CButtonData& out);
  void UpdateQuickButtonUses(const CButtonData& key, int32_t delta, bool clear, bool clearAtZero);
  // 1 when there is nothing to target.
  int32_t PrepareButtonTarget();
  void UseQuickItemButton(int32_t index, bool preview);
  void UseItemButton(const CButtonData& button, bool preview);
  void UseQuickSpellButton(int32_t index, bool preview);
  void UseSpellButton(const CButtonData& button, bool preview);
  void UseSpecialButton(const CButtonData& button, bool preview);
  void UseItemAbilityNow(const CResRef& name, int32_t slot, int32_t index);
  // Whether the action bar shows this creature alone.
  bool ActionBarShowsOnlyThis() const;
  std::vector<CButtonData> m_specialAbilities;
  // The spells an effect offers to choose from on the action bar (none
  // until one does); a new list replaces the previous one.
  void SetSpellChoiceList(std::unique_ptr<std::vector<CButtonData>> list) { m_spellChoices = std::move(list); }
  std::unique_ptr<std::vector<CButtonData>> m_spellChoices;

  // --- Spell lists (GameSpriteSpells.cpp). Level indices count from 0 and
  // are refused outside the list's range.
  const CCreatureFileKnownSpell* GetKnownPriestSpell(int32_t level, int32_t n) const;
  const CCreatureFileKnownSpell* GetKnownWizardSpell(int32_t level, int32_t n) const;
  const CCreatureFileKnownSpell* GetKnownInnateSpell(int32_t level, int32_t n) const;
  CCreatureFileMemorizedSpell* GetMemorizedPriestSpell(int32_t level, int32_t n);
  CCreatureFileMemorizedSpell* GetMemorizedWizardSpell(int32_t level, int32_t n);
  CCreatureFileMemorizedSpell* GetMemorizedInnateSpell(int32_t level, int32_t n);
  static int32_t SpellListIndexOf(const CResRef& name, const std::vector<CCreatureFileKnownSpell>& list);
  int32_t FindKnownPriestSpellIndex(const CResRef& name, int32_t level) const;
  int32_t FindKnownWizardSpellIndex(const CResRef& name, int32_t level) const;
  // Available copies of that name at the level (1-based); an empty name
  // takes the first available copy's name.
  uint8_t HasMemorizedPriestSpell(int32_t level, const CResRef& name);
  uint8_t HasMemorizedWizardSpell(int32_t level, const CResRef& name);
  static int32_t GetMinCasterLevel(int32_t spellLevel, int32_t kind);
  void AddKnownSpell(const CResRef& name, bool feedback);
  void AddAllPriestSpells();
  static int32_t RemoveSpellFromList(const CResRef& name, std::vector<CCreatureFileKnownSpell>& list);
  int32_t RemoveKnownPriestSpell(const CResRef& name, int32_t level);
  int32_t RemoveKnownWizardSpell(const CResRef& name, int32_t level);
  int32_t RemoveKnownInnateSpell(const CResRef& name, int32_t level);
  void SetPriestSpellSlots(int32_t level, int32_t number);
  void SetWizardSpellSlots(int32_t level, int32_t number);
  void SetInnateSpellSlots(int32_t level, int32_t number);
  int32_t MemorizeSpell(int32_t knownIndex, int32_t& outIndex, const std::vector<CCreatureFileKnownSpell>& known,
                        CCreatureFileMemorizedSpellLevel* count, const CCreatureFileMemorizedSpellLevel* limit);
  int32_t MemorizePriestSpell(int32_t level, int32_t knownIndex, int32_t& outIndex);
  int32_t MemorizeWizardSpell(int32_t level, int32_t knownIndex, int32_t& outIndex);
  int32_t MemorizeInnateSpell(int32_t level, int32_t knownIndex, int32_t& outIndex);
  void ExpendMemorizedPriestSpell(int32_t level, const CResRef& name, bool useException);
  void ExpendMemorizedWizardSpell(int32_t level, const CResRef& name, bool useException);
  void RestoreMemorizedPriestSpell(int32_t level, const CResRef& name, bool useException);
  void RestoreMemorizedWizardSpell(int32_t level, const CResRef& name, bool useException);
  void ExpendSpell(const CResRef& spell, bool restore);
  void ChangeMemorizedSpellUse(const CResRef& spell, bool restore) { ExpendSpell(spell, restore); }
  int32_t RemoveMemorizedPriestSpellCopies(int32_t level, const CResRef& name);
  int32_t RemoveMemorizedWizardSpellCopies(int32_t level, const CResRef& name);
  int32_t RemoveMemorizedInnateSpellCopies(int32_t level, const CResRef& name);
  int32_t RemoveMemorizedPriestSpell(int32_t level, int32_t n);
  int32_t RemoveMemorizedWizardSpell(int32_t level, int32_t n);
  int32_t RemoveMemorizedInnateSpell(int32_t level, int32_t n);
  void RemoveMemorizedSpell(const CResRef& name);
  void AddInnateAbilities(int32_t variant);
  void UpdateClassInnateAbilities();
  void SetModalState(uint8_t state, bool refresh);
  // The creature actions' spell services (kept here until they arrive).
  virtual void ClearInnateSpells();
  virtual uint32_t GetKitFlags() const;
  virtual int16_t GetCasterLevelFor(const CResRef& spell) const;

  // --- Class abilities (GameSpriteClassAbilities.cpp). A negative number
  // of levels other than -1 (all) applies nothing.
  void AddClassAbilities(uint8_t baseClass, int16_t levels, bool feedback);
  void RemoveClassAbilities(uint8_t baseClass, int16_t levels);
  void AddClassAbilitiesForLevels(const CCreatureStats& previous, bool feedback);
  void RemoveClassAbilitiesForLevels(const CCreatureStats& previous);
  void UpdateMonkFist();
  int32_t GetLayHandsAmount() const;
  // Casts the spell on the creature itself (the script engine's cast; kept
  // as a record until it arrives).
  virtual void CastSpellOnSelf(const CResRef& spell) {
    m_spellsCastOnSelf.emplace_back(spell);
    CastSpellOnObject(spell, this, false, -1, nullptr, false, true);
  }
  std::vector<CResRef> m_spellsCastOnSelf;
  // A level-up spell choice left for later: its flag, and the picks still
  // owed per spell level (the record screen offers them again).
  uint8_t m_bPendingLevelUpSpells = 0;
  uint8_t m_abPendingLevelUpSpells[10] = {};
  // Set while character generation builds or changes this creature.
  uint8_t m_bInCharacterGeneration = 0;
  // The last level-up hit-point roll and the three levels it was rolled
  // for: leaving and re-entering a level up for the same levels rolls no
  // new hit points.
  uint16_t m_anHitPointRollLevels[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  int32_t m_nHitPointRoll = 0;
  // ===== Mouse, selection, voices, action display, portraits and body
  // colours (GameSpriteMouse.cpp, GameSpriteVoices.cpp,
  // GameSpriteActionDisplay.cpp, GameSpritePortrait.cpp, BodyColors.cpp).

  // --- Pointer and selection.
  // Over the creature: seen, present, alive, not a shimmering invisible
  // enemy, statistic 169 clear, and inside the animation's bounding
  // rectangle cut by the ground ellipse of its right edge, or above that
  // rectangle inside the figure's drawn frame.
  bool IsOver(const CPoint& point) const override;
  // The drag rectangle (widened by one right and down) meets the placed
  // bounding rectangle.
  bool IsInRect(const CRect& rect) const override;
  bool IsInArea() const override;
  void OnLeftButtonClick(const CPoint& point) override;
  void OnRightButtonClick(const CPoint& point) override;
  void SetCursor(int32_t hoverTime) override;
  // `reason` (may be null) is set to -1; the refusals give no other reason.
  bool IsSelectable(bool allowDead, int32_t* reason = nullptr) const;
  void Select();
  virtual void Deselect();
  // The notice a party member or listed creature raises for an auto-pause
  // reason bit (0x100 always, the others only when the options' mask has
  // them); stored in the world screen.
  void OnAutoPause(uint32_t reason) override;
  static uint32_t AutoPauseStrref(uint32_t reason);
  // The name strref, or -2 minus the portrait slot without one.
  // A creature no order of the party may reach by a plain click.
  bool IsStranger(bool forCursor) const;
  // The selection circle of the creature this one is linked to goes one
  // level deeper into hiding (or comes back one level): the circle's
  // marker nests the calls; the depth is kept here too for the queries.
  virtual void SetSelectionMarkerVisible(bool visible) {
    m_nMarkerHideDepth += visible ? -1 : 1;
    m_selectionMarker.SetVisible(visible ? 1 : 0);
  }
  // The colour the creature's circle, lines and arrows share (flash colour
  // while flashing).
  virtual uint32_t GetMarkerColor() const;
  int32_t m_nMarkerHideDepth = 0;
  uint8_t m_bJustSelected = 0;
  uint8_t m_bSelectionChanged = 0;
  // The timed unselectable condition: bit 0x2 with a positive countdown.
  uint32_t m_nUnselectableFlags = 0;
  int32_t m_nUnselectableCountdown = 0;

  // --- The sound set.
  // Plays the voice of an event kind 1..49 (kinds 50 and above play nothing).
  virtual void PlaySoundSetEvent(int32_t kind, bool showText, bool pulse, bool force = false);
  uint8_t ChooseSoundSetEntry(uint8_t kind);
  int32_t CountAvailableSoundEntries(uint8_t kind, int32_t* start = nullptr) const;
  int32_t CountRangeEntries(int32_t start, int32_t count) const;
  int32_t GetSoundSetEntryLength(int32_t entry);
  void FetchSoundSetStrings();
  // The rules' first entry and count of a speech range (both 0 without rules).
  static void GetSpeechRange(int32_t kind, int32_t& start, int32_t& count);
  void PlayDialogGreeting(CGameSprite* speaker);
  void PlaySoundSetEntry(int32_t entry, bool floating);
  int32_t GetSoundSetStrref(int32_t entry) const;
  // The sound resource of an entry with the custom prefix applied (empty
  // when it has none), and its text.
  void GetSoundSetEntry(int32_t entry, CString& text, CResRef& sound) const;
  // The voice channel: 7 + portrait slot for a party member, else 13.
  int32_t VoiceChannel() const;
  struct SoundSetCacheEntry {
    CString text;
    CResRef sound;
  };
  std::vector<SoundSetCacheEntry> m_pSoundSetCache;  // by entry number
  CSound m_voiceSound;
  uint16_t m_nVoiceCounter = 0;
  uint16_t m_nRepeatCount = 0;
  uint16_t m_nRareIndex = 0;
  uint16_t m_nCommandCounter = 0;
  // The last line the voice showed and the entry it played (-1 none).
  int32_t m_nLastVoiceEntry = -1;

  // --- Action display, path lines, edge arrows.
  void DrawActionDisplay();
  void DrawPathLines();
  void DrawOffscreenMarker(CGameArea* area, void* surface);
  void DrawForcedOffscreenMarker(CGameArea* area, void* surface);
  // The last edge arrow drawn (screen point, direction) and how many.
  CPoint m_lastArrow{-1, -1};
  int16_t m_nLastArrowDirection = -1;
  uint32_t m_nArrowsDrawn = 0;
  std::vector<CResRef> m_lastActionIcons;  // the icons the last action display drew
  // The current action and the queued ones as the display reads them.
  virtual void GetActionsForDisplay(CScriptAction& current, std::vector<CScriptAction>& queue) const;

  // --- Portraits and tooltips.
  virtual void RenderPortrait(const CPoint& position, const CPoint& size, uint16_t ignored, bool yellowFrame,
                              bool useWorldState, const CRect& clip, bool selectionFrame);
  uint32_t GetPortraitFrameColor() const;
  void DrawAreaMapMarker(const CRect& map, const CPoint& world);
  void GetPortraitTooltip(CString& out);
  void SetHoverToolTip();
  void GetSelectedWeaponButton(CButtonData& out);
  bool IsVisibleToMe() const;
  uint8_t m_bPortraitHighlight = 0;
  uint32_t m_rgbPortraitHighlight = 0;
  uint8_t m_bAttackInProgress = 0;
  // What the last portrait showed: the hit-point text, the state-icon
  // squares, the action icon, and the last area-map marker.
  CString m_lastPortraitText;
  CResRef m_lastPortraitImage;
  uint32_t m_nLastHealthStrref = 0;  // the hover tooltip's description (0 none)
  int32_t m_nLastPortraitIcons = 0;
  std::vector<CRect> m_lastPortraitIconRects;
  CResRef m_lastPortraitActionIcon;
  CRect m_lastMapMarker;

  // --- Body colours.
  void SetBodyColorChoice(int32_t kind, int32_t index);
  void SetThiefSkill(int32_t index, uint8_t value);
  // characters[ID].colors from the creature's colour bytes.
  void MirrorColorsToLua() const;

  // ===== The creature's movement actions (actions/GameSpriteMovement.cpp).
  // The handlers turn a wish to be somewhere into a path request and
  // judge, at every AI update, whether the creature arrived, asks again,
  // waits or gives up; the walking itself is the creature core's. They
  // answer the action statuses of the scripted object.

  // Walking to a point: done once the creature stands in the point's cell;
  // a point outside the area (its width and height are inside) fails.
  uint16_t MoveToPoint(const CPoint& destination);
  // Actions 23, 90, 207, 239 and 297 with their retries.
  uint16_t MoveToPointAction();
  // Walking until the target is within reach (ids 22, 180, 208, 386 and the
  // approach of other object actions); null fails.
  uint16_t MoveToObject(CAreaObject* target);
  uint16_t FollowInFormation(CGameSprite* leader);
  uint16_t FollowAtOffset(CAreaObject* leader);
  uint16_t FollowSharedPath();
  // Shortens a path's end by n * 3 cells (followers stop short of each
  // other): the point in pixels where it ends now. Too short a path keeps
  // its length and gets an end extrapolated beyond its last step, which
  // sets `extrapolated`. Steps between equal cells are skipped.
  static CPoint TrimPathEnd(int32_t* path, int16_t& length, uint16_t n, int32_t& extrapolated);
  // Puts the creature at the point at once (the nearest open cell unless
  // statistic 75 is set; exactly at the point with `exact`): 0xFFFF, or
  // 0xFFFE without an area.
  virtual uint16_t JumpToPoint(const CPoint& point, int32_t sendUpdate, int32_t keepWalking, int32_t cancelStep,
                               int32_t exact);
  // 1 when the creature's explored cell and its frame meet the view.
  int32_t IsOnScreen(int32_t useFrameRect) const;
  // A new sight range (vision cells); the old one is answered.
  virtual uint8_t RefreshVision(uint8_t range);
  // Walking to the exit of the current area that leads to the named one,
  // then through it (actions/GameSpriteTravel.cpp).
  virtual uint16_t MoveToAreaExit(const CResRef& area);
  // What making an action current resets here: no destination requested
  // yet, the follow counters at 0 and, for any action but the no-op
  // action, the object-request flag.
  void ResetMovementRequests(const CScriptAction& action);
  // The reach between this walker and a target object (8 bits).
  uint8_t ReachTo(const CAreaObject& target) const;

  // The destination of the last request these handlers made (pixels).
  CPoint m_ptLastRequestedDestination{-1, -1};
  // The last request was made by an object-following code.
  int32_t m_bObjectRequest = 0;
  // Passes of the object-following codes; they ask on multiples of 8.
  int16_t m_nReRequestCounter = 0;
  // The enhanced search's re-planning of party members walking to a point.
  int32_t m_nStuckCounter = 0;
  // Updates spent following a target that stands in another area.
  int32_t m_nCrossAreaFollowCounter = 0;
  // The paths the selection group shares from its leader and their
  // lengths, oldest at the front; action 89 takes them.
  std::vector<std::unique_ptr<int32_t[]>> m_sharedPaths;
  std::vector<int16_t> m_sharedPathLengths;

 private:
  enum class Burrow { kWalk, kSurfaced, kHiding };
  // Statistic 71: 2 fails the walk (feedback 15), 1 shows feedback 14.
  bool MovementPrevented();
  Burrow BurrowingCheck();
  void MovementFeedback(int32_t kind);
  // A request with the fields every walking code fills; null when it
  // cannot be made. `objectFollow` takes the walking table always.
  CSearchRequest* NewMoveRequest(bool objectFollow);
  void AddGroupFields(CSearchRequest& request, bool always) const;
  // The point request of MoveToPoint and the walk-to-point handler.
  uint16_t RequestPointPath(const CPoint& destination);
  // The goal handed to a request: kept inside the search map.
  CPoint ClampGoal(const CPoint& goal) const;
  void RestartLoopSoundAfterJump();
  // The walking loop sound follows what the animation names (creature/GameSpriteFacing.cpp).
  void SyncWalkLoopSound();
  bool ArrivedAt(const CPoint& point) const { return CurrentCell() == CPoint(point.x / 16, point.y / 12); }

 public:
  // --- Quick loot. The items on the ground around the creature that the
  // world screen's ground buttons page through and take from: rebuilt
  // whole by the loot export (ui/exports/LootTable.h), owned here and freed
  // with the creature.
  struct QuickLootRecord {
    int32_t containerId = -1;  // the ground pile
    int32_t slot = 0;          // the item's index in it
    CResRef item;
    CResRef icon;
    uint16_t count = 0;        // the stack quantity of a stacking item, else 0
    uint32_t flags = 0;        // the item instance's flags
  };
  std::vector<std::unique_ptr<QuickLootRecord>> m_quickLoot;
  int32_t m_nQuickLootPage = 0;  // first page shown, ten records a page

  // ===== Actions on items, containers, doors and stores
  // (actions/GameSpriteWorldItems.cpp). Each answers an action status.
  uint16_t EquipItemAction();                     // 11
  uint16_t GiveItemAction(CGameSprite* target);   // 15
  uint16_t SwapQuickSlotAction();                 // 258
  uint16_t OpenContainerAction();                 // 112
  uint16_t UseDoorAction();                       // 142
  uint16_t StartStoreAction(CGameSprite* target); // 150

  // ===== Choosing whom to act against (actions/GameSpriteTargets.cpp).
  // The nearest object the action's specifier names, with the count of
  // selected party members that target each creature kept up to date.
  CAreaObject* FindActionTarget();                   // 14, 47
  uint16_t AttackIfVisibleAction(CGameSprite* target);  // 94
  uint16_t RampageAction();                          // 124
  uint16_t ShoutAction();                            // 17
  // The targeted-by counter: adding clears the flag, the last removal sets it.
  void AddTargeter();
  void RemoveTargeter();
  int32_t m_nLastFoundTargetId = -1;
  uint8_t m_bNotTargeted = 1;
  uint16_t m_nTargeterCount = 0;

  // ===== Locks, traps and pockets (actions/GameSpriteThief.cpp). Each walks
  // to its target, rolls once and reports by feedback and triggers.
  uint16_t ForceLock(CAreaObject* target);     // 148
  uint16_t PickLock(CAreaObject* target);      // 145
  uint16_t DisarmTrap(CAreaObject* target);    // 28
  uint16_t PickPocket(CGameSprite* target);    // 25
  // Set by the message that marks a creature as in use by another (a
  // thief's approach); pocket picking leaves a busy target alone.
  uint8_t m_bBusy = 0;
};
