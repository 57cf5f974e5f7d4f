// The two spellbooks of a party member: the priest book and the mage book with its contingency and sequencer choice.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/screen/KeyBindings.h"
#include "screens/Engine.h"

class CGameSprite;

// What the twin books share: the shown member and level, whether this
// machine may use the book, the pause held while open, the keys, the
// memorising and unmemorising of spells on the creature and the sparkles
// the menus ask to be taken down. The spell lists reach the menus through
// the member's entry of the "characters" table; each change rebuilds it and
// asks the menus to redraw (`Refresh`).
class CSpellBookScreen : public CVortanEngine {
 public:
  CSpellBookScreen();

  void OnActivate() override;                                        // 4
  void OnDeactivate() override;                                      // 5
  void ResetGameState() override;                                    // 8
  void SetCtrlKeyState(bool on) override { m_bCtrl = on ? 1 : 0; }   // 14
  bool GetCtrlKeyState() override { return m_bCtrl != 0; }           // 15
  int16_t GetKeyCount() override { return kScreenKeymapSize; }       // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }         // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }  // 43
  void OnKeyDown(int32_t count) override;                            // 44
  void UpdateLogic() override;                                       // 52
  void Draw() override;                                              // 53
  void OnPortraitLClick(int16_t slot) override;                      // 60
  void OnRestButtonClick() override;                                 // 64
  void OnCharacterChanged(int32_t objectId) override;                // 71

  // The menus' calls. Levels count from 0; an index outside its list does
  // nothing and answers false.
  virtual bool MemorizeSpell(int32_t level, int32_t index);
  virtual bool UnmemorizeSpell(int32_t level, int32_t index);
  // Levels at or above the book's count are ignored.
  virtual void SetSpellLevel(int32_t level);
  int32_t GetSpellLevel() const { return m_nSpellLevel; }

  // The creature the book shows (the party member in joining order at the
  // selected slot; the mage book follows a redirection), or null.
  virtual CGameSprite* GetShownCreature();
  // The whole refresh: the member's table, the book's globals, the redraw.
  virtual void Refresh() = 0;
  // Whether the creature may use this book at all.
  virtual bool IsCaster(const CGameSprite& creature) const = 0;
  // The access test: the creature exists, is controllable and, in a
  // session, is this machine's.
  void UpdateAccess();

  static bool IsPriestCaster(const CGameSprite& creature);
  static bool IsMageCaster(const CGameSprite& creature);

  int32_t m_nSpellLevel = 0;
  int32_t m_bMayEdit = 0;
  int32_t m_bPausedOnEntry = 0;
  uint8_t m_bCtrl = 0;

 protected:
  // Per book: 7 or 9 levels, the menu, the key-map id of this book and of
  // the other, the left-panel button of the other, the Lua names.
  struct BookTraits {
    int32_t levels;
    const char* menu;
    int32_t ownKeyId;
    int32_t otherKeyId;
    int32_t otherPanelButton;
    const char* unmemorizingFunction;
    const char* sparkleTemplate;
    bool priest;
  };
  virtual const BookTraits& Traits() const = 0;
  // The globals both books set and the redraw; the book's own come first.
  void RefreshCommon(CGameSprite& creature, const char* enabledGlobal, const char* nameGlobal,
                     const char* refreshFunction);

 private:
  CKeyBinding m_keyTable[kScreenKeymapSize];
  int32_t m_pressedKeys[kScreenKeymapSize] = {};
};

// Menu "PRIEST": spell levels 1 to 7.
class CScreenPriestSpell : public CSpellBookScreen {
 public:
  int32_t GetScreenMode() override { return 0; }  // 12
  void OnActivate() override;
  void OnDeactivate() override;
  void Refresh() override;
  bool IsCaster(const CGameSprite& creature) const override { return IsPriestCaster(creature); }
  void OnPortraitLClick(int16_t slot) override;

 protected:
  const BookTraits& Traits() const override;
};

// Menu "MAGE": spell levels 1 to 9, and the choice of the spells (and for
// a contingency the condition and target) that a contingency or sequencer
// effect stores, in the menu "CONTINGENCY" under engine mode 2.
class CScreenWizSpell : public CSpellBookScreen {
 public:
  void OnActivate() override;
  void OnDeactivate() override;
  void Refresh() override;
  bool IsCaster(const CGameSprite& creature) const override { return IsMageCaster(creature); }
  void OnPortraitLClick(int16_t slot) override;
  CGameSprite* GetShownCreature() override;

  // Removes the named spell from the known spells of the shown level, with
  // every memorised copy of it there.
  virtual void EraseKnownSpell(const CResRef& spell);

  // Called by the effects that open the book for a choice: the level and
  // count by their low bytes (at most 9 and 3), the kind (2 a sequencer)
  // and the name the stored effects carry. Switches to the book.
  virtual void StartSpellSequencing(int32_t maxLevel, int32_t count, int32_t kind, const CString& name);
  virtual bool SequenceSpell(const CResRef& spell, const CResRef& master);
  virtual bool UnSequenceSpell(const CResRef& spell, const CResRef& master);
  virtual void CancelSequencingSpells();
  virtual void DoneSequencingSpells();
  virtual bool SpellAllowedForContingency(int32_t column, const CString& spell);
  virtual bool SpellSwappedInContingency(const CString& spell);
  // Removes the n-th (from 1) active contingency of the shown creature.
  virtual void OnDispellButtonClick(int32_t n);

  // True when the spell's first ability targets a point within range.
  static bool IsPointSpell(const CResRef& spell);

  int32_t m_nSequenceMode = 0;
  uint8_t m_nMaxSequenceLevel = 9;
  uint8_t m_nMaxSequenceSpells = 3;
  uint16_t m_nSequenceKind = 0;
  CResRef m_sequenceName;

 protected:
  const BookTraits& Traits() const override;

 private:
  void RefreshSequencingGlobals();
  // Marks one ready copy of the spell as cast (restore false) or one cast
  // copy as ready (true).
  void ChangeSequencedSpell(const CResRef& spell, bool restore);
};
