// The paper doll's layers as the game prepares them for the menus: the shown creature's animation layer names and palettes, and the cache stamps.
#include "game/PaperDoll.h"

#include <cstring>

#include "creature/GameSprite.h"
#include "creature/PartyMemberHooks.h"
#include "framework/core/AppHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

namespace {

// The menus' source over the game object: the layers of the creature it
// shows; nothing without a game object.
class GameSource : public IPaperDollSource {
 public:
  // The range is checked before the code is narrowed to a byte; without that, 0x110 would pass as
  // the weapon code 0x10. The caller's name is written only on success.
  bool GetPaperDollLayer(CVidCell& cell, std::string& name, int32_t code) override {
    CMerGame* game = vortan::GetGame();
    if (game == nullptr || code < 0 || code > 0xFF) return false;
    CString layerName;
    if (game->SetUpPaperDollCell(cell, layerName, static_cast<uint8_t>(code)) != 1) return false;
    name = layerName.GetString();
    return true;
  }
  bool GetPlainBody(CVidCell& cell, std::string& name) override {
    CMerGame* game = vortan::GetGame();
    if (game == nullptr) return false;
    CString bodyName;
    if (game->SetUpPaperDollPlainBody(cell, bodyName) != 1) return false;
    name = bodyName.GetString();
    return true;
  }
};

// g_source starts here and SetPaperDollSource turns null back into this object, so PaperDollSource
// can dereference it without a check.
GameSource g_default;
IPaperDollSource* g_source = &g_default;

// Built with shifts rather than by copying the struct, so the result does not depend on the
// machine's byte order or on padding. An a of 0x11223344 gives the bytes 44 33 22 11.
void CopyStamp(CPaperDollLayerCache& cache, const CPaperDollStamp& stamp) {
  // The seven bytes in the stamp's field order, little-endian.
  const uint8_t bytes[7] = {uint8_t(stamp.a), uint8_t(stamp.a >> 8), uint8_t(stamp.a >> 16), uint8_t(stamp.a >> 24),
                            uint8_t(stamp.b), uint8_t(stamp.b >> 8), stamp.c};
  std::memcpy(cache.colors, bytes, sizeof bytes);
}

}  // namespace

IPaperDollSource& PaperDollSource() { return *g_source; }
void SetPaperDollSource(IPaperDollSource* source) { g_source = source ? source : &g_default; }

// Character creation is asked first, since the creature being built is taken from that screen and
// not from a party slot. No active screen, or a slot without a member, gives -1.
int32_t CMerGame::PaperDollCharacterId() const {
  vortan::AppHost& host = vortan::GetAppHost();
  const vortan::ScreenKind active = host.ActiveScreenKind();
  if (active == vortan::ScreenKind::CreateChar)
    return vortan::ScreenHooks(vortan::CurrentGameServices()).CreateCharSpriteId();
  if (active == vortan::ScreenKind::None) return -1;
  return GetPartyMemberId(host.SelectedPartySlot());
}

// Returns 1 on success and 0 otherwise. Both checks come before the first write, so after a 0 the
// cell and the name are as the caller passed them.
int32_t CMerGame::SetUpPaperDollCell(CVidCell& cell, CString& name, uint8_t layer) {
  const CGameSprite* c = vortan::ResolveCreature(PaperDollCharacterId());
  if (c == nullptr) return 0;
  ICreaturePartyHooks& hooks = vortan::CreaturePartyHooks();
  const CString resource = hooks.GetAnimationLayerName(*c, layer);
  if (resource.IsEmpty()) return 0;
  CVidPalette palette;
  const bool hasPalette = hooks.GetAnimationLayerPalette(*c, layer, palette);
  name = resource + "INV";
  cell.SetResRef(CResRef(name));
  // A palette is optional: without one the cell still points at its picture and SetPalette is not
  // called.
  if (hasPalette) cell.SetPalette(palette);
  return 1;
}

int32_t CMerGame::SetUpPaperDollPlainBody(CVidCell& cell, CString& name) {
  const CGameSprite* c = vortan::ResolveCreature(PaperDollCharacterId());
  if (c == nullptr) return 0;
  ICreaturePartyHooks& hooks = vortan::CreaturePartyHooks();
  const CString body = hooks.GetAnimationBodyName(*c, '1');
  if (body.IsEmpty()) return 0;
  CVidPalette palette;
  // The plain body has no layer code of its own, so it takes the palette of the body layer.
  const bool hasPalette = hooks.GetAnimationLayerPalette(*c, 0x00, palette);
  name = body + "INV";
  cell.SetResRef(CResRef(name));
  if (hasPalette) cell.SetPalette(palette);
  return 1;
}

// The cache order is body, weapon, helmet, shield, while in the layer codes shield (0x20) comes
// before helmet (0x30). A layer code therefore cannot be turned into an index by shifting. Only
// the colour bytes are written, not the cached name.
void CMerGame::SetPaperDollBodyStamp(const CPaperDollStamp& stamp) { CopyStamp(m_paperDollCache[0], stamp); }
void CMerGame::SetPaperDollWeaponStamp(const CPaperDollStamp& stamp) { CopyStamp(m_paperDollCache[1], stamp); }
void CMerGame::SetPaperDollHelmetStamp(const CPaperDollStamp& stamp) { CopyStamp(m_paperDollCache[2], stamp); }
void CMerGame::SetPaperDollShieldStamp(const CPaperDollStamp& stamp) { CopyStamp(m_paperDollCache[3], stamp); }
