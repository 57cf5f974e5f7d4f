// The game object: the running game's state, its members in their fixed order and its whole-object operations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "area/PathSearch.h"
#include "audio/Sound.h"
#include "framework/core/CIdsList.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"
#include "game/GameOptions.h"
#include "game/GameScriptWorld.h"
#include "game/GameTileCacheSeam.h"
#include "game/GameVariables.h"
#include "game/Journal.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PaperDoll.h"
#include "game/PendingMoves.h"
#include "game/RemoteObjectMap.h"
#include "game/SelectionGroup.h"
#include "game/SpellVisualTable.h"
#include "game/TimerWorld.h"
#include "game/WorldMap.h"
#include "net/NetMessages.h"
#include "render/image/CVidBitmap.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"
#include "rules/tables/CGameRules.h"

class C2DATable;
struct lua_State;
struct CSaveGameSlot;
class CAreaObject;
class CGameArea;
class CGameSprite;
struct CTransitionRecord;
class CNetMessageQueue;
class CStoreData;
class CItemInstance;
class CMerButtonArray;
class CScriptCompiler;
namespace vortan {
struct GameServices;
}  // namespace vortan

// A saved party location: the area and a point in it, 12 bytes.
struct SavedLocation {
  uint8_t area[8] = {};
  uint16_t x = 0;
  uint16_t y = 0;
};
static_assert(sizeof(SavedLocation) == 12);

// A ground pile waiting for an area that is not loaded: three data blocks.
struct AreaEntrant {
  uint8_t* blocks[3] = {};
};

// One entry of the texture list sized at game start (-1, 0, 0, 0).
struct GameTextureEntry {
  int32_t id = -1;
  uint32_t a = 0, b = 0, c = 0;
};
static_assert(sizeof(GameTextureEntry) == 16);

// The one game object. It lives for the whole run, also without a game
// being played (member 3 says whether a world exists). Its members are
// declared in a fixed order: construction runs down it and destruction back
// up it, which matters twice (the remote object map goes before the
// registry deletes the objects; the rules go last). Every other part
// reaches the rules, the clock, the party, the areas and the variables
// through it.
//
// The few virtual operations are the seams that the framework and its
// tests still replace; the rest of the object is plain.
class CMerGame {
 public:
  static constexpr int kLoadedAreas = 12;
  static constexpr int kPartySlots = 6;
  static constexpr int kAlignments = 9;
  static constexpr int kFamiliarLists = 81;
  static constexpr int kObjectTable = 100;
  static constexpr int kStores = 12;

  CMerGame();
  virtual ~CMerGame();
  CMerGame(const CMerGame&) = delete;
  CMerGame& operator=(const CMerGame&) = delete;

  // ---- seams the framework calls ----
  // True in engine mode 2, or when the active screen is the world screen or
  // the area map (neither exists without a running game).
  virtual bool GetJournalOpenable() const;
  // Position 0..5 of the object in the portrait order, -1 when not there.
  virtual int32_t GetCharacterSlot(int32_t objectId) const;
  // Applies the options' volumes to the mixer and the running sounds.
  virtual void ApplySoundSettings();
  // Tears the game world down: the screens' game state, every registered
  // object and the per-game lists; the object survives.
  virtual void DestroyGameWorld();
  // Calls the framework's StartGameAllEngines.
  virtual void ResetScreensForGame();
  // The global variable "CHAPTER"; 0 when it does not exist.
  virtual int32_t GetChapter() const;
  virtual uint32_t CountSummons() const { return CountSummonedCreatures(); }
  // Restarts the area's and the party's sounds after the mixer resumed.
  virtual void RestartSounds() {}
  // The game's answers to the application's queries 46 (is the sound
  // channel positioned) and 47 (is "Game Options"/"Environmental Audio" on).
  virtual int32_t AnswerQuery46(int32_t channel) const { return IsGameSoundChannel(uint32_t(channel)) ? 1 : 0; }
  virtual int32_t AnswerQuery47() const;
  // Reads "Game Options"/"Environmental Audio" (default 1) into
  // m_bEnvironmentalAudio and answers it: asked at each source set-up, so a
  // change of the option counts from the next sound on.
  bool IsEnvironmentalAudio();
  uint8_t m_bEnvironmentalAudio = 1;
  // The rules' campaign table ("CAMPAIGN"), rows named by campaign.
  virtual const C2DATable* GetCampaignTable() const;

  // ---- whole-object operations ----
  CGameArea* GetLoadedArea(const CResRef& name) const;
  // The named area: found among the loaded ones, else built from its area
  // file into a free slot (LoadArea.cpp); null when no slot is free or the
  // set-up fails. Piece-nine callers' five arguments map onto these three.
  CGameArea* LoadArea(const CString& name, uint8_t ownProgress, uint8_t progressRunning);
  // Its steps (LoadArea.cpp): the slot given up, the zoom, the kept
  // non-party creatures and the ground piles handed to the area.
  void GiveUpAreaSlot(uint8_t slot);
  void ApplyZoomTo(CGameArea& area) const;
  void PlaceKeptCreatures(CGameArea& area, const CString& name, int32_t mean, const CString& column);
  void PlaceAreaEntrants(CGameArea& area, const CString& name);
  // The progress record's redraw request, save flag and target as the
  // loads set them, until the framework's record carries them.
  uint8_t m_bProgressRedrawRequest = 0;
  uint8_t m_bProgressSaveFlag = 0;
  uint32_t m_nLoadProgressTarget = 0;
  // The waiting flag and text a client shows while it fetches an area
  // file, and the progress screen's resets after such a wait.
  uint8_t m_bProgressWaiting = 0;
  uint32_t m_nProgressWaitingText = 0xFFFFFFFF;
  uint32_t m_nProgressScreenResets = 0;
  void SetVisibleAreaIndex(uint8_t index) { m_nVisibleArea = index; }
  CGameArea* GetVisibleArea() const;
  bool AnyLoadedAreaHasFlag() const;
  bool IsAreaOfPlayerLoaded(uint32_t player) const;
  bool IsLoadedAreaOwner(uint32_t player) const { return IsAreaOfPlayerLoaded(player); }
  bool IsAreaInSavedLocations(const CResRef& area) const;
  bool IsAreaListed(const CResRef& area) const { return IsAreaInSavedLocations(area); }
  void ClearAreaEntrants();
  // The mouse scroll speed, or the keyboard's while the visible area
  // scrolls by keys.
  uint32_t GetScrollSpeed() const;
  // ---- interaction modes (Modes.cpp) ----
  static constexpr int32_t kModeNormal = -1;
  static constexpr int32_t kModeWatchedDialog = 386;
  static constexpr int32_t kModeDialog = 1282;
  static constexpr int32_t kModePickParty = 2050;
  static constexpr int32_t kModeDeathPanel = 4096;
  static constexpr int32_t kModeCutscene = 0x1016E;
  static constexpr int32_t kModeCutscene2 = 0x3016E;
  // Enters a mode with its side effects on the interface, cursor, zoom,
  // key bindings and clock (see Modes.cpp), then stores it.
  void SetInteractionMode(int32_t mode);
  void StartPickParty() { SetInteractionMode(kModePickParty); }
  // The party-lost cutscene; nothing in an arena game or an area with flag
  // 0x10.
  void StartCutsceneMode();
  void FinishDeathSequence();
  void OnWorldScreenActivate();
  void OnWorldScreenDeactivate();
  // 0 while the controlling player is in a dialog (386 or 1282); always 1
  // outside a session. Other players' modes arrive with the session's
  // messages: until then this machine's mode answers for every object.
  int32_t IsPlayerFreeToTalk(int32_t objectId) const;
  // Deferred deletion of objects that leave play during a frame; the
  // pending-save step deletes them after the frame is drawn.
  void AddDeferredMessage(CAreaObject* object);
  void AddDeferredDelete(CAreaObject* object) { AddDeferredMessage(object); }
  void RemoveDeferredMessage(CAreaObject* object);
  void DeleteDeferredObjects();
  // Whether a sound channel carries game-world sound (paused with the game).
  static bool IsGameSoundChannel(uint32_t channel);
  static bool IsPositionalChannel(uint32_t channel) { return IsGameSoundChannel(channel); }

  // ---- familiars ----
  // Alignment byte (law axis high nibble, good axis low) to index 0..8;
  // 9 or more has no lists.
  static uint8_t FamiliarAlignmentIndex(uint8_t alignment);
  void AddFamiliar(const CResRef& name, uint8_t alignmentIndex, uint8_t levelIndex);
  int32_t GetFamiliarCount(uint8_t alignmentIndex, uint8_t levelIndex) const;
  void RemoveFamiliar(const CResRef& name, uint8_t alignmentIndex, uint8_t levelIndex);
  void RemoveFromResRefList(const CResRef& name, uint8_t alignmentIndex, uint8_t levelIndex) {
    RemoveFamiliar(name, alignmentIndex, levelIndex);
  }
  // Draws a familiar without repetition, else the alignment's default.
  void PickFamiliar(uint8_t level, uint8_t alignment, CResRef& out);
  void GetFamiliarResource(uint8_t level, uint8_t alignment, CResRef& out) { PickFamiliar(level, alignment, out); }

  // ---- party roster (Party.cpp) ----
  // Member 38 is the character slots (a member keeps the slot it joined
  // in); member 39 the portrait order, packed (the join order the screens
  // show). GetCharacterSlot above answers the portrait position.
  bool AddCharacterToParty(int32_t id, int16_t position);
  bool RemoveFromParty(int32_t id, bool& wasOverflow, uint32_t keep);
  bool ClearPortraitSlot(int32_t slot);
  void RemovePartyFrom(int32_t position);
  void RebuildPartyList();
  bool AddCharacterToOverflow(int32_t id);
  void SwapPortraits(int32_t a, int32_t b);
  void MovePortraitToFront(int32_t id);
  bool SetPortraitId(int32_t slot, int32_t id);
  void SetProtagonist(int32_t id);
  // Hands the change of a portrait position (flag 1 joined, 0 left) to
  // every game screen's portrait notice.
  void NotifyAllScreens(int32_t position, int32_t flag);
  bool AddToNpcListA(int32_t id);
  bool AddToNpcListB(int32_t id);
  bool RemoveFromNpcListA(int32_t id);
  bool RemoveFromNpcListB(int32_t id);
  bool IsInNpcListA(int32_t id) const;
  bool IsInFollowingList(int32_t id) const;
  // Portrait order entry i; -1 outside 0..count-1.
  int32_t GetPartyMemberId(int32_t index) const;
  // Character slot entry; -1 outside 0..5.
  int32_t GetCharacterSlotId(int32_t slot) const;
  // The ID in character slot n; -1 outside 0..5.
  int32_t GetPortraitId(int32_t slot) const { return GetCharacterSlotId(slot); }
  int16_t GetPortraitIndex(int32_t id) const;
  int32_t GetPortraitSlot(int32_t id) const;
  int32_t GetGroupLeaderId();
  int32_t GetPartyMemberByCriterion(int16_t criterion) const;
  uint8_t GetPartyAverageLevel() const;
  uint32_t CountSummonedCreatures() const;
  uint32_t CountCelestialSummons() const { return CountSummonedCelestials(); }
  // Controlled creatures of gender 5 whose animation is 0x7F3B or 0x7F3C.
  uint32_t CountSummonedCelestials() const;
  // The game kills of the members at portrait positions 0..count-1.
  uint32_t GetPartyKillCount() const;
  // Makes this machine's party agree with the host's character slots and
  // overflow characters (k of them); stops at the first lookup, add or
  // remove that fails, keeping what was done.
  void ApplyPartyComposition(const int32_t slots[kPartySlots], int16_t overflowCount, const int32_t* overflow);
  // Posts a move to area `to` at `point` (the creature's own position for
  // (0, 0)) for each kept creature standing in area `from`.
  void MoveKeptCreatures(const CString& from, const CString& to, const CPoint& point, uint32_t value);
  // Fills saved locations 1 (list 0) or 2 with each member's area and
  // point, members elsewhere taking the first member's, and posts them.
  void StorePartyLocations(uint32_t list);
  // Empties the chosen record set (0 the first, any other the second) and
  // keeps the party leader's area and position in it alone (a cutscene
  // started by an effect uses set 1).
  void StoreLocations(uint32_t list);
  static bool IsAnimationClass3000(uint16_t animationId) { return (animationId & 0xF000) == 0x3000; }
  // The protagonist's tokens and talk-table file, then the journal screen's
  // quests table rebuilt and every entry announced again (QuestsTable.cpp).
  void BuildQuestsTable(int32_t id);
  // Bit i for each portrait position whose creature is valid and, in a
  // session, controlled here.
  uint8_t GetLocalPartyMask() const;
  // What joining and leaving for good do to a creature beyond the arrays:
  // allegiance, dialog, the party's triggers, a dead one's items.
  void ApplyJoinSteps(CGameSprite& c);
  void ApplyLeaveSteps(CGameSprite& c);
  void PostTriggerToParty(int32_t trigger, int32_t named) const;

  // ---- targeting (Targeting.cpp) ----
  // Input modes: 0 normal, 1 target points, 2 target objects, 3 placement.
  void SetInputMode(uint16_t mode, int32_t targets);
  // (-1, -1) / -1 finishes with the targets collected so far. 0 while
  // still collecting or with nothing selected, 1 when done.
  int32_t AddTargetPoint(int32_t x, int32_t y);
  int32_t AddTargetObject(int32_t id);
  int32_t UseTargetedAbilityOnObject(int32_t id) { return AddTargetObject(id); }
  int32_t ApplyTargetingToObject(int32_t id) { return AddTargetObject(id); }
  // How many targets the pending ability still needs.
  void SetExtraTargets(int32_t count) { m_nTargetsRemaining = count; }
  // Selection as the drag and the portraits use it. SelectCharacter takes
  // party members, controlled and following creatures only (false for any
  // other); a selected one is deselected unless Shift is held.
  bool SelectCharacter(int32_t id, bool sound);
  void UnselectAll();
  void RefreshSelection() { UnselectAll(); }
  // The action bar's state for the selection: 0 none, 109 several, else the
  // one member's class (19 gives 1, 210 gives 0, past 21 gives 112).
  void UpdateActionBarForSelection();
  // Flips the party-AI flag; the Lua global "aiButtonToggle" follows it.
  uint8_t ToggleAI();
  // ---- selection (Selection.cpp) ----
  // A portrait click: the hovered object takes it when there is one; else
  // the member is selected (Ctrl or Shift add to the selection), or, when
  // another player controls it, only its area is shown.
  void SelectPortrait(uint16_t position);
  // Selects (or, with Ctrl, toggles) everything controllable in the visible
  // area; true when any character was touched.
  bool SelectAll(bool playSound);
  // Centre the view of the character's own area on it.
  void CenterOnGroupLeader();
  void CenterOnCharacter(uint16_t position);
  // Floating hit-point texts over the creatures the view shows.
  void ShowHitPointsInView(int32_t duration);
  // Hover state cleared, the visible area deactivated, the given loaded
  // area made visible and activated.
  void SwitchVisibleAreaTo(CGameArea& area);
  void SelectMember(CGameSprite& c);
  void DeselectMember(CGameSprite& c);

  // ---- selection (Party.cpp) ----
  // Member 90: the object last clicked, the time of the click and its kind.
  void SetLastClickedObject(int32_t id, uint32_t time, uint32_t kind);

  // ---- paper doll (PaperDoll.cpp) ----
  // The shown character's layer (0x00 body, 0x10 weapon, 0x20 shield, 0x30
  // helmet): the cell switched to the animation's layer name followed by
  // "INV" (also in `name`), with the layer's palette; 1 when set, 0 without
  // a character or a layer.
  int32_t SetUpPaperDollCell(CVidCell& cell, CString& name, uint8_t layer);
  int32_t GetPaperDollLayer(CVidCell& cell, CString& name, uint8_t layer) { return SetUpPaperDollCell(cell, name, layer); }
  // The shown character's plain body, whatever it wears: the body name at
  // armour level '1' followed by "INV", with the body's palette; 1 when
  // set, 0 without a character or a body.
  int32_t SetUpPaperDollPlainBody(CVidCell& cell, CString& name);
  // The creature being built on the creation screen, else the active
  // screen's selected party member; -1 for none.
  int32_t PaperDollCharacterId() const;
  void SetPaperDollBodyStamp(const CPaperDollStamp& stamp);
  void SetPaperDollWeaponStamp(const CPaperDollStamp& stamp);
  void SetPaperDollShieldStamp(const CPaperDollStamp& stamp);
  void SetPaperDollHelmetStamp(const CPaperDollStamp& stamp);

  // ---- debug animation names (DebugAnimation.cpp) ----
  // Debug keys for the first selected creature: '1' the next armour level,
  // '6' and '7' the previous and next animation of the list; other keys do
  // nothing.
  void DebugCycleAnimation(uint16_t key);
  void GetAnimationName(uint16_t key) { DebugCycleAnimation(key); }
  struct DebugAnimation {
    uint16_t id;
    std::string name;
  };
  static constexpr int32_t kDebugAnimations = 264;
  static const std::vector<DebugAnimation>& DebugAnimationList();

  // ---- accessors bound to the interface's scripts ----
  CMerButtonArray& GetButtonArray() { return *m_buttonArray; }
  const CMerButtonArray& GetButtonArray() const { return *m_buttonArray; }
  // The application hands over the in-game screens' bar once it builds the
  // game object; null keeps the one in place.
  void SetButtonArray(std::unique_ptr<CMerButtonArray> bar);
  uint16_t GetCharacterOverflowCount() const { return m_nOverflowCount; }
  uint32_t GetMissionPackInfo() const { return m_bTutorial; }
  uint32_t GetMissionPackInfo25() const { return m_bExpansion; }
  uint32_t GetMissionPackInfoTPX() const { return m_bArenaCampaign; }
  CGameOptions& GetOptions() { return m_options; }

  // ---- options (GameOptions.cpp, Difficulty.cpp, MultiplayerOptions.cpp) ----
  // Fills the options record from the options store; WriteOptions writes
  // it back (read-only keys never).
  void ReadOptions();
  void WriteOptions();
  // Hands the record's volumes to the sound mixer's channels.
  void ApplyMixerVolumes();
  // The options screen's campaign icon.
  int32_t GetCampaignIcon() const;
  // Clears every slot that holds the key, then binds it to the slot (a
  // slot outside 0..499 binds nothing).
  void SetKeyBinding(int32_t key, int32_t slot);
  // Clears both key blocks and runs the interface's "loadBindings()".
  void LoadKeyBindings();
  // After a game file's variables: the difficulty and modes they hold.
  void ApplyDifficultyFromGame();
  // The host's "Multiplayer" settings to and from the session settings.
  void ReadMultiplayerOptions();
  void WriteMultiplayerOptions();
  uint8_t GetPartyAI() const { return m_bPartyAI; }
  uint32_t GetPartyGold() const { return m_nPartyGold; }
  CTimerWorld& GetWorldTimer() { return m_worldTimer; }
  bool IsClient() const;

  // ---- party gold, experience and reputation (GoldExperience.cpp) ----
  // Gold saturates at 0xFFFFFFFF and never goes below 0; in a session the
  // change goes out as a message and happens when it runs.
  void AddPartyGold(int32_t amount);
  // Shares the amount, with the difficulty bonus, among the living members.
  void AddPartyExperience(uint32_t amount);
  // Stores reputation x 10; a non-zero clamp then holds it to 10..200.
  void SetReputation(int32_t reputation, uint32_t clamp);
  // The "Reputati" cell of the party's reputation row and the event's column.
  void ApplyReputationEvent(int16_t column);
  void ApplyReputationChange(int16_t column) { ApplyReputationEvent(column); }
  // Adds the low 16 bits of value (absolute: moves to it) to reputation x 10,
  // within 10..200, and hands the result to every member here.
  void ChangeReputation(int32_t value, uint32_t absolute);
  // The reputation as the player sees it (stored value / 10).
  int16_t GetReputation() const { return int16_t(m_nReputation / 10); }
  // Set while a received reputation message runs: the change is not sent on.
  uint8_t m_bApplyingReputationMessage = 0;
  // ---- party feedback (PartyFeedback.cpp) ----
  // Kinds 1..13: gold, experience, items, reputation, travel and rest time,
  // journal entries and effect notices, each as a message-box line.
  void DisplayFeedback(uint16_t kind, int32_t value);

  // ---- item use and equip checks (ItemChecks.cpp) ----
  // Each answers 1 for allowed and 0 for refused, the reason as an engine
  // strref in `strref` (-1 first).
  int32_t CanUseItem(CGameSprite& creature, CItemInstance* item, uint32_t& strref);
  int32_t CanClassUseItem(CItemInstance* item, uint8_t cls, uint8_t first, uint8_t second, int32_t secondActive,
                          uint32_t& strref, uint32_t creatureFlags);
  // The usability-mask bits that bar the class id (1..21; others none).
  static uint32_t GetClassUsabilityBit(uint8_t cls, uint32_t mask, uint32_t creatureFlags);
  int32_t CanPartyMemberUseItem(int16_t index, CItemInstance* item, uint32_t& strref, int32_t flag = 0);
  int32_t CanCharacterUseItem(int16_t index, CItemInstance* item, uint32_t& strref, int32_t flag = 0) {
    return CanPartyMemberUseItem(index, item, strref, flag);
  }
  int32_t CanEquipItemInSlot(CGameSprite& creature, int16_t slot, CItemInstance* item, uint32_t& strref);
  int32_t CanPutItemInSlot(CGameSprite& creature, CItemInstance* item, int16_t slot, uint32_t& strref) {
    return CanEquipItemInSlot(creature, slot, item, strref);
  }
  int32_t CanPartyMemberEquipInSlot(int16_t index, int16_t slot, CItemInstance* item, uint32_t& strref);
  // 1 when another of the ring, armour, cloak and amulet slots holds an item
  // that the exclusion table pairs with this one.
  int32_t CheckItemExclusion(CGameSprite& creature, int16_t slot, CItemInstance* item, uint32_t& strref);
  // Every check, then the hand item and the slot exchange places (or a
  // stack merges or splits). `creature` given: the party index is not used.
  uint32_t SwapEquipmentSlotItem(int16_t index, int16_t slot, CItemInstance*& hand, uint32_t& strref, uint16_t count,
                                 uint8_t localOnly, CGameSprite* creature);
  // The party member at portrait position `index`, or null.
  CGameSprite* GetPartyCreature(int32_t index) const;
  // Items that left play this frame; deleted with the deferred objects.
  void AddDeferredItem(CItemInstance* item);
  std::vector<std::unique_ptr<CItemInstance>> m_deferredItems;

  // ---- items between inventory and ground piles (ItemMoves.cpp) ----
  // Slot 18..33, or 32767 for any free backpack slot; 1 done, 0 refused
  // with the reason in `strref`.
  uint32_t SwapInventorySlotItem(int16_t index, CItemInstance*& hand, int16_t slot, uint32_t& strref, uint16_t count,
                                 uint8_t localOnly, int32_t autoStack, int32_t moveAside);
  int32_t FindFreeInventorySlot(int16_t index);
  // The ground pile at the object's place, made when there is none; -1 for
  // an object that does not resolve or is in no area.
  int32_t FindOrCreateGroundPile(int32_t objectId);
  // Puts a critical item into the backpack whatever it holds; anything
  // else leaves play.
  void ForceItemInBackpack(CItemInstance* item, int32_t creatureId);
  void CompactContainer(int32_t containerId);
  uint16_t GetContainerType(int32_t containerId);
  uint16_t GetContainerItemCount(int32_t containerId);
  void GetInventorySlotInfo(int16_t index, int16_t slot, CItemInstance*& item, uint32_t& name, CResRef& icon,
                            CResRef& itemName, uint16_t& count);
  // Slot 32767 appends; count 65535 takes a whole stack. 1 done (out word
  // -1), 0 for a container that does not resolve (out word untouched) or a
  // refused request to the machine that controls it.
  uint32_t SwapContainerItem(int32_t containerId, uint16_t slot, CItemInstance*& hand, uint32_t& outWord,
                             uint16_t count, uint8_t localOnly);
  void GetContainerSlotInfo(int32_t containerId, uint16_t slot, CItemInstance*& item, uint32_t& name, CResRef& icon,
                            CResRef& itemName, uint16_t& count);
  int32_t GetNumWeaponSlots(int16_t index);
  // ---- stores (Stores.cpp) ----
  // Up to 12 stores open at once, counted by their users; the last release
  // writes the store back.
  void OpenStore(const CResRef& name, uint8_t flush);
  void ReleaseStore(const CResRef& name);
  CStoreData* FindOpenStore(const CResRef& name) const;
  using Messages = std::vector<std::unique_ptr<CNetMessage>>;
  using StoreStep = std::function<bool(CStoreData& copy, CStoreData* target, Messages& out)>;
  bool RunStoreTransaction(const CResRef& name, bool changes, const StoreStep& step);
  // A bag's store takes the item (the party is paid its buy price); 1 when
  // taken, else 0 with 0xF00340 (not this item) or 0xF0033F (full).
  int32_t AddItemToBag(const CResRef& bag, CItemInstance& item, uint32_t& strref);
  uint32_t CountItemInStore(const CResRef& store, const CResRef& item, uint8_t identifiedOnly);
  uint32_t CountStoreItem(const CResRef& store, const CResRef& item, uint8_t identifiedOnly) {
    return CountItemInStore(store, item, identifiedOnly);
  }
  // A new item (the caller owns it) from the first entry of that name, or null.
  CItemInstance* TakeItemFromStore(const CResRef& store, const CResRef& item);
  // Copies taken one at a time (65535: every entry emptied, answering 0).
  int16_t RemoveItemsFromStore(const CResRef& store, const CResRef& item, uint16_t count);
  int16_t RemoveStoreItem(const CResRef& store, const CResRef& item, uint16_t count) {
    return RemoveItemsFromStore(store, item, count);
  }
  int32_t ChangeStoreMarkup(const CResRef& store, uint32_t sell, uint32_t buy);
  // The entry's item with its charges for the ability lowered (never below
  // 1); 1 when an entry was found.
  int32_t UseItemChargesInBag(const CResRef& store, const CResRef& item, uint16_t amount, int32_t ability);
  // The first entry of the item in the store has its charges for the ability
  // set to `charges(current)` (taken out and put back, the others told);
  // false when the store holds no such entry.
  bool ChangeItemChargesInStore(const CResRef& store, const CResRef& item, int32_t ability,
                                const std::function<int32_t(uint16_t)>& charges);
  int32_t ReplaceItemInStore(const CResRef& store, const CResRef& from, const CResRef& to);
  int32_t AddItemToStore(const CResRef& store, const CResRef& item, uint16_t charges, uint32_t flags);
  int32_t SetStorePrices(const CResRef& store, uint32_t sell, uint32_t buy) { return ChangeStoreMarkup(store, sell, buy); }
  // The tint picture over an item slot for party member m_nTintMember (the
  // active screen's selected member): "STORTIN2" unidentified, "STORTINT"
  // unusable, "STORTIN3" a scroll whose spell the member can learn (with
  // "Show Learnable Spells"), else none.
  CResRef& GetItemSlotTint(CResRef& out, CItemInstance* item);
  int16_t m_nTintMember = 0;

  // ---- game file (GameFileWriter.cpp) ----
  // Builds the whole game file in one buffer of exactly its size (the
  // caller owns it, delete[]). False, with a null buffer and a log line,
  // when the file would not fit 32-bit offsets: no buffer is made then.
  bool WriteGameFile(uint8_t** buffer, uint32_t* size, bool showProgress);
  // Reads a game file into a torn-down world (GameFileReader.cpp). The
  // whole file is checked first: false, with nothing changed, when it is
  // not a game file or a section runs past `size`; false also when the
  // master area cannot be loaded. An expansion state 3 in `data` becomes 4.
  bool ReadGameFile(uint8_t* data, uint32_t size, bool showProgress);
  // ---- a game's start and end (LoadGame.cpp) ----
  // How a load ended. kNoSave and kDamaged are refusals made before anything
  // changed: the running game (or none) stays as it was. kFailed came after
  // the teardown; the half-built world has been torn down again, so no game
  // runs.
  enum class LoadResult : uint8_t { kLoaded, kNoSave, kDamaged, kFailed };
  // The text the screens show for a load that was refused as damaged or
  // that failed.
  static constexpr uint32_t kLoadFailedText = 0xF0051F;
  // Loads the save named by m_saveName from the mode-0 root. The game file
  // and the save archive are read and checked whole before the running game
  // is torn down; a save folder without an archive (a session client's,
  // which receives the game file alone) loads the game data's areas.
  LoadResult LoadSavedGame(uint8_t ownProgress, uint8_t progressRunning);
  // LoadSavedGame answered kLoaded.
  bool LoadGame(uint8_t ownProgress, uint8_t progressRunning);
  // Starts the per-game state of a new or loaded game (game running = 1).
  void InitializeGameState();
  // The save's world map: the game file's name, else "WORLDM25" for
  // expansion state 5 and "WORLDMAP" otherwise.
  CString GetSaveWorldMapName();
  // ---- new game and campaign (NewGame.cpp) ----
  // Tears a running game down and builds the world from the game data's
  // game file "VORTAN" with the new-game flag set; without that file the
  // failure is logged and the world stays empty.
  void NewGame(uint8_t ownProgress, uint8_t progressRunning);
  // True when the campaign is a row of the CAMPAIGN table (its tables are
  // loaded); else the default tables come back and the campaign is cleared.
  bool SetCampaign(const CString& campaign);
  void SetUpCampaignWorld(const CString& campaign);
  // The named world map read, everything selected, and each member sent to
  // (x, y) on the area by queued actions (the host's gather packet first).
  void SendPartyToStartArea(const CString& worldMap, const CString& area, int32_t x, int32_t y);
  void MovePartyToNewWorld(const CString& worldMap, const CString& area, int32_t x, int32_t y) {
    SendPartyToStartArea(worldMap, area, x, y);
  }
  void LoadStartAreaTable(const CString& name);
  void LoadCampaignPartyTable(const CString& name);
  // Loads the start area and puts every member without a position at its
  // slot's start point (a loaded game: the session's start area).
  void PlacePartyAtStart(uint8_t progressRunning);
  void UpdateSessionStartArea();
  // The start area and per-slot point of the game's mode: the expansion's
  // rows, else the tutorial's, else the main ones.
  void GetModeStartArea(CResRef& area, CPoint& at) const;
  void GetModeStartPos(CPoint& at, int32_t slot) const;
  // The active campaign's cell of the CAMPAIGN table; empty for the
  // table's default.
  CString GetCampaignCell(const char* column) const;
  // The game script runner's script replaced by the named one.
  void ReplaceGameScript(const CString& name);
  // Turns the running game into an expansion game (Expansion.cpp): the
  // short form in engine mode 2, else the long one; once its guarding flag
  // is set a call only sets the expansion flag.
  void TransitionToExpansion(uint32_t newStart, uint32_t lobbyStart, int32_t previousXp);
  // Brings the member up to the expansion's start experience ("XPGiven" and
  // the experience effect); answers what it gave.
  uint32_t GiveExpansionExperience(CGameSprite& c, uint32_t xp);
  // A GLOBAL variable's value, the record made when missing.
  void SetGlobalVariable(const char* name, int32_t value);
  // The world timer's ticks at the last save, load or new game.
  uint32_t m_nLastSaveTime = 0;

  // ---- saving (SaveGame.cpp) ----
  // Writes the running game into a fresh folder m_saveName of the mode-0
  // root: 1 when written, 0 when nothing or not everything could be (a
  // name that fails the save-name check is refused before anything is
  // touched). The new folder is written beside the old save and replaces it
  // only once complete and on disk; a failed save leaves the old one as it
  // was. With `pictures` the screenshot and the portraits go into the new
  // folder, and the pending-save step takes them again after the next
  // drawn frame (the auto-save keeps its screenshot). In a session (not while the lobby starts the game) the
  // game is held while the players confirm the save; a session that ends
  // meanwhile ends the save with 1. `exportCopy` with the touch interface
  // zips the folder beside it for sharing.
  int32_t SaveGame(uint8_t progress, uint8_t sessionStart, uint8_t pictures, uint8_t exportCopy);
  // The "Game Options" key the save name is kept under.
  CString GetLastSaveKey() const;
  // Once per drawn frame of the in-game screens: finishes a pending save
  // (its area name cleared, the cloud copy made and handed to the store
  // platform when cloud saves are on) and always deletes the objects on the
  // deferred-deletion list.
  void ProcessPendingSave();
  // The save's pictures into its folder: the screenshot of the area (drawn
  // for it; none without one) and each member's portrait.
  void CapturePictures(CGameArea* area);
  // Its two halves, into `folder`: every save with pictures takes both in
  // SaveGame itself (into its new folder) and again on the next frame (the
  // auto-save its portraits only). False when a picture could not be
  // written; a capture that gives no image skips its picture.
  bool CaptureSaveScreenshot(CGameArea* area, const std::string& folder);
  bool CaptureSavePortraits(const std::string& folder);
  // A session's wait for the players' confirmations (false: the session
  // ended), and the touch interface's zipped copy of a save folder (its
  // file name, "mp" in it for a session's save).
  bool WaitForSessionSave(const vortan::GameServices& services);
  // The texture list sized at game start, given back at teardown.
  void ReleaseGameTextures();
  CString GetZippedCopyName(const CString& folder, bool session) const;
  void MakeZippedCopy(const CString& folder, bool session);
  // Adds one area per row of the named table, with its links, to that map.
  void AddWorldMapAreasFromTable(int32_t map, const CString& table);

  // ---- save folders and slots (SaveFolders.cpp) ----
  // Modes: 0 automatic, 1 single player, 2 multiplayer, 3 arena games,
  // 4/5 the arena campaign's, 6/7 the sibling game's; empty for others.
  CString GetSaveFolder(int32_t mode) const;
  CString GetSaveRoot(int32_t mode) const { return GetSaveFolder(mode); }
  CString GetCurrentSavePath() const;
  bool SaveFolderHasGame(const CString& name, int32_t mode) const;
  int32_t GetSaveFileTime(const CString& name) const;
  CString GetSaveSlotName(int32_t kind, int32_t rotation) const;
  int32_t ChooseOldestSaveSlot(int32_t kind) const;
  int32_t ChooseNewestSaveSlot(int32_t kind) const;
  bool IsReservedSaveName(const CString& name) const;
  std::vector<CString> ListSaveGames(bool prefixFolder, bool bothRoots, bool ignored, bool dropExpansion,
                                     bool dropPlain, bool siblingRoots);
  // Full save paths the load screen offers for importing a previous game.
  std::vector<CString> ListImportSaves();
  // Null when the game file has a wrong version or the name fails the
  // save-name check.
  std::unique_ptr<struct CSaveGameSlot> BuildSaveSlotInfo(const CString& name, const CString& path,
                                                          bool useFullPath) const;
  void PushSaveSlotInfo(lua_State* L, const struct CSaveGameSlot& slot, int32_t index) const;
  // A chapter's title: the first entry of its CHPTXT table as text, or for
  // the arena campaign the round text, the number and `arenaSuffix`.
  CString GetChapterTitle(int32_t chapter, const char* arenaSuffix = "") const;
  bool DeleteSave(const CString& name);
  CString GetCloudSavePrefix() const;
  // Logs the saves of the mode-0 root by name (start-up; the load screen
  // lists them the same way). With `details`, each slot's description too.
  void LogSaveList(bool details = false);

  // ---- resting, its checks, character files and imports (RestChecks.cpp,
  // Resting.cpp, CharacterFiles.cpp, CharacterCreation.cpp) ----
  // Each check writes -1 or the refusing engine strref and answers whether
  // the action is allowed now.
  bool CanSaveGame(uint32_t& strref, bool forRest, bool ignoreWaitCounter, bool checkBattles);
  // `permitted`: the resting player's rest permission (6) in a session.
  bool CanRest(uint32_t& strref, bool restAnywhere, bool permitted = true);
  bool CanStartStore(uint32_t& strref);
  bool CheckDreamScripts();
  bool RestHealWithSpells(uint32_t threshold, bool firstRound);
  void RestorePartySpells();
  // The entry of every rest; false when a dream script took over.
  // `received`: a client applies the host's 'A'.
  bool RestParty(uint8_t dream, uint32_t hours, bool inn, bool movie, uint32_t cost, bool received = false);
  void DoRest(uint8_t dream, uint32_t hours, bool inn, bool movie, uint32_t cost);
  // The host's receiver of a client's 'r' 'R' (10 bytes): honoured only
  // when CanRest allows it with that player's rest permission. The clients'
  // receiver of 'A' (11 bytes) rests with the host's dream. False for a
  // payload of another size, a wrong side, or a refused request.
  bool OnRestRequest(const uint8_t* payload, size_t size, bool playerMayRest);
  bool OnRestAnnounced(const uint8_t* payload, size_t size);
  // The dream DoRest chooses: e after "DREAM" up to "CHAPTER" when its
  // DRMTXTe table exists (e = chapter only with chance 1/3 and not right
  // after a shown dream); else the current value (no dream).
  int32_t ChooseDream();
  uint8_t m_bNoRestEncounter = 0;   // set by the script's second rest form
  uint8_t m_bStillWounded = 0;
  uint8_t m_bDreamShown = 0;
  uint8_t m_bGameBlocking = 0;      // set by a game message
  // What the last rest did (the tests and the automation read them).
  uint32_t m_nLastRestRounds = 0;
  uint8_t m_bLastRestInterrupted = 0;

  // Character files (CharacterFiles.cpp). The name is a plain file name:
  // anything that could leave "home:/characters" writes nothing.
  void ExportCharacter(int32_t id, const CString& name, bool share);
  // The new creature's object ID, or 0 when the file is unusable.
  int32_t ImportCharacter(const CString& name, uint8_t* versionCode, uint8_t partySlot);
  CStringList* GetExportedCharacters() const;
  bool CanImportFromSavedGame() const;
  // Forced on by tests for the touch-interface paths; off on the desktop.
  static bool IsTouchUI();
  static void SetTouchUIForTest(int32_t on);  // -1 back to the platform's

  // Creation support (CharacterCreation.cpp).
  void SetBiography(uint8_t slot, const CString& text, bool received = false);
  void SetCharacterBiography(uint8_t slot, const CString& text) { SetBiography(slot, text); }
  // Sets the name of the creature in a character slot (the 'b' packets
  // carry it): a client sends it to the host, the host to every client.
  void SetCharacterName(uint8_t slot, const CString& name, bool received = false);
  static int32_t GetPaletteSize(int32_t kind);
  CStringList* GetPortraitList() const;
  CStringList* GetSoundSetList() const;
  CStringList* GetCharacterScripts() const;
  // Area transitions and party travel (Transitions.cpp). Both do nothing
  // outside a session; each is one blocking call on every machine.
  void TransitionToArea(int32_t creatureId, int32_t x, int32_t y, uint16_t facing, const CString& areaName,
                        const CString& entranceName);
  void TravelPartyToArea(int32_t leaderId, int32_t regionId, const CString& destinationText);
  // The script action's return to saved locations `list` (1 or 2):
  // -1 done, 0 continue next frame, -2 failed (an empty list).
  int16_t MoveToSavedLocations(CGameSprite* actor, int32_t list = 1);
  int16_t TravelPartyFromList(CGameSprite* actor, int32_t list = 1) { return MoveToSavedLocations(actor, list); }
  // The host's receivers of 'X' 'R' and 'x' 'R' (the answer byte). A
  // transition is granted only for a creature the sender owns, a travel
  // only for a leader the sender owns and a region that resolves.
  uint8_t OnTransitionRequest(uint32_t sender, const uint8_t* payload, size_t size);
  uint8_t OnPartyTravelRequest(uint32_t sender, bool mayTravel, const uint8_t* payload, size_t size);
  // The grant rules of both once the creature (or leader and region) are
  // known here: 4 paused, 0 in the modes 0x182/0x502 or a session dialog
  // (party travel: also paused, in a wait or without `mayTravel`), 3 the
  // area loaded or a wait running, else the transition or travel runs: 1.
  uint8_t GrantTransition(int32_t creatureId, const CTransitionRecord& rec);
  uint8_t GrantPartyTravel(int32_t leaderId, int32_t regionId, bool mayTravel, const CString& destination);
  // A creature's own request, answered by the handler's request of the
  // same name (0 refused, 1 run, 2 asked, 3 loaded, 4 paused); 3 outside a
  // session.
  uint8_t RequestAreaTransition(CGameSprite& c, int32_t x, int32_t y, uint16_t facing, const CString& area,
                                const CString& picture);
  uint8_t RequestPartyTravel(CGameSprite& leader, int32_t regionId, const CString& destination);
  uint8_t m_bInBlockingWait = 0;      // set while a transition or travel waits
  // 1 while a received snapshot adds a creature to or removes it from an area.
  uint8_t m_bAreaTransfer = 0;
  uint8_t m_bSessionDialog = 0;       // a session dialog runs
  // The session's dialog lock, kept by the host: one player at a time
  // talks. The hold counter counts the host's frames (the watchdog).
  uint8_t m_bDialogLockHeld = 0;
  uint32_t m_nDialogLockOwner = 0;
  uint32_t m_nDialogLockCounter = 0;
  uint8_t m_bTravelAreaSaved = 0;     // one area is written per party travel
  // The host's stragglers of a party travel: each character slot's member
  // that is alive and stands in another area than the destination (with
  // ownOnly, only in slots this machine's player owns) gets the travel
  // action 110 to `entry` and runs it at once.
  void ForceStragglers(CGameArea& destination, bool ownOnly, const CPoint& entry);

  // The creature the character generation screen builds (its screen sets it).
  int32_t m_nCharGenCreature = -1;
  uint8_t m_bCharGenActive = 0;

  // The script world this object installs while it exists, and the one it
  // found installed (put back when it goes).
  CGameScriptWorld m_scriptWorld{*this};
  CScriptWorld* m_pPreviousScriptWorld = nullptr;

  // ---- members, in their declared order (the numbers other parts use) ----
  CGameRules m_rules;                      // 1
  CTimerWorld m_worldTimer;                // 2
  uint32_t m_bGameLoaded = 0;              // 3 a game world exists
  uint8_t m_bLoadingGame = 0;              // 4
  uint8_t m_bLoadingArea = 0;              // 5
  uint8_t m_bAreaLoadPlacement = 0;        // 6
  uint32_t m_nAreaLoadPlayer = 0;          // 7
  uint32_t m_nAreaLoadLowestTag = 0;       // 8
  uint8_t m_bNewGame = 0;                  // 9
  uint8_t m_bDestroyingWorld = 0;          // 10
  uint8_t m_bSessionStepRequest = 0;       // 11
  uint8_t m_bCreaturesInTransit = 0;       // 12
  // The loading picture of the next area load: 0..5 one of the six, 6 the
  // named picture resource.
  uint8_t m_nLoadingPicture = 0;
  CResRef m_loadingPictureName;
  uint32_t m_bCutsceneStarted = 0;         // 13
  CPtrList m_pickedTargetIds;              // 14 IDs, not owned
  CPtrList m_pickedTargetRecords;          // 15 owned heap blocks
  uint16_t m_nInputMode = 0;               // 16
  int32_t m_nTargetsRemaining = -1;        // 17
  uint8_t m_nTargetingCursor = 255;        // 18
  CResRef m_pendingAbility;                // 19
  uint8_t m_nCursorOverride = 4;           // 20 4: the screens choose
  int32_t m_nContainerUser = -1;           // 21
  int32_t m_nOpenContainer = -1;           // 22
  uint32_t m_nInputModeParameter = 0;      // 23
  CMultiplayerPermissions m_permissions;   // 24
  CSessionSettings m_sessionSettings;      // 25
  int32_t m_perPlayerValues[6] = {-1, -1, -1, -1, -1, -1};  // 26
  std::unique_ptr<CMerButtonArray> m_buttonArray;  // 27 (game/ButtonArray.h)
  int32_t m_nTextureCount = 0;             // 28
  GameTextureEntry* m_pTextures = nullptr;
  uint32_t m_bPendingSave = 0;             // 29
  CString m_pendingSaveName;               // 30
  CVidBitmap m_masterPalette{CResRef("MPALETTE"), 24};  // 31
  CObjectRegistry m_objectRegistry{true};  // 32
  CRemoteObjectMap m_remoteObjectMap{100}; // 33
  uint8_t m_nVisibleArea = 0;              // 34
  uint8_t m_bCreatingFromGameFile = 0;     // 35
  CGameArea* m_gameAreas[kLoadedAreas] = {};  // 36
  CGameArea* m_pMasterArea = nullptr;      // 37
  int32_t m_characterSlots[kPartySlots] = {-1, -1, -1, -1, -1, -1};  // 38
  int32_t m_portraitOrder[kPartySlots] = {-1, -1, -1, -1, -1, -1};   // 39
  int16_t m_nPartySize = 0;                // 40
  CPtrList m_keptCreatures;                // 41
  CPtrArray m_overflowCharacters;          // 42
  uint16_t m_nOverflowCount = 0;           // 43
  int16_t m_nReputation = 0;               // 44 set by every game start
  CPathSearch* m_pPathSearch = nullptr;    // 45
  uint32_t* m_pPathNodes = nullptr;        // 46
  CSelectionGroup m_selectionGroup;        // 47
  CPtrList m_controlledCreatures;          // 48
  CPtrList m_followingCreatures;           // 49
  CResRef m_defaultFamiliars[kAlignments]; // 50
  CPtrList m_familiars[kFamiliarLists];    // 51 8-byte names, owned
  uint32_t m_nEffectValue = 0;             // 52
  uint32_t m_nFamiliarSummoner = 0;        // 53
  CString m_saveName;                      // 54
  uint32_t m_nScriptValue = 0;             // 55
  // Set while a script rests the party (action 230), so the rest knows
  // that no player asked for it.
  uint8_t m_bScriptedRest = 0;
  // A script's save into slot 0, 1 or 2 goes to slot 3, 4 or 5 instead.
  uint8_t m_bRemapSaveSlots = 0;
  // Reloading a launcher may pick ammunition of item flag 0x40.
  uint8_t m_bRestrictedAmmoAllowed = 0;
  int32_t m_nInteractionMode = -1;         // 56
  CResRef m_worldMapArea;                  // 57
  int32_t m_nWorldMapLink = 0;             // 58
  uint32_t m_nPartyGold = 0;               // 59 set by every game start
  uint16_t m_nCurrentFormation = 1;        // 60
  uint16_t m_formationButtons[5] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // 61
  CAreaObject* m_objectTable[kObjectTable] = {};  // objects held by a 16-bit slot
  uint32_t m_bArenaGame = 0;               // 62
  uint32_t m_bCutscene = 0;                // 63
  // Escape may skip the running cut-scene (a script sets it).
  uint8_t m_bCutsceneBreakable = 0;
  uint32_t m_nCutsceneCountdown = 0;       // 64
  CGameOptions m_options;                  // 65
  CKeyBindingTable m_keyBindings;          //    the interface's key bindings
  CQuestJournal m_journal{this};           // 66
  CWorldMapData m_worldMap;                // 67
  CGameVariableTable m_variables{512};     // 68 the GLOBAL scope
  CGameVariableTable m_removedCreatures{512};  // 69
  CString m_areaMoveSoundName1;            // 70
  CSound m_areaMoveSound1;
  CString m_areaMoveSoundName2;            // 71
  CSound m_areaMoveSound2;
  uint8_t m_bDrawingPaused = 0;            // 72
  CVidCell m_locatorCell{CResRef("locater")};  // 73
  CSearchQueues m_pathQueues;              // 74-76 queue A, queue B, drained and no-search flags
  uint32_t m_bShuttingDown = 0;            // 77
  CPtrList m_deferredDeletions;            // 78
  uint16_t m_nDebugArmourLevel = 49;       // 79 the character '1'
  int16_t m_nDebugAnimationIndex = -1;     // 80
  CIdsList m_triggerObjects;               // 81 "SVTRIOBJ"
  int32_t m_nProtagonist = -1;             // 82
  uint8_t m_bPartyAI = 0;                  // 83 set by every game start
  uint8_t m_bShowNotes = 0;                // 84
  uint32_t m_nProgressRedrawTime = 0;      // 86
  uint32_t m_nProgressSendTime = 0;
  uint32_t m_nFrameCounter = 0;            // 87 real play time: every second logic tick
  uint32_t m_nZoomPercent = 100;           // 88
  uint32_t m_bZoomEnabled = 0;             // 89
  uint32_t m_lastClick[3] = {};            // 90
  uint32_t m_nKeyState = 0;                // 91
  CVidPalette m_palette1;                  // 92
  CVidPalette m_palette2;
  uint32_t m_nCutsceneStartCountdown = 0;  // 93
  // Set: a fatigued creature's rest sequence never holds it still (no
  // option sets it yet).
  int32_t m_bPauseOnFatigue = 0;
  uint32_t m_nRestState = 0;               // 94
  uint8_t m_bRestFlag = 0;                 // 95
  CPtrList m_pendingMoves[2];              // 96 waiting, delayed; owned CPendingMove
  CPtrList m_areaEntrants;                 // 97 owned AreaEntrant
  CString m_entrantsArea;                  // 98
  CPoint m_entrantsPoint;
  uint32_t m_bTutorial = 0;                // 99 tutorial start rows
  uint32_t m_bExpansion = 0;               //    makes the game file "V2.1"
  // Set while the party passes into the expansion: no one leaves in anger
  // and remarks come more rarely.
  uint32_t m_bExpansionTransition = 0;
  // Updates between two checks of a creature's timed items.
  int32_t m_nItemExpiryInterval = 150;
  uint32_t m_bArenaCampaign = 0;
  // A deathmatch game: dead party members come back at their resurrection
  // points, and no one is sent out of the party.
  uint32_t m_bDeathmatch = 0;
  int32_t m_nGameScriptRunner = -1;        // 100
  uint32_t m_worldUpdateValues[4] = {};    // written by the world update
  CScriptCompiler* m_pScriptCompiler = nullptr;  // made at game start, deleted at teardown
  CPaperDollLayerCache m_paperDollCache[4];  // body, weapon, helmet, shield (the menus' paper doll)
  CStoreData* m_stores[kStores] = {};      // 101
  uint8_t m_storeRefCounts[kStores] = {};  // 102
  CString m_paperDollNames[4];             // 103
  uint8_t m_paperDollBlock[28] = {};
  uint32_t m_bExpansionTables = 0;         // 104 the rules use the "25" tables
  uint32_t m_bExpansionAreas = 0;          //     the expansion's areas were added
  std::string m_activeCampaignName;        // 105
  uint32_t m_bCampaignSet = 0;
  CPtrList m_savedLocations1;              // 106 owned SavedLocation
  CPtrList m_savedLocations2;              // 107 owned SavedLocation
  // The timed creature state: while ticks are left, only that creature
  // (or one whose statistic 197 is set) keeps moving in the snapshots.
  uint32_t m_nTimedCreatureTicks = 0;
  uint32_t m_nTimedCreatureTotal = 0;
  int32_t m_nTimedCreatureId = -1;
  // Two words two effects set together; the code that reads them gives
  // them their meaning.
  uint32_t m_nGameStateWord1 = 0;
  uint32_t m_nGameStateWord2 = 0;
  // A value per session slot that the world screen sets for a player's
  // dialog (386 while it runs, -1 after); slot 0 alone.
  int32_t m_playerDialogValues[6] = {};
  CSpellVisualTable m_spellVisuals;        // 108

  // World-map travel's diversion: while set, travel goes to this area and
  // entry point instead of the chosen one (the game file keeps both).
  CResRef m_worldMapDiversionArea;
  CString m_worldMapDiversionEntry;

  // Set when a player joined the session this game runs in.
  uint8_t m_bPlayerJoined = 0;
  // 4 once the session upkeep brought the host to the multiplayer screen.
  uint8_t m_nMultiPlayerScreen = 0;
  // Above 0 while combat goes on (the creatures keep it); the visible
  // area's battle music follows it.
  int32_t m_nCombatCounter = 0;
  // Battle music only for fights of the party or its listed companions.
  uint8_t m_bPartyOnlyBattleMusic = 0;
  // Set by the automatic speed adjustment when the frame rate falls low:
  // no casting glows then.
  uint8_t m_bAutomaticGlowsOff = 0;
  // The targeting cursor's frame (with member 18) and the game-wide draw
  // modes the viewport applies.
  int32_t m_nTargetingCursorFrame = -1;
  uint8_t m_bGreyscaleRequest = 0;
  uint8_t m_bSepiaRequest = 0;
  uint8_t m_bWorldFrozen = 0;
  // Set from the host's packets while the host holds this machine's game:
  // no pause may be broadcast then.
  uint8_t m_bRemoteHold = 0;
  // The area the game keeps loaded though the party left it (the world
  // update's idle rule spares it).
  CResRef m_keptAreaName;
  // Where the party's messages go; the application's queue when null.
  CNetMessageQueue* m_pPartyMessageQueue = nullptr;
  // Set while the party is rebuilt from a saved game: a creature placed
  // from its saved character record rejoins at its join position.
  uint8_t m_bRebuildingParty = 0;
  // Creatures read their class scripts as the alternate compiled type first.
  uint8_t m_bPreferAlternateScripts = 0;
  // Read by the creature tick and time jumps. While the freeze countdown
  // is above 0 only the object that started it (and creatures whose
  // statistic 197 is set) move on; the update hold stops area updates and
  // keeps a time jump from resetting the creatures' actions; the area the
  // party last visited for the first time, with its entrance (-1: none).
  int32_t m_nFreezeCountdown = 0;
  int32_t m_nFreezeOwnerId = -1;
  // The freeze lasts its ticks of game time: the world screen's time step
  // counts them off, and at 0 no object is the one that acts.
  void CountDownTimeStop(uint32_t ticks) {
    if (m_nFreezeCountdown <= 0) return;
    m_nFreezeCountdown = ticks >= uint32_t(m_nFreezeCountdown) ? 0 : m_nFreezeCountdown - int32_t(ticks);
    if (m_nFreezeCountdown == 0) m_nFreezeOwnerId = -1;
  }
  uint8_t m_bUpdateHold = 0;
  CResRef m_lastVisitedArea;
  int32_t m_nLastVisitedEntrance = -1;
  // The picked target points of input mode 1, in order (member 15's).
  std::vector<CPoint> m_targetPoints;
  // The creatures' click and cursor rules read these: the input mode's
  // second value (unseen creatures count as seen), the session's
  // remote-control switch and the system (GUI) key held.
  uint8_t m_bInputModeSeesUnseen = 0;
  uint8_t m_bRemoteControlSwitch = 0;
  uint8_t m_bSystemKeyHeld = 0;
  // The session's permission restriction: other players' creatures keep
  // their details hidden while it is set.
  uint8_t m_bPermissionRestricted = 0;
  // The permission override the host's version packet carries: while it is
  // set, party gold changes stay on the machine that makes them.
  int32_t m_nPermissionOverride = 0;
  // The tile cache every area's viewport shares (made by the viewport on
  // first use); last, so it goes after the destructor has let the areas go.
  std::unique_ptr<IGameTileCache> m_pTileCache;
};

namespace vortan {

// The game object built last and still alive (the application's); null
// without one. The clock and the registry reach the game through it.
CMerGame* GetGame();

}  // namespace vortan
