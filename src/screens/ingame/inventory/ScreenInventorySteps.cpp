// The inventory screen's steps, use button, identifies, ground pages and slot queries.
#include "screens/ingame/inventory/ScreenInventory.h"
void CScreenInventory::OnActivate() {}
void CScreenInventory::OnDeactivate() {}
void CScreenInventory::ResetGameState() {}
void CScreenInventory::UpdateLogic() {}
void CScreenInventory::OnKeyDown(int32_t) {}
void CScreenInventory::OnMouseMove(int32_t x, int32_t y) { m_ptMouse = CPoint(x, y); }
void CScreenInventory::OnLeftButtonDown(int32_t x, int32_t y) { m_ptMouse = CPoint(x, y); }
void CScreenInventory::OnLeftButtonUp(int32_t x, int32_t y) { m_ptMouse = CPoint(x, y); }
void CScreenInventory::OnPortraitLClick(int16_t slot) { m_nSelectedSlot = slot; }
void CScreenInventory::OnRestButtonClick() {}
void CScreenInventory::OnContainerChanged(int32_t, int32_t) {}
void CScreenInventory::ClearSelection() { Record("ClearSelection"); }
void CScreenInventory::ShowOpenNotice() { Record("ShowOpenNotice"); }
void CScreenInventory::ShowInventoryError(int32_t) {}
void CScreenInventory::GetSlotInfo(int32_t, CItemInstance*& item, uint32_t&, CResRef&, CResRef&, uint16_t&) { item = nullptr; }
int32_t CScreenInventory::GetMaxGroundPage() { return 0; }
void CScreenInventory::OnGroundPage(int32_t step) { Record("OnGroundPage", step); }
int32_t CScreenInventory::GetUseKind(int32_t) { return -1; }
const char* CScreenInventory::GetUseButtonText(int32_t, int32_t) { return ""; }
void CScreenInventory::OnUseButtonClick(int32_t, int32_t) {}
void CScreenInventory::CheckItemIdentify(int32_t slot) { Record("CheckItemIdentify", slot); }
int32_t CScreenInventory::GetScrollIdentifyEnabled(int32_t) { return 0; }
int32_t CScreenInventory::GetSpellIdentifyEnabled(int32_t slot) { return Record("GetSpellIdentifyEnabled", slot), 0; }
void CScreenInventory::OnScrollIdentify(int32_t) {}
void CScreenInventory::OnSpellIdentify(int32_t) {}
void CScreenInventory::SelectItemAbility(int32_t a, int32_t b, int32_t c) { Record("SelectItemAbility", a, b, c); }
bool CScreenInventory::IsWeaponSlotAvailable(int32_t) { return true; }
bool CScreenInventory::HasSeveralAbilities(int32_t) { return false; }
std::unique_ptr<std::vector<CButtonData>> CScreenInventory::GetSlotAbilityList(int32_t) { return nullptr; }
int32_t CScreenInventory::GetGroundPile(int32_t, int32_t) { return -1; }
void CScreenInventory::DrawItemCounts(const CRect&) {}
CGameSprite* CScreenInventory::GetSelectedMember() { return nullptr; }
int32_t CScreenInventory::GetSlotHighlight(int32_t) { return 0; }
bool CScreenInventory::HasGroundPile() { return false; }
CItemInstance* CScreenInventory::GetGroundItem(int32_t) { return nullptr; }
void CScreenInventory::PlayItemSound(CItemInstance*, CItemInstance*) {}
CResRef CScreenInventory::GetItemSound(const CItemInstance&, bool) { return CResRef(); }
