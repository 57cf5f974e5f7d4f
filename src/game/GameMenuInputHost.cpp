// The menu input's host on the game side: portraits resolve through the object registry, a tapped portrait becomes the visible area's hovered object, the character items read the shown creature.
#include "game/GameMenuInputHost.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "area/AreaObject.h"
#include "area/GameArea.h"
#include "creature/ColorChoices.h"
#include "creature/GameSprite.h"
#include "creature/InventoryCursor.h"
#include "framework/core/AppHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PaperDoll.h"
#include "ui/MenuInputHost.h"

namespace vortan {

namespace {

bool FitsId(int64_t id) {
  return id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max();
}

CGameArea* VisibleArea() {
  CMerGame* game = GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

CGameSprite* CreatureById(int32_t id) {
  if (id == -1) return nullptr;
  CGameSprite* sprite = nullptr;
  return CObjectRegistry::Lookup(id, sprite) == CObjectRegistry::kFound ? sprite : nullptr;
}

CGameSprite* CreatureBeingBuilt() { return CreatureById(GetAppHost().CreationSpriteId()); }

}  // namespace

ui::UiCursorItem PickUpSlot(int32_t slot, int32_t count) {
  ui::UiCursorItem out;
  IInventoryCursor& cursor = InventoryCursor();
  CGameSprite* member = PartyMemberAt(cursor.GetSelectedPartySlot());
  // Something held already stays held: the pick-up would drop it.
  if (member == nullptr || cursor.GetCursorItem() != nullptr || slot < 0 || slot >= CGameSprite::kSlotCount ||
      slot == CGameSprite::kSlotFist)
    return out;
  std::unique_ptr<CItemInstance>& in = member->m_equipment[slot];
  if (in == nullptr) return out;
  const uint16_t stack = in->GetMaxStackable();
  const int32_t have = in->GetUsageCount(0);
  if (stack > 1 && count > 0 && count < have) {
    // Part of a stack: the rest stays in the slot.
    auto part = std::make_unique<CItemInstance>(*in);
    part->SetUsageCount(0, count);
    in->SetUsageCount(0, have - count);
    cursor.SetCursorItem(std::move(part));
  } else {
    cursor.SetCursorItem(std::move(in));
  }
  member->SyncItemFields();
  return DescribeCursorItem();
}

ui::UiCursorItem DescribeCursorItem() {
  ui::UiCursorItem out;
  CItemInstance* item = InventoryCursor().GetCursorItem();
  if (item == nullptr) return out;
  CItemInstance& held = *item;
  const uint16_t stack = held.GetMaxStackable();
  CResRef icon;
  held.GetIcon(icon);
  const CString name = icon.ToString();
  std::strncpy(out.icon, name.GetString() != nullptr ? name.GetString() : "", 8);
  out.present = true;
  out.identified = (held.GetFlags() & CItemInstance::kIdentified) != 0;
  out.maxStack = stack;
  out.firstCharges = held.GetUsageCount(0);
  out.firstAbilityHasCharges = held.GetAbilityMaxCharges(0) != 0;
  return out;
}

CGameSprite* PartyMemberAt(int32_t slot) {
  const CMerGame* game = GetGame();
  if (!game || slot < 0 || slot >= game->m_nPartySize || slot >= CMerGame::kPartySlots) return nullptr;
  return CreatureById(game->m_portraitOrder[slot]);
}

CGameSprite* ShownCreature(bool fallback) {
  AppHost& app = GetAppHost();
  if (app.ActiveScreenKind() == ScreenKind::CreateChar) return CreatureBeingBuilt();
  // Without an active screen the selected slot is -1: nobody.
  CGameSprite* member = PartyMemberAt(app.SelectedPartySlot());
  if (!member && fallback) member = CreatureBeingBuilt();
  return member;
}

namespace {

// The rest (window, sound, text input, modifiers) stays the menus' own.
class GameMenuInputHost : public ui::IMenuInputHost {
 public:
  bool HoverPortraitObject(int64_t id) override {
    CAreaObject* object = FitsId(id) ? ResolveObject(int32_t(id)) : nullptr;
    if (object == nullptr) return false;
    object->SetCursor(0);
    return true;
  }
  bool HasVisibleArea() override { return VisibleArea() != nullptr; }
  void SetAreaHoveredObject(int64_t id) override {
    CGameArea* area = VisibleArea();
    if (area == nullptr || !FitsId(id)) return;
    area->m_nHoveredObject = int32_t(id);
    area->m_nHoveredLinked = 0;
  }

  void DrawPartyPortrait(int32_t slot, const CPoint& position, const CPoint& size, const CRect& clip,
                         bool worldScreenActive) override {
    if (CGameSprite* member = PartyMemberAt(slot)) {
      member->RenderPortrait(position, size, false, true, clip, worldScreenActive);
    }
  }
  bool ShownCreatureColors(bool fallback, uint8_t colors[7]) override {
    CGameSprite* creature = ShownCreature(fallback);
    if (creature == nullptr) return false;
    for (int32_t i = 0; i < 7; ++i) colors[i] = creature->m_colors[i];
    return true;
  }
  CVidBitmap* MasterPalette() override {
    CMerGame* game = GetGame();
    return game != nullptr ? &game->m_masterPalette : nullptr;
  }
  std::vector<uint32_t> ColorChoiceColors(int32_t kind) override {
    std::vector<uint32_t> out;
    const int32_t n = ColorChoiceCount(kind);
    for (int32_t i = 0; i < n; ++i) out.push_back(RepresentativeColor(ColorChoiceAt(kind, i)));
    return out;
  }
  bool PaperDollLayer(int32_t code, CVidCell& cell, std::string& name) override {
    IPaperDollSource& source = PaperDollSource();
    return code < 0 ? source.GetPlainBody(cell, name) : source.GetPaperDollLayer(cell, name, code);
  }
  bool PaperDollCache(int32_t layer, std::string*& name, uint8_t*& colors) override {
    CMerGame* game = GetGame();
    if (game == nullptr || layer < 0 || layer >= 4) {
      name = nullptr;
      colors = nullptr;
      return false;
    }
    name = &game->m_paperDollCache[layer].name;
    colors = game->m_paperDollCache[layer].colors;
    return true;
  }
  bool AreaViewPosition(int32_t& x, int32_t& y) override {
    CGameArea* area = VisibleArea();
    if (area == nullptr) return false;
    x = area->m_viewPosition.x;
    y = area->m_viewPosition.y;
    return true;
  }
  void SetAreaViewPosition(int32_t x, int32_t y) override {
    if (CGameArea* area = VisibleArea()) area->m_viewPosition = CPoint(x, y);
  }
  // The world map screen takes motion over its map item; the button is up
  // when the menus hand on the release.
  void OnMapMouseMove(int32_t x, int32_t y) override {
    const bool held = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
    ScreenHooks(CurrentGameServices()).OnWorldMapMouseMove(x, y, held);
  }
  // The menu's slot numbers are the inventory screen's. The screen, when it
  // is there, runs its own exchange for the drag; the answer describes what
  // it holds afterwards. Without it the item of the creature's slot that
  // the screen slot maps to is picked up here.
  ui::UiCursorItem PickUpInventorySlot(int32_t slot, int32_t count) override {
    if (!InventoryCursor().StartSlotDrag(slot, count))
      return PickUpSlot(GetAppHost().InventorySlotOfScreenSlot(slot), count);
    return DescribeCursorItem();
  }
};

}  // namespace

namespace {
GameMenuInputHost g_menuInputHost;
}  // namespace

void InstallGameMenuInputHost() { ui::SetProgramMenuInputHost(&g_menuInputHost); }

void RemoveGameMenuInputHost() { ui::SetProgramMenuInputHost(nullptr); }

}  // namespace vortan
