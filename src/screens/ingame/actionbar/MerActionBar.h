// CMerActionBar: the in-game screens' action bar, its states, buttons, drawing and clicks.
#pragma once

#include <memory>
#include <vector>

#include "audio/Sound.h"
#include "creature/ButtonData.h"
#include "game/ButtonArray.h"
#include "render/image/CVidCell.h"

class CItemInstance;

// The world screen's row of twelve buttons for the first selected creature.
// A state gives the twelve button types (the class's bar, the group's bar
// or a sub-panel over one of the creature's lists); UpdateButtons turns
// them into records and tooltips; the clicks start modes, targeting,
// modal states and uses. The bar holds no game data: every fill reads the
// creature again.
class CMerActionBar final : public CMerButtonArray {
 public:
  CMerActionBar();
  ~CMerActionBar() override { ClearItemLists(); }

  void SetState(int32_t n) override;
  void UpdateButtons() override;
  void ClearItemLists() override { m_pList.reset(); }
  void OnLButtonPressed(int32_t index) override;
  void OnRButtonPressed(int32_t index) override;
  bool DrawButton(const CPoint& position, const CRect& clip, bool pressed, int32_t index) override;
  void DrawButtonIcon(const CPoint& position, const CRect& clip, bool pressed, int32_t index) override;

  // The twelve types of a base state; false for a number without a row.
  static bool BaseStateTypes(int32_t state, int32_t (&types)[kButtons]);
  // The entries of the shown sub-panel list (0 without one).
  int32_t ListCount() const { return m_pList ? int32_t(m_pList->size()) : 0; }
  const std::vector<CButtonData>* List() const { return m_pList.get(); }

  // Quick slots: kind 1 weapon, 2 spell, 3 item.
  void UseQuickSlot(int32_t n, int32_t kind);
  void SetQuickSlotData(const CButtonData& data, int32_t n, int32_t kind);
  bool GetQuickButtonData(int32_t index, CButtonData& out, int32_t kind);
  static int32_t IsSpellTypeDisabled(const CResRef& spell, CGameSprite& c);
  // Sets tooltip i of the Lua table `actionBarTooltip`.
  void SetButtonTooltip(const char* label, int32_t strref, int16_t key1, int16_t key2, int32_t i);

  CVidCell m_cFrameCellSelected;
  CVidCell m_cFrameCellAction;

 private:
  void FillButton(int32_t i, CGameSprite* c, bool& fistAllowed, const CButtonData& selectedWeapon);
  void FillList();
  // The first button of the list's entries and how many buttons show them.
  void EntryButtons(int32_t& first, int32_t& count) const;
  const CButtonData* EntryOnButton(int32_t i) const;
  void Cancel();
  void EndModalState(CGameSprite& c);
  void ClickBaseState(int32_t type, CGameSprite& c);
  void ClickListState(int32_t i);
  void ClickAbilityState(int32_t i);
  void PageBack();
  void PageForward();
  void ShowItemDescription(CItemInstance* item, int32_t number);
  void ShowSpellDetails(int32_t entry, int32_t kind);
  void PlayModalSound(const char* name);
  static bool SecondGroupFirst(CGameSprite& c);
  static void SetTargetCursor(uint8_t kind);

  std::unique_ptr<std::vector<CButtonData>> m_pList;
  CSound m_sound;
};
