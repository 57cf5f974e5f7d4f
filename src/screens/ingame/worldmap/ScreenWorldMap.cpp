// The world map screen's opening, rectangles and labels, hit test, drawing, scrolling, mouse, keys and leaving.
#include "screens/ingame/worldmap/ScreenWorldMap.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldMap.h"
#include "net/NetMessages.h"
#include "render/draw/Video.h"
#include "render/image/VideoHelpers.h"
#include "framework/core/C2DATable.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/InGameSteps.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"
#include "ui/MenuKeyboard.h"

// Runs the world map as a screen: it shows map 0 of the game object with its areas, labels and
// party marker, and turns mouse and keys into scrolling, a choice of destination or leaving.
// StartWorldMap comes first, since it copies the party's place and builds the area rectangles that
// the hit test, the marker and the labels share. Those rectangles are in map pixels; drawing
// subtracts the scroll offset and HitTest adds it. InTravelSelection decides whether a press may
// pick an area. Closing goes through StopWorldMap, which still needs the mode that OnDeactivate
// later sets to -1.
uint32_t CScreenWorldMap::s_nTextColor = 0xFFFFFF;

namespace {

constexpr int32_t kReturnKey = 13;
constexpr int32_t kEscapeKey = 27;
// SDL gives a key without a character its scancode with bit 30 set, so scancode 0x46 becomes
// 0x40000046. Return and Escape are plain character codes.
constexpr int32_t kPrintScreenKey = 0x40000046;
constexpr int32_t kKeypad5 = 0x4000005D;
constexpr int32_t kChatBinding = 26;
// The area the marker falls back to when the party's is not on the map.
constexpr const char* kFallbackArea = "AR2626";

bool Visible(const CWorldMapArea& a) { return (a.m_flags & CWorldMapArea::kVisible) != 0; }
bool Reachable(const CWorldMapArea& a) { return (a.m_flags & CWorldMapArea::kVisitable) != 0; }
bool Visited(const CWorldMapArea& a) { return (a.m_flags & CWorldMapArea::kVisited) != 0; }

CString Text(uint32_t strref) { return GetStrrefText(strref); }

}  // namespace

CScreenWorldMap::CScreenWorldMap() { BuildScreenKeymap(m_keyTable, m_pressedKeys, kScreenKeymapSize); }

CScreenWorldMap::~CScreenWorldMap() = default;

// Null while there is no game object, so callers test the result before they use it.
CWorldMapData* CScreenWorldMap::Map() const {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? &game->m_worldMap : nullptr;
}

// (0, 0) while the picture is not loaded. The scroll code then treats it as a picture smaller than
// the view.
CPoint CScreenWorldMap::PictureSize() {
  int32_t w = 0, h = 0;
  if (!m_mosMap.GetResource() || !m_mosMap.GetSize(w, h)) return CPoint(0, 0);
  return CPoint(w, h);
}

// True while a press may choose a destination. A drag, a missing permission or a request still
// waiting for the host each turn it off, and with it the selection, the hover highlight and
// leaving from travel mode.
bool CScreenWorldMap::InTravelSelection() const {
  return m_bDragging == 0 && m_nMode == 1 && m_bTravelAllowed != 0 && m_bTravelRequested == 0;
}

// ---- opening ----

void CScreenWorldMap::StartWorldMap(int32_t mode, int32_t direction, int32_t travelAllowed) {
  m_nMode = mode;
  CWorldMapData* map = Map();
  CMerGame* game = vortan::GetGame();
  CWorldMapEntry* entry = map != nullptr ? map->GetMap(0) : nullptr;
  // The picture and the icons come from the map entry; without one, the resources set earlier stay
  // in place.
  if (entry != nullptr) {
    m_mosMap.SetResRef(CResRef(entry->m_mosaic));
    m_cellAreas.SetResRef(CResRef(entry->m_iconAnimation));
  }
  m_cellMarker.SetResRef(CResRef("WMDAG"));
  m_fontLabel.SetResRef(CResRef("FLOATTXT"));
  // DrawWorldMap uses no tint of this value, so its first SetIconTint after an opening is not
  // skipped and the palette reaches the newly set icon animation.
  m_nIconTint = 0xFFFFFFFFu;
  m_nTravelDirection = direction;
  // The party stands either on a link or, when the link is -1, at an area. These are copies:
  // TravelToArea changes the game's values, and the screen sees them at the next opening.
  if (game != nullptr) {
    m_nCurrentLink = game->m_nWorldMapLink;
    m_rCurrentArea = game->m_worldMapArea;
  }
  m_bTravelAllowed = uint8_t(travelAllowed != 0 ? 1 : 0);
  m_nHoverArea = -1;
  m_nSelectedArea = -1;
  m_bSelectionValid = 0;
  m_bSelectedHasRoute = 0;
  m_bTravelRequested = 0;
  // Leaving through an edge shows what lies beyond it.
  uint32_t here = 0;
  if (mode == 1 && m_nCurrentLink == -1 && map != nullptr && map->FindArea(0, m_rCurrentArea, here)) {
    int group = -1;
    // The travel direction picks one of the area's four link groups. Another value leaves the
    // group at -1 and reveals nothing.
    switch (direction) {
      case 0: group = 2; break;
      case 4: group = 1; break;
      case 8: group = 0; break;
      case 12: group = 3; break;
      default: break;
    }
    const CWorldMapArea* a = map->GetArea(0, here);
    if (group >= 0 && a != nullptr) {
      const uint32_t first = a->m_linkFirst[group], count = a->m_linkCount[group];
      // The bounds are tested by subtraction so that first + k cannot run past the links or wrap.
      // With first 5, count 4 and 7 links in the map, k takes 0 and 1 and reads links 5 and 6.
      for (uint32_t k = 0; k < count && first <= map->GetLinkCount(0) && k < map->GetLinkCount(0) - first; ++k) {
        CWorldMapArea* to = map->GetArea(0, map->GetLink(0, first + k)->m_target);
        // Both flags are set because a destination must be visible and visitable to be chosen.
        // They are written to the game's own map, so the areas stay revealed after the screen
        // closes.
        if (to != nullptr && !Visited(*to) && (to->m_flags & CWorldMapArea::kRevealable) != 0)
          to->m_flags |= CWorldMapArea::kVisible | CWorldMapArea::kVisitable;
      }
    }
  }
  // The order matters: the flags set above decide each icon's frame and so its size, and
  // CenterMarker reads the icon rectangles built here.
  BuildAreaRects();
  CenterMarker();
}

// Visited wins over reachable: 1 for visited, 0 for reachable, 2 for neither or for an index
// outside the map. DrawWorldMap starts from the same frames.
int32_t CScreenWorldMap::Frame(int32_t area) const {
  const CWorldMapData* map = Map();
  const CWorldMapArea* a = map != nullptr ? const_cast<CWorldMapData*>(map)->GetArea(0, uint32_t(area)) : nullptr;
  if (a == nullptr) return 2;
  return Visited(*a) ? 1 : Reachable(*a) ? 0 : 2;
}

std::string CScreenWorldMap::AreaLabel(int32_t area) {
  CWorldMapData* map = Map();
  const CWorldMapArea* a = map != nullptr ? map->GetArea(0, uint32_t(area)) : nullptr;
  if (a == nullptr || a->m_caption == 0xFFFFFFFFu) return {};
  std::string label = Text(a->m_caption).GetString();
  // The second line gives the travel time in whole hours, rounded down. A single link of time 1
  // takes 18000 ticks, and 18000 / 4500 shows 4.
  if (vortan::EngineMode() != 2 && Visible(*a)) {
    const int32_t time = GetTravelTime(area);
    char line[256];
    if (time != -1)
      std::snprintf(line, sizeof(line), "\n%s: %d", Text(kStrTravelTime).GetString(), int(time / kHourTicks));
    else
      std::snprintf(line, sizeof(line), "\n%s", Text(kStrNoRoute).GetString());
    label += line;
  }
  return label;
}

void CScreenWorldMap::BuildAreaRects() {
  CWorldMapData* map = Map();
  const uint32_t n = map != nullptr ? map->GetAreaCount(0) : 0;
  // Both lists run parallel to the map's areas, so an area index serves for either. Without icons
  // a rectangle shrinks to the area's point.
  m_aAreaHitRects.assign(n, CRect());
  m_aAreaIconRects.assign(n, CRect());
  const bool haveIcons = m_cellAreas.GetResource() != nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    const CWorldMapArea& a = *map->GetArea(0, i);
    const int32_t x = int32_t(a.m_x), y = int32_t(a.m_y);
    int32_t cx = 0, cy = 0, w = 0, h = 0;
    if (haveIcons) {
      m_cellAreas.SequenceSet(uint16_t(a.m_iconSequence));
      m_cellAreas.FrameSet(uint16_t(Frame(int32_t(i))));
      m_cellAreas.GetFrameCenterPoint(cx, cy);
      m_cellAreas.GetFrameSize(w, h);
    }
    // The area's position is the icon's centre point, not its corner, so the frame's centre offset
    // is taken off first.
    const CRect icon(x - cx, y - cy, x - cx + w, y - cy + h);
    m_aAreaIconRects[i] = icon;
    m_aAreaHitRects[i] = icon;
    // An area without a caption can be hit on its icon alone.
    if (a.m_caption == 0xFFFFFFFFu) continue;
    const std::string label = AreaLabel(int32_t(i));
    int32_t lw = 0, lh = 0;
    if (m_fontLabel.GetLineHeight() > 0) {
      lw = m_fontLabel.GetStringWidth(label.c_str(), 4096);
      lh = m_fontLabel.GetTextHeight(label.c_str(), 4096);
    }
    // The hit rectangle grows sideways to cover the centred label. For a label 120 wide under an
    // icon 40 wide that is 80 / 2 + 1 = 41 pixels on both sides.
    const int32_t widen = std::max(0, lw - w) / 2 + 1;
    m_aAreaHitRects[i] = CRect(icon.left - widen, icon.top, icon.right + widen, icon.bottom + lh + 2);
  }
}

// ---- hit test, marker, scrolling ----

int32_t CScreenWorldMap::HitTest(const CPoint& itemPoint) const {
  // The scroll may be negative when the picture is smaller than the view; the sum is a map pixel
  // in that case too.
  const CPoint p(itemPoint.x + m_ptScroll.x, itemPoint.y + m_ptScroll.y);
  CWorldMapData* map = Map();
  int32_t found = -1;
  for (size_t i = 0; i < m_aAreaHitRects.size(); ++i) {
    const CRect& r = m_aAreaHitRects[i];
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
    if (found == -1) {
      found = int32_t(i);
      continue;
    }
    // Where rectangles overlap, the first hit stands until a later area that is both visible and
    // reachable replaces it. If areas 3, 5 and 7 overlap and just 5 qualifies, the answer is 5.
    // The result may still be a hidden area, so callers check the flags themselves.
    const CWorldMapArea* a = map != nullptr ? map->GetArea(0, uint32_t(i)) : nullptr;
    if (a != nullptr && Visible(*a) && Reachable(*a)) found = int32_t(i);
  }
  return found;
}

CPoint CScreenWorldMap::GetMarkerPosition() {
  CWorldMapData* map = Map();
  if (map == nullptr) return CPoint(0, 0);
  // Between two areas the marker stands halfway: (100, 200) and (300, 240) give (200, 220). A link
  // that cannot be resolved falls through to the party's area.
  if (m_nCurrentLink != -1) {
    const CWorldMapLink* link = map->GetLink(0, uint32_t(m_nCurrentLink));
    const int32_t from = map->FindAreaOfLink(0, uint32_t(m_nCurrentLink));
    const CWorldMapArea* a = from >= 0 ? map->GetArea(0, uint32_t(from)) : nullptr;
    const CWorldMapArea* b = link != nullptr ? map->GetArea(0, link->m_target) : nullptr;
    if (a != nullptr && b != nullptr)
      return CPoint((int32_t(a->m_x) + int32_t(b->m_x)) / 2, (int32_t(a->m_y) + int32_t(b->m_y)) / 2);
  }
  uint32_t index = 0;
  const bool named = !m_rCurrentArea.ToString().IsEmpty();
  // The fallback area is tried just when the party has an area name that the map lacks; an empty
  // name gives (0, 0).
  if ((named && map->FindArea(0, m_rCurrentArea, index)) || (named && map->FindArea(0, CResRef(kFallbackArea), index))) {
    // The rectangles are empty after StopWorldMap, so an index found in the map may have no
    // rectangle here.
    if (index < m_aAreaIconRects.size()) {
      const CRect& r = m_aAreaIconRects[index];
      return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
  }
  return CPoint(0, 0);
}

void CScreenWorldMap::SetScrollPosition(int32_t x, int32_t y) {
  const CPoint size = PictureSize();
  auto limit = [](int32_t v, int32_t picture, int32_t view) {
    // The range flips when the picture is smaller than the view. A picture of 1600 in a view of
    // 1000 allows 0 to 600; one of 800 allows -200 to 0, which keeps it wholly inside the view.
    const int32_t a = picture - view;
    return a >= 0 ? std::clamp(v, 0, a) : std::clamp(v, a, 0);
  };
  m_ptScroll = CPoint(limit(x, size.x, m_sizeView.x), limit(y, size.y, m_sizeView.y));
}

void CScreenWorldMap::CenterMarker() {
  const CPoint size = PictureSize();
  // A picture smaller in both directions is centred and the marker ignored: 800 in 1000 gives a
  // scroll of -100, a margin of 100 on the left. If one direction is larger, SetScrollPosition
  // limits both.
  if (size.x < m_sizeView.x && size.y < m_sizeView.y) {
    m_ptScroll = CPoint((size.x - m_sizeView.x) / 2, (size.y - m_sizeView.y) / 2);
    return;
  }
  const CPoint m = GetMarkerPosition();
  SetScrollPosition(m.x - m_sizeView.x / 2, m.y - m_sizeView.y / 2);
}

// ---- tint and hover ----

void CScreenWorldMap::SetIconTint(uint32_t color, bool towardGold) {
  // The colour alone is compared, so changing `towardGold` without a new colour does not rebuild
  // the palette. Within one map the flag behind it is the same for all icons.
  if (color == m_nIconTint) return;
  m_nIconTint = color;
  const int32_t r = int32_t(color & 0xFF), g = int32_t((color >> 8) & 0xFF), b = int32_t((color >> 16) & 0xFF);
  // A map of flag bit 0 lightens toward white instead of gold.
  const int32_t tr = towardGold ? 230 : 255, tg = towardGold ? 180 : 255, tb = towardGold ? 70 : 255;
  // The steps are scaled integers, so the gradient stops short of its target. Red 0 toward 230
  // gives a step of 89, and entry 255 reaches 255 * 89 / 150 = 151.
  const int32_t sr = (tr - r) * 100 / 256, sg = (tg - g) * 100 / 256, sb = (tb - b) * 100 / 256;
  // Entry 0 is left out and keeps its zeros; the others are stored as blue, green, red and 255.
  for (int32_t k = 1; k < 256; ++k) {
    uint8_t* e = &m_aIconPalette[k * 4];
    e[0] = uint8_t((b * 150 + k * sb) / 150);
    e[1] = uint8_t((g * 150 + k * sg) / 150);
    e[2] = uint8_t((r * 150 + k * sr) / 150);
    e[3] = 255;
  }
  if (m_cellAreas.GetResource() != nullptr) m_cellAreas.SetPaletteEntries(m_aIconPalette, 256, 0);
}

uint16_t CScreenWorldMap::HoverFrame(uint16_t frameCount) const {
  // An icon of four frames or fewer has no hover cycle: its normal frame.
  if (frameCount <= 4) return 0xFFFF;
  // Frames 0 to 3 are the fixed states, so the cycle starts at 4: an icon of 12 frames runs
  // through 4 to 11. The test above also keeps the divisor from being zero.
  return uint16_t(4 + vortan::ApplicationFrameCounter() % uint32_t(frameCount - 4));
}

// ---- drawing ----

bool CScreenWorldMap::DrawWorldMap(const CRect& rect) {
  CWorldMapData* map = Map();
  const uint32_t n = map != nullptr ? map->GetAreaCount(0) : 0;
  if (n == 0) return false;
  // StopWorldMap clears the rectangles, and the loop below indexes them by area, so they are
  // rebuilt whenever the counts differ.
  if (m_aAreaIconRects.size() != n) BuildAreaRects();
  if (m_mosMap.GetResource() != nullptr) {
    const CPoint size = PictureSize();
    // The clip ends where the picture ends. With the view at 0, a scroll of -100 and a picture 800
    // wide, the right limit is 900.
    const CRect clip(rect.left, rect.top, std::min(rect.right, rect.left - m_ptScroll.x + size.x),
                     std::min(rect.bottom, rect.top - m_ptScroll.y + size.y));
    m_mosMap.Render(rect.left - m_ptScroll.x, rect.top - m_ptScroll.y, clip, 0);
  }
  const CWorldMapEntry* entry = map->GetMap(0);
  const bool variant2 = vortan::EngineMode() == 2;
  const CPoint o(rect.left - m_ptScroll.x, rect.top - m_ptScroll.y);
  const bool selecting = InTravelSelection();
  for (uint32_t i = 0; i < n; ++i) {
    const CWorldMapArea& a = *map->GetArea(0, i);
    if (!Visible(a)) continue;
    uint32_t text = s_nTextColor, tint = 0x143264;
    int32_t frame = 2;
    if (Visited(a)) {
      text = 0xE6FFE6, tint = 0, frame = 1;
    } else if (Reachable(a)) {
      text = 0xFFA3A3, tint = 0x320019, frame = 0;
    }
    const bool haveIcons = m_cellAreas.GetResource() != nullptr;
    // During a travel choice the selected area overrides the colours of its state, and hovering
    // shows just while nothing is selected.
    if (selecting) {
      if (int32_t(i) == m_nSelectedArea && m_bSelectionValid != 0) {
        frame = 3, tint = 0xC8C8C8, text = 0xC8C8C8;
      } else if (m_nSelectedArea == -1 && int32_t(i) == m_nHoverArea) {
        text = tint = 0x7D;
        const uint16_t hover = haveIcons ? HoverFrame(m_cellAreas.GetFrameCount(uint16_t(a.m_iconSequence))) : 0xFFFF;
        if (hover != 0xFFFF) frame = hover;
      }
    }
    if (haveIcons) {
      // Bit 1 of the map's flags, or engine mode 2, leaves the icons' palette alone.
      if ((entry->m_flags & 2) == 0 && !variant2) SetIconTint(tint, (entry->m_flags & 1) == 0);
      m_cellAreas.SequenceSet(uint16_t(a.m_iconSequence));
      m_cellAreas.FrameSet(uint16_t(frame));
      m_cellAreas.RenderFrame(o.x + int32_t(a.m_x), o.y + int32_t(a.m_y), rect, 0, 255);
    }
    if (a.m_caption == 0xFFFFFFFFu || m_fontLabel.GetLineHeight() <= 0) continue;
    m_fontLabel.SetColor(variant2 ? 0xE1FAE1 : text);
    m_fontLabel.SetTintColor(variant2 ? 0xE1FAE1 : 0xFAFAFA);
    const CRect& hit = m_aAreaHitRects[i];
    const CRect& icon = m_aAreaIconRects[i];
    const std::string label = AreaLabel(int32_t(i));
    const int32_t lw = m_fontLabel.GetStringWidth(label.c_str(), 4096);
    const int32_t x = o.x + (icon.left + icon.right) / 2 - lw / 2;
    const int32_t y = o.y + icon.bottom;
    const bool shadow = m_bDropShadow != 0 || variant2;
    m_fontLabel.RenderText(label.c_str(), x, y, hit.right - hit.left + lw, hit.bottom - icon.bottom, rect, 0, 0,
                           shadow, false);
  }
  // Drawn after the areas so that no icon or label covers it.
  if (m_cellMarker.GetResource() != nullptr) {
    const CPoint m = GetMarkerPosition();
    m_cellMarker.SequenceSet(0);
    m_cellMarker.FrameSet(0);
    m_cellMarker.RenderFrame(o.x + m.x, o.y + m.y, rect, 0, 255);
  }
  return true;
}

// ---- mouse ----

void CScreenWorldMap::OnMapMouseDown(int32_t x, int32_t y) {
  m_ptMouseDown = CPoint(x, y);
  m_ptScrollAtMouseDown = m_ptScroll;
  m_bMouseDown = 1;
  // Cleared before InTravelSelection is asked, because a drag left over from the last press would
  // make it answer no.
  m_bDragging = 0;
  m_bSelectionValid = 0;
  if (!InTravelSelection()) return;
  m_nSelectedArea = HitTest(CPoint(x, y));
  CWorldMapData* map = Map();
  const CWorldMapArea* a = m_nSelectedArea >= 0 && map != nullptr ? map->GetArea(0, uint32_t(m_nSelectedArea)) : nullptr;
  // Dropping the selection here lets the same press scroll the map, since OnMapMouseMove refuses
  // to drag while an area is selected.
  if (a == nullptr || !Visible(*a) || !Reachable(*a)) {
    m_nSelectedArea = -1;
    return;
  }
  m_bSelectionValid = 1;
  m_bSelectedHasRoute = GetTravelTime(m_nSelectedArea) != -1 ? 1 : 0;
  // In engine mode 2 the press itself starts the travel; otherwise it just marks the area for a
  // later TravelToSelected.
  if (vortan::EngineMode() == 2) TravelToSelected();
}

void CScreenWorldMap::OnMapMouseMove(int32_t x, int32_t y, bool held) {
  if (!held) {
    m_bMouseDown = 0;
    m_bDragging = 0;
    m_nHoverArea = HitTest(CPoint(x, y));
    return;
  }
  // A button pressed outside the map and moved onto it neither drags nor hovers.
  if (m_bMouseDown == 0) return;
  if (InTravelSelection() && m_nSelectedArea != -1) {
    m_nHoverArea = HitTest(CPoint(x, y));
    return;
  }
  const int32_t dx = x - m_ptMouseDown.x, dy = y - m_ptMouseDown.y;
  // Small movements do not count as a drag: 5 pixels sideways is still a press, 6 is a drag. Once
  // set, the drag lasts until the button is released or pressed anew.
  if (dx < -5 || dx > 5 || dy < -4 || dy > 4) m_bDragging = 1;
  // Measured from the press, not from the last move, so nothing adds up. Pressed at x 300 with
  // scroll 200 and moved to 340, the scroll is 160 and the map follows the pointer.
  if (m_bDragging != 0) SetScrollPosition(m_ptScrollAtMouseDown.x - dx, m_ptScrollAtMouseDown.y - dy);
}

// ---- keys ----

void CScreenWorldMap::OnKeyDown(int32_t count) {
  for (int32_t i = 0; i < count && i < kScreenKeymapSize; ++i) {
    const int32_t key = m_pressedKeys[i];
    if (key == kReturnKey || key == kEscapeKey) {
      OnCancelButtonClick();
      continue;
    }
    if (key == kPrintScreenKey) {
      vortan::RequestScreenshot();
      continue;
    }
    if (key == kKeypad5) {
      CenterMarker();
      continue;
    }
    const CMerGame* game = vortan::GetGame();
    if (game == nullptr || !vortan::SessionActive(vortan::CurrentGameServices())) continue;
    // Binding numbers count from 1 and the tables from 0. The second table holds the Ctrl state
    // the binding needs, so a binding without Ctrl does not fire while Ctrl is held.
    const int32_t entry = kChatBinding - 1;
    if (game->m_keyBindings.keys[entry] == key && game->m_keyBindings.second[entry] == int32_t(m_bCtrl))
      vortan::ui::FocusMenuItemByName("mpChatWorldmap");
  }
}

void CScreenWorldMap::OnKeyUp(int32_t key) {
  // Escape also leaves on its press. After OnDeactivate has set the mode to -1, a further call
  // finds nothing to close.
  if (key == kEscapeKey) OnCancelButtonClick();
}

// ---- leaving ----

void CScreenWorldMap::OnCancelButtonClick() {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  // StopWorldMap runs before the switch because it reads the mode. In travel mode nothing happens
  // during a drag, without permission to choose, or while a request is pending.
  if (m_nMode == 0) {
    StopWorldMap(0);
    if (links.map != nullptr) SwitchToEngine(links.map);
  } else if (InTravelSelection()) {
    StopWorldMap(0);
    if (links.world != nullptr) SwitchToEngine(links.world);
  }
}

void CScreenWorldMap::StopWorldMap(int32_t noMessage) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  // Zero means the travel was given up, so a client asks the host to cancel and a host tells the
  // others. TravelToArea passes 1 once the travel has been carried out, which must not be followed
  // by a cancel.
  if (m_bTravelAllowed != 0 && noMessage == 0 && s.handler != nullptr) {
    if (vortan::SessionClient(s))
      s.handler->RequestMapTravelCancel();
    else if (vortan::SessionHost(s))
      s.handler->SendMapTravel(0, 0, 0);
  }
  if (m_nMode == 1 && s.game != nullptr) {
    s.game->SelectAll(false);
    s.game->m_selectionGroup.StopMembers();
  }
  m_aAreaHitRects.clear();
  m_aAreaIconRects.clear();
}

void CScreenWorldMap::ClearSessionState() {
  ++m_nSessionClears;
  m_bTravelRequested = 0;
}

// ---- lifecycle ----

void CScreenWorldMap::OnActivate() {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  SetCursorKind(0);
  if (links.cursor != nullptr) links.cursor->SetCursor(0, false, -1);
  // The engine mode sets the default shadow and the campaign's row may replace it. An empty cell
  // or "*" keeps what is set; the colour is read as hexadecimal.
  m_bDropShadow = vortan::EngineMode() == 2 ? 0 : 1;
  CMerGame* game = vortan::GetGame();
  const C2DATable* campaigns = game != nullptr && game->m_bCampaignSet != 0 ? game->GetCampaignTable() : nullptr;
  if (campaigns != nullptr) {
    const CString row(game->m_activeCampaignName.c_str());
    const CString shadow = campaigns->GetAt(CString("MAP_DROPSHADOW"), row);
    const CString color = campaigns->GetAt(CString("MAP_FONTCOLOR"), row);
    if (!shadow.IsEmpty() && !(shadow == "*")) m_bDropShadow = std::atoi(shadow.GetString());
    if (!color.IsEmpty() && !(color == "*")) s_nTextColor = uint32_t(std::strtoul(color.GetString(), nullptr, 16));
  }
  PushMenuByName("WORLD_MAP");
}

void CScreenWorldMap::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  m_nHoverArea = -1;
  m_nSelectedArea = -1;
  m_bSelectionValid = 0;
  m_bMouseDown = 0;
  m_bDragging = 0;
  if (CMerGame* game = vortan::GetGame()) game->m_nInteractionMode = 4;
  PopMenuByName("WORLD_MAP");
  // Last, so that no mode is reported and neither way of leaving applies until StartWorldMap sets
  // one again.
  m_nMode = -1;
}

void CScreenWorldMap::ResetGameState() {
  m_ptScroll = CPoint(0, 0);
  m_nHoverArea = -1;
  m_nSelectedArea = -1;
  m_bSelectionValid = 0;
  m_bSelectedHasRoute = 0;
  m_bMouseDown = 0;
  m_bDragging = 0;
  m_pRoute.reset();
}

void CScreenWorldMap::UpdateLogic() {
  // Travel selection holds the game still.
  if (m_nMode == 0) vortan::ingame::RunWorldLogicStep(*this);
}

void CScreenWorldMap::Draw() { vortan::ingame::RunSharedDrawStep(); }
