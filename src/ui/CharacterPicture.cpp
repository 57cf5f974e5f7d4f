// The party portrait, the body-colour swatch and the colour-choice strip of the menus' character items.
#include "ui/CharacterPicture.h"

#include <algorithm>
#include <cmath>

#include "creature/ColorChoices.h"
#include "creature/GameSprite.h"
#include "framework/app/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/image/CVidBitmap.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"
#include "screens/ScreenStandIns.h"
#include "ui/MenuDraw.h"

namespace vortan::ui {

namespace {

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
  if (!game || slot < 0 || slot >= game->m_nPartySize || slot >= CMerGame::kPartySlots) return nullptr;
  return CreatureById(game->m_portraitOrder[slot]);
}

CGameSprite* ShownCreature(bool fallback) {
  if (CreationScreenActive()) return CreatureBeingBuilt();
  CGameSprite* member = nullptr;
  if (g_pKestra && g_pKestra->m_pActiveEngine) member = PartyMemberAt(g_pKestra->m_pActiveEngine->GetSelectedPartySlot());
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
  int32_t x = r.left + (r.right - w - r.left) / 2, y = r.top + (r.bottom - h - r.top) / 2;
  if (!pressed) {
    x += 2;
    y += 1;
  }
  CVidPalette palette(1);
  CMerGame* game = GetScreenBaseLinks().game;
  CVidBitmap local{CResRef("MPALETTE"), 24};
  palette.SetRange(0, color, game ? game->m_masterPalette : local);
  cell.SetPalette(palette);
  int32_t cx = 0, cy = 0;
  cell.GetFrameCenterPoint(cx, cy);
  cell.RenderFrame(x + cx, y + cy, r, 0, 255);
}

void DrawColorChoiceStrip(const CRect& r, int32_t kind) {
  if (!ShownCreature(false)) return;
  const int32_t n = ColorChoiceCount(kind);
  const int32_t top = r.top + 14, bottom = r.bottom - 14;
  if (n > 0) {
    const float step = float(r.right - r.left) / float(n);
    float x = float(r.left);
    DrawPushState();
    DrawDisable(kDrawTexture2D);
    DrawEnable(kDrawBlend);
    DrawBlendFunc(6, 7);
    DrawBegin(kDrawTriangleStrip);
    for (int32_t i = 0; i < n; ++i) {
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
  DrawRectOutlineRaw(CRect(r.left, top, r.right, bottom), 0x646464u);
}

}  // namespace vortan::ui
