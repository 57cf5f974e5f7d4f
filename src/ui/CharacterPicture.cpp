// The party portrait, the body-colour swatch and the colour-choice strip of the menus' character items.
#include "ui/CharacterPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "creature/ColorChoices.h"
#include "creature/GameSprite.h"
#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PaperDoll.h"
#include "framework/resources/CResource.h"
#include "framework/resources/PltResource.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/image/CVidBitmap.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"
#include "screens/ScreenStandIns.h"
#include "ui/MenuDraw.h"

namespace vortan::ui {

namespace {

// Finds the creature a menu item should show and draws its portrait, colour swatch, colour strip
// or paper doll. Creatures are held as ids and looked up again for each draw, so one that is gone
// yields null and the drawing is skipped. ShownCreature picks between the creature being built and
// the selected party member. The paper doll works in two passes, first preparing its layers and
// then drawing them, and keeps the name and colours of each made bitmap in the game object so that
// later draws can reuse it.
CGameSprite* CreatureById(int32_t id) {
  if (id == -1) return nullptr;
  CGameSprite* sprite = nullptr;
  return CObjectRegistry::Lookup(id, sprite) == CObjectRegistry::kFound ? sprite : nullptr;
}

CGameSprite* CreatureBeingBuilt() {
  if (!g_pVortanKestra || !g_pVortanKestra->m_pCreateChar) return nullptr;
  return CreatureById(g_pVortanKestra->m_pCreateChar->m_nSpriteId);
}

bool CreationScreenActive() {
  return g_pKestra && g_pVortanKestra && g_pVortanKestra->m_pCreateChar &&
         g_pKestra->m_pActiveEngine == static_cast<CVortanEngine*>(g_pVortanKestra->m_pCreateChar);
}

}  // namespace

CGameSprite* PartyMemberAt(int32_t slot) {
  const CMerGame* game = GetScreenBaseLinks().game;
  // The slot must lie below both the current party size and the fixed number of slots before it
  // indexes the portrait order.
  if (!game || slot < 0 || slot >= game->m_nPartySize || slot >= CMerGame::kPartySlots) return nullptr;
  return CreatureById(game->m_portraitOrder[slot]);
}

CGameSprite* ShownCreature(bool fallback) {
  // While the creation screen is active its creature is the only answer: if that lookup fails the
  // result is null, even when a party member is selected.
  if (CreationScreenActive()) return CreatureBeingBuilt();
  CGameSprite* member = nullptr;
  if (g_pKestra && g_pKestra->m_pActiveEngine) member = PartyMemberAt(g_pKestra->m_pActiveEngine->GetSelectedPartySlot());
  // With fallback, the creature being built also serves on other screens when no party member is
  // found. The swatch asks for this; the strip and the paper doll do not.
  if (!member && fallback) member = CreatureBeingBuilt();
  return member;
}

void DrawPartyPortrait(int32_t slot, const CPoint& position, const CPoint& size, const CRect& clip) {
  if (CGameSprite* member = PartyMemberAt(slot)) {
    member->RenderPortrait(position, size, false, true, clip, IsWorldScreenActive());
  }
}

void DrawColorDisplay(const CRect& r, int32_t kind, bool pressed) {
  // Kinds name the seven colour bytes; any other draws nothing.
  if (kind < 0 || kind > 6) return;
  CGameSprite* creature = ShownCreature(true);
  if (!creature) return;
  const uint8_t color = creature->m_colors[kind];
  CVidCell cell{CResRef("COLGRAD")};
  if (!cell.GetResource()) return;
  cell.SequenceSet(0);
  cell.FrameSet(pressed ? 1 : 0);
  int32_t w = 0, h = 0;
  if (!cell.GetFrameSize(w, h)) return;
  // Centres the frame: for r.left 100, r.right 140 and a frame 20 wide, the gap of 20 is halved
  // and x is 110, or 112 once the unpressed shift is added.
  int32_t x = r.left + (r.right - w - r.left) / 2, y = r.top + (r.bottom - h - r.top) / 2;
  if (!pressed) {
    x += 2;
    y += 1;
  }
  CVidPalette palette(1);
  CMerGame* game = GetScreenBaseLinks().game;
  CVidBitmap local{CResRef("MPALETTE"), 24};
  // The colour byte selects the gradient row. The game's loaded palette is preferred, and the
  // local bitmap stands in when there is no game object.
  palette.SetRange(0, color, game ? game->m_masterPalette : local);
  cell.SetPalette(palette);
  int32_t cx = 0, cy = 0;
  cell.GetFrameCenterPoint(cx, cy);
  // Adding the frame's centre point makes up for the frame being placed by that point, so x and y
  // stay its top-left corner.
  cell.RenderFrame(x + cx, y + cy, r, 0, 255);
}

void DrawColorChoiceStrip(const CRect& r, int32_t kind) {
  // The creature only decides whether the strip appears; the colours themselves depend on kind
  // alone.
  if (!ShownCreature(false)) return;
  const int32_t n = ColorChoiceCount(kind);
  const int32_t top = r.top + 14, bottom = r.bottom - 14;
  if (n > 0) {
    // The step stays fractional and only the drawn edges are truncated, so rounding does not build
    // up. Ten pixels for 4 colours give a step of 2.5 and edges at 0, 2, 5, 7 and 10. The test for
    // n above 0 also guards this division.
    const float step = float(r.right - r.left) / float(n);
    float x = float(r.left);
    DrawPushState();
    DrawDisable(kDrawTexture2D);
    DrawEnable(kDrawBlend);
    DrawBlendFunc(6, 7);
    DrawBegin(kDrawTriangleStrip);
    for (int32_t i = 0; i < n; ++i) {
      // Each band sends its own four vertices under one colour, which keeps it flat instead of
      // shading into its neighbour. The pair repeated at a shared edge only adds triangles of no
      // area. The OR makes the colour opaque.
      DrawSetColor(0xFF000000u | RepresentativeColor(ColorChoiceAt(kind, i)));
      DrawVertex(int32_t(std::trunc(x)), top);
      DrawVertex(int32_t(std::trunc(x)), bottom);
      x += step;
      DrawVertex(int32_t(std::trunc(x)), top);
      DrawVertex(int32_t(std::trunc(x)), bottom);
    }
    DrawEnd();
    DrawDisable(kDrawBlend);
    DrawPopState();
  }
  // Drawn even when the kind offers no colours, leaving an empty frame.
  DrawRectOutlineRaw(CRect(r.left, top, r.right, bottom), 0x646464u);
}

namespace {

struct DollLayer {
  int32_t code;
  const char* bitmap;
};
// In drawing order.
constexpr DollLayer kDollLayers[4] = {{0x00, "PPDOLLBO"}, {0x10, "PPDOLLWE"}, {0x30, "PPDOLLHE"}, {0x20, "PPDOLLSH"}};
uint32_t g_dollBitmapsMade = 0;

// One layer between the two passes: present means the source supplied it, and fromBitmap means the
// drawing pass uses the made bitmap instead of the cell.
struct PreparedLayer {
  bool present = false;
  bool fromBitmap = false;
  CVidCell cell;
  std::string name;
};

// Makes the layer's bitmap from the PLT of its name in the palette's
// colours; true when a new bitmap was made.
bool MakeLayerBitmap(const std::string& name, const char* bitmap, const uint8_t* colors) {
  auto* plt = dynamic_cast<CPltResource*>(dimmFindResource(CResRef(name.c_str()), 6, false));
  if (!plt || !plt->GetData()) return false;
  CResource* before = dimmFindResource(CResRef(bitmap), 1, false);
  // The data pointer is saved because the resource object may stay the same while its data is
  // replaced. Success is judged below by a change in either pointer, along with the data being
  // there.
  const uint8_t* oldData = before ? before->m_data : nullptr;
  plt->RenderToBitmap(CResRef(bitmap), true, colors);
  CResource* after = dimmFindResource(CResRef(bitmap), 1, false);
  return after && after->GetData() && (after != before || after->m_data != oldData);
}

}  // namespace

uint32_t PaperDollBitmapsMade() { return g_dollBitmapsMade; }

void DrawPaperDoll(int32_t x, int32_t y, bool full) {
  CMerGame* game = GetScreenBaseLinks().game;
  if (!game || !ShownCreature(false)) return;
  IPaperDollSource& source = PaperDollSource();
  PreparedLayer layers[4];
  if (full) {
    for (int32_t i = 0; i < 4; ++i) {
      layers[i].present = source.GetPaperDollLayer(layers[i].cell, layers[i].name, kDollLayers[i].code);
    }
  } else {
    layers[0].present = source.GetPlainBody(layers[0].cell, layers[0].name) && layers[0].cell.GetResource();
  }
  for (int32_t i = 0; i < 4; ++i) {
    PreparedLayer& layer = layers[i];
    if (!layer.present) continue;
    // The index i ties together the prepared layer, its cache entry and its row in kDollLayers, so
    // all three must keep the same order.
    CPaperDollLayerCache& cache = game->m_paperDollCache[i];
    const CVidPalette& palette = layer.cell.m_palette;
    // An empty cached name means nothing was made yet. Otherwise the bitmap is reused when the
    // names match regardless of case and all seven colour bytes are equal.
    if (!cache.name.empty() && strcasecmp(cache.name.c_str(), layer.name.c_str()) == 0 &&
        std::memcmp(cache.colors, palette.m_rangeColors, 7) == 0) {
      layer.fromBitmap = true;
    } else if (palette.m_type == 1 && MakeLayerBitmap(layer.name, kDollLayers[i].bitmap, palette.m_rangeColors)) {
      ++g_dollBitmapsMade;
      // The cache is updated only once a bitmap was made. After a failure it keeps its old entry
      // and the layer is drawn from its cell.
      cache.name = layer.name;
      std::memcpy(cache.colors, palette.m_rangeColors, 7);
      layer.fromBitmap = true;
    }
  }
  const CRect clip(x, y, x + 128, y + 160);
  for (int32_t i = 0; i < 4; ++i) {
    PreparedLayer& layer = layers[i];
    if (!layer.present) continue;
    if (layer.fromBitmap) {
      CVidBitmap bitmap{CResRef(kDollLayers[i].bitmap)};
      if (bitmap.GetResource()) bitmap.Render(x, y, clip, 0);
    } else if (layer.cell.GetResource()) {
      layer.cell.SequenceSet(0);
      layer.cell.FrameSet(0);
      layer.cell.RenderFrame(x, y, clip, 0, 255);
    }
  }
  // The cells' lower halves: frame 2, 80 pixels lower.
  for (PreparedLayer& layer : layers) {
    if (!layer.present || layer.fromBitmap || !layer.cell.GetResource()) continue;
    layer.cell.SequenceSet(0);
    layer.cell.FrameSet(2);
    layer.cell.RenderFrame(x, y + 80, clip, 0, 255);
  }
}

}  // namespace vortan::ui
