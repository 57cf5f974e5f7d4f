// CGameSprite's portrait: the image shaded by lost hit points, frames, the hit-point text, state icons and the action icon; the area-map marker.
#include <algorithm>

#include "ai/CScript.h"
#include "area/GameArea.h"
#include "creature/BodyColors.h"
#include "creature/GameSprite.h"
#include "creature/SelectionMarker.h"
#include "framework/core/AppHost.h"
#include "framework/core/CResRef.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/font/CVidFont.h"
#include "render/image/CVidBitmap.h"
#include "render/image/CVidCell.h"
#include "rules/records/CItemInstance.h"

namespace {

using F = CCreatureFileHeader;

constexpr uint32_t kStretch = 0x8000;

// The icon cell an action shows on the portrait and on the area: the
// selected weapon (or the fist) for attacks, the spell of string 1 for
// casts, the item in the slot of number 1 for item uses; empty for others.
CResRef ActionIconBam(CGameSprite& c, const CScriptAction& a, bool attackInProgress, uint16_t& sequence) {
  // The caller plays this sequence of the icon; only the fist uses 0 instead.
  sequence = 1;
  switch (a.m_id) {
    case 0:
      // A creature with no action still shows its weapon while an attack is in progress, hence the
      // fall into the attack cases.
      if (!attackInProgress) return CResRef();
      [[fallthrough]];
    case 3:
    case 105:
    case 134: {
      if (c.m_selectedWeapon == CGameSprite::kSlotFist) {
        sequence = 0;
        return CResRef("IFIST");
      }
      // The selection is not sure to name a slot, so it is checked before it indexes the
      // equipment.
      if (c.m_selectedWeapon < 0 || c.m_selectedWeapon >= CGameSprite::kSlotCount) return CResRef();
      CItemInstance* item = c.m_equipment[c.m_selectedWeapon].get();
      if (item == nullptr || !item->IsValid()) return CResRef();
      CResRef icon;
      item->GetIcon(icon);
      return icon;
    }
    case 31:
    case 95:
    case 191:
    case 192: return vortan::SpellIconOf(a.m_string1);
    case 34:
    case 97: {
      // The slot comes from script data: only 0..38 name a slot.
      if (a.m_number1 < 0 || a.m_number1 >= CGameSprite::kSlotCount) return CResRef();
      CItemInstance* item = c.m_equipment[a.m_number1].get();
      if (item == nullptr || !item->IsValid()) return CResRef();
      CResRef icon;
      item->GetIcon(icon);
      return icon;
    }
    default: return CResRef();
  }
}

// Colours hold red in the lowest byte, so 0x0000FF is red and 0x00FFFF yellow. The percentage is
// cut to a whole number: 37 of 50 is 74 and gives yellow, 38 of 50 is 76 and gives green. A
// negative count falls through to red, since only exactly 0 is grey.
uint32_t HitPointColor(int32_t current, int32_t maximum) {
  if (current == 0) return 0x808080;
  // The lower bound of 1 avoids a division by zero.
  const int32_t p = current * 100 / std::max<int32_t>(1, maximum);
  if (p >= 100) return 0xFFFFFF;
  if (p >= 75) return 0x00FA00;
  if (p >= 50) return 0x00FFFF;
  if (p >= 25) return 0x0080FF;
  return 0x0000FF;
}

void FillRows(const CRect& rect, const CRect& clip, uint32_t color, int32_t src, int32_t dst) {
  // The push and pop keep the disabled texture and the blend mode from leaking into whatever is
  // drawn next.
  DrawPushState();
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(src, dst);
  DrawSetColor(color);
  DrawQuadClipped(rect, clip);
  DrawPopState();
}

// Rectangles that do not meet give a result whose right or bottom lies before its left or top; it
// is not reset to zero.
CRect Intersect(const CRect& a, const CRect& b) {
  return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom));
}

}  // namespace

namespace vortan {
namespace {
// Null until SetSpellIconLookup is called. Until then SpellIconOf gives an empty name, and spell
// actions show no icon on the portrait.
SpellIconFn g_spellIcon = nullptr;
}
void SetSpellIconLookup(SpellIconFn fn) { g_spellIcon = fn; }
CResRef SpellIconOf(const CString& spell) { return g_spellIcon != nullptr && !spell.IsEmpty() ? g_spellIcon(spell) : CResRef(); }
}  // namespace vortan

void CGameSprite::RenderPortrait(const CPoint& position, const CPoint& size, bool hoverOutline, bool selectionOutline,
                                 const CRect& clip, bool worldScreen) {
  // Records the request before drawing, then hands it to the longer overload, where the arguments
  // stand in another order: hoverOutline becomes the yellow frame and selectionOutline the
  // selection frame.
  ++m_nPortraitDraws;
  m_lastPortraitRect = CRect(position.x, position.y, position.x + size.x, position.y + size.y);
  m_lastPortraitClip = clip;
  // One bit for each switch: hover and world screen without selection give 1 + 4 = 5.
  m_lastPortraitFlags = (hoverOutline ? 1u : 0u) | (selectionOutline ? 2u : 0u) | (worldScreen ? 4u : 0u);
  RenderPortrait(position, size, 0, hoverOutline, worldScreen, clip, selectionOutline);
}

// Draws from back to front: image, shade, highlight, frames, text, then icons. The steps share the
// image rectangle and the lost height worked out first, so those must come before any drawing.
void CGameSprite::RenderPortrait(const CPoint& position, const CPoint& size, uint16_t, bool yellowFrame,
                                 bool useWorldState, const CRect& clip, bool selectionFrame) {
  // 1. The small portrait, or the default one when it is missing or of a
  // depth that cannot be drawn.
  CVidBitmap image;
  image.SetResRef(CResRef(m_baseStats.ResRef(F::kPortraitSmall)));
  int32_t iw = 0, ih = 0;
  // The depth is asked for only when the size could be read, so an unreadable image counts as
  // depth 0 and falls to the default.
  const uint32_t bits = image.GetImageSize(iw, ih) ? image.GetBitCount() : 0;
  if (bits != 24 && bits != 8) {
    image.SetResRef(CResRef("NOPORTLS"));
    iw = ih = 0;
    // If the default cannot be read either, the size stays zero and the image step is skipped,
    // while frames and text are still drawn.
    if (!image.GetImageSize(iw, ih)) iw = ih = 0;
  }
  m_lastPortraitImage = image.GetResRef();
  // 2. Details are hidden only for another player's creature in a
  // restricted session.
  const CMerGame* game = vortan::GetGame();
  const bool session = vortan::SessionActive(vortan::CurrentGameServices());
  const bool detailsHidden = session && !IsControlledHere() && game != nullptr && game->m_bPermissionRestricted;
  // 3. Size and place.
  iw = std::min(iw, size.x - 10);
  ih = std::min(ih, size.y - 6);
  if (iw < 0) iw = 0;
  if (ih < 0) ih = 0;
  // Centres the image, one pixel up and left. A width of 50 in a space of 60 starts at 60 - 50 =
  // 10, halved to 5, less 1, so 4.
  const int32_t ox = std::max(0, (size.x - iw) / 2 - 1), oy = std::max(0, (size.y - ih) / 2 - 1);
  const CRect img(position.x + ox, position.y + oy, position.x + ox + iw, position.y + oy + ih);
  const CRect frame(img.left - 1, img.top - 1, img.right + 1, img.bottom + 1);
  // 4. The lost share of the image's height.
  const int32_t current = int16_t(m_baseStats.U16(F::kHitPoints));
  const int32_t maximum = m_derivedStats.m_nMaxHitPoints;
  const bool hidden = HasHiddenHitPoints();
  // With 10 of 40 points left and a height of 80, 30 * 80 / 40 gives 60 shaded rows. The clamp
  // covers points above the maximum and below zero. Hidden hit points shade the full height, so
  // the shade does not give the number away.
  const int32_t lost = hidden ? ih : std::clamp((maximum - current) * ih / std::max<int32_t>(1, maximum), 0, ih);
  // 5. The frame colour.
  bool haveFrame = false;
  uint32_t frameColor = 0;
  const int32_t slot = game != nullptr ? game->GetPortraitSlot(m_id) : -1;
  const bool selectedSlot = slot >= 0 && vortan::GetAppHost().SelectedPartySlot() == slot;
  // Off the world screen the frame shows the party slot chosen; on it, a hovered or highlighted
  // creature takes the marker colour ahead of the selection colour.
  if (!useWorldState) {
    const bool onMap = vortan::GetAppHost().ActiveScreenKind() == vortan::ScreenKind::Map;
    if (onMap) {
      frameColor = GetPortraitFrameColor();
      haveFrame = true;
    } else if (selectedSlot) {
      frameColor = ((session && !IsControlledHere()) || m_nControlLockTime != 0) ? 0xFFB7BE : 0x00FA00;
      haveFrame = true;
    }
  } else if ((m_pArea != nullptr && m_pArea->m_nHoveredObject == m_id) || m_nHighlightCountdown > 0) {
    frameColor = GetMarkerColor();
    haveFrame = true;
  } else if (m_bSelected) {
    frameColor = 0x00FA00;
    haveFrame = true;
  }
  if (haveFrame) frameColor = vortan::ApplyGlobalTint(*this, frameColor);
  // 6. The shade.
  bool shade = false;
  uint32_t shadeColor = 0x1E1E78;
  // A dead creature and one with hidden details get no shade, whatever share was lost.
  if (current >= 1 && !detailsHidden) {
    shade = true;
    // An area whose flags have 0x10 shades locked creatures grey.
    const bool lockShade = m_pArea != nullptr && (m_pArea->m_header[CGameArea::kHeaderAreaFlags] & 0x10) != 0;
    // The lock's grey wins over the flash. A flash adds its red to 0x78 and stops at 0xFF: a red
    // of 0x10 gives 0x1E1E88, and 0xF0 gives 0x1E1EFF.
    if (m_nControlLockTime != 0 && lockShade)
      shadeColor = 0x5B5B5B;
    else if (m_bFlashMarker)
      shadeColor = 0x1E1E00 | std::min<uint32_t>(0xFF, 0x78 + (m_rgbFlashColor & 0xFF));
  }
  // 7. The image; the dead are drawn grey.
  if (iw > 0 && ih > 0) {
    DrawPushState();
    if (current < 1) DrawSetProgram(1);
    image.RenderInRect(img, clip, 0);
    // Set back to 0 explicitly, so the grey program does not carry over to the next drawing.
    DrawSetProgram(0);
    DrawPopState();
  }
  // 8. Shade the lost rows from the bottom up.
  if (shade && lost > 0)
    FillRows(CRect(img.left, img.bottom - lost, img.right, img.bottom), clip, 0xFF000000u | shadeColor, 0, 3);
  // 9. The inventory's highlight.
  if (m_bPortraitHighlight) FillRows(frame, clip, m_rgbPortraitHighlight, 6, 7);
  // 10. Frames.
  if (selectionFrame && haveFrame) DrawRectOutline(frame, clip, frameColor);
  // Drawn last on the same rectangle, so it covers the selection frame when both are on.
  if (yellowFrame) DrawRectOutline(frame, clip, 0x00FFFF);
  // 11. Hit points.
  if (game != nullptr && game->m_options.m_bShowCharacterHP) {
    CString text;
    if (hidden)
      text = "-/-";
    else
      text.Format("%d/%d", int(current), int(maximum));
    m_lastPortraitText = text;
    // Created on first use, then shared by all later portraits and never deleted.
    static CVidFont* font = nullptr;
    if (font == nullptr) {
      font = new CVidFont;
      font->SetResRef(CResRef("FLOATTXT"));
    }
    // Without a loaded TrueType font the text is still recorded above but not drawn.
    if (font->TrueTypeFont() != nullptr) {
      font->SetColor(HitPointColor(current, maximum));
      const CRect at(frame.left, position.y + 2, frame.right, frame.bottom);
      font->RenderText(text, at.left, at.top, at.right - at.left, at.bottom - at.top, Intersect(at, clip), 0, 0, true,
                       false);
    }
  }
  // 12. State icons from the lower-left corner, rows upward; then the
  // level-up mark and the action icon.
  m_nLastPortraitIcons = 0;
  // The icon count is set to zero before this return, so a dead creature reports no icons.
  if (current < 1 || detailsHidden) return;
  const CRect iconClip(img.left, img.top, img.right + 1, img.bottom);
  int32_t x = img.left, y = img.bottom - 13;
  auto placeIcon = [&](CVidCell& cell) {
    // An image 40 wide takes three icons in a row, at offsets 0, 13 and 26; a fourth would end at
    // 52 and moves up a row. The second test still places an icon in an image narrower than 13,
    // where the first would wrap every time.
    if (x + 13 > iconClip.right && x != img.left) {
      x = img.left;
      y -= 13;
    }
    const CRect square(x, y, x + 13, y + 13);
    cell.RenderFlagged(x, y, Intersect(square, iconClip), kStretch, -1);
    m_lastPortraitIconRects.push_back(square);
    ++m_nLastPortraitIcons;
    x += 13;
  };
  m_lastPortraitIconRects.clear();
  // All icons go through placeIcon, which carries x and y along, so the level-up mark takes the
  // next free place after the states.
  for (const CStateOverlay& icon : m_stateOverlays) {
    CVidCell cell(icon.m_bam);
    cell.SequenceSet(uint16_t(icon.m_frame));
    cell.FrameSet(0);
    placeIcon(cell);
  }
  if (m_bLevelUpAnnounced) {
    CVidCell cell(CResRef("STATES"));
    cell.SequenceSet(254);
    cell.FrameSet(0);
    placeIcon(cell);
  }
  CScriptAction current_;
  std::vector<CScriptAction> queue;
  GetActionsForDisplay(current_, queue);
  const CScriptAction* shown = &current_;
  // The first queued action stands in while the current one is 0. With an empty queue, action 0
  // itself is passed on and can still show the weapon during an attack.
  if (current_.m_id == 0 && !queue.empty()) shown = &queue.front();
  uint16_t sequence = 1;
  const CResRef bam = ActionIconBam(*this, *shown, m_bAttackInProgress != 0, sequence);
  m_lastPortraitActionIcon = bam;
  if (!bam.IsValid()) return;
  CVidCell cell(bam);
  cell.SequenceSet(sequence);
  cell.FrameSet(0);
  int32_t fw = 0, fh = 0;
  if (!cell.GetFrameSize(fw, fh) || fw <= 0 || fh <= 0) return;
  int32_t w = fw, h = fh;
  // Shrinks by the longer side and never enlarges: 64 by 48 becomes 32 by 24, and 20 by 60 becomes
  // 10 by 30. The lower bound of 1 keeps a very thin icon from vanishing.
  if (fw >= fh && fw > 32) {
    w = 32;
    h = std::max(1, fh * 32 / fw);
  } else if (fh > fw && fh > 30) {
    h = 30;
    w = std::max(1, fw * 30 / fh);
  }
  // Placed in the upper right corner of the clip rectangle, not of the image.
  const CRect target(clip.right - w, clip.top, clip.right, clip.top + h);
  cell.RenderFlagged(target.left, target.top, target, kStretch, -1);
}

void CGameSprite::DrawAreaMapMarker(const CRect& map, const CPoint& world) {
  const CMerGame* game = vortan::GetGame();
  const bool session = vortan::SessionActive(vortan::CurrentGameServices());
  // The same condition hides the portrait's details, so the map does not reveal what the portrait
  // withholds.
  if (session && !IsControlledHere() && game != nullptr && game->m_bPermissionRestricted) return;
  const int32_t space = GetPersonalSpace();
  // A space of 3 gives a width of 3 * 4 = 12 and a height of 9 / 4, cut to 2, times 4, so 8. Both
  // are multiples of 4, so the halves below are exact.
  const int32_t w = std::max(3, space - 2) * 4, h = (3 * space / 4) * 4;
  uint32_t color = GetPortraitFrameColor();
  if (game != nullptr && game->m_options.m_bColorCircles) {
    const uint32_t c = vortan::BodyColorTableEntry(m_colors[2]);
    color = 0;
    // Brightens each colour byte by half on its own, so none carries into the next: 0x80 becomes
    // 0xC0, and 0xC0 would be 288 and stops at 255.
    for (int shift = 0; shift < 24; shift += 8)
      color |= std::min<uint32_t>(255, ((c >> shift) & 0xFF) * 3 / 2) << shift;
  }
  m_lastMapMarker = CRect(map.left + world.x - w / 2, map.top + world.y - h / 2, map.left + world.x + w / 2,
                          map.top + world.y + h / 2);
  // The ellipse takes its centre and half sizes, unlike the recorded rectangle above. The top byte
  // is filled in because the colour so far holds only the three lower bytes.
  DrawEllipse(CPoint(map.left + world.x, map.top + world.y), w / 2, h / 2, 0xFF000000u | color);
}
