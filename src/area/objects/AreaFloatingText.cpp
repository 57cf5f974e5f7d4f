// CAreaFloatingText: creation, the text's frame count and placement, the fade, following the owner and drawing.
#include "area/objects/AreaFloatingText.h"

#include <algorithm>
#include <vector>

#include "area/GameArea.h"
#include "area/objects/ObjectServices.h"
#include "game/ObjectRegistrySeam.h"

namespace {
IAreaObjectServices& Services() { return vortan::AreaObjectServices(); }
}  // namespace

// Never below 1, because SetText divides by it.
int32_t CAreaFloatingText::LineHeight() { return std::max(Services().FloatingTextLineHeight(), 1); }

CAreaFloatingText* CAreaFloatingText::Create(CGameArea* area, const CPoint& point, int32_t z, int32_t framesPerLine,
                                             uint16_t fadeFrames, const CString& text, bool fixedTime,
                                             CAreaObject* owner) {
  if (area == nullptr) return nullptr;
  auto* t = new CAreaFloatingText;
  int32_t id = -1;
  CObjectRegistry::Add(id, t);
  if (id == -1) {
    delete t;
    return nullptr;
  }
  t->m_id = id;
  // The order matters: SetText ends in FollowOwner, which compares m_pArea with the owner's area
  // and reads m_ownerId, and both measure with m_lineWidth, so area, width and owner must be set
  // first.
  t->AddToArea(area, point, z, 2);
  int32_t height = 0;
  t->m_lineWidth = std::min(Services().MeasureFloatingText(text, 256, height) + 1, Services().ViewWidth(area));
  t->m_ownerId = owner != nullptr ? owner->m_id : -1;
  t->SetText(point, z, framesPerLine, fadeFrames, text, fixedTime);
  return t;
}

void CAreaFloatingText::FollowOwner(const CPoint& fallback, int32_t z) {
  CAreaObject* owner = m_ownerId != -1 ? vortan::ResolveObject(m_ownerId) : nullptr;
  CPoint p = fallback;
  if (owner != nullptr && owner->GetObjectType() != kTypeAreaScriptRunner && owner->m_pArea == m_pArea)
    p = owner->GetPosition();
  if (z != 0) {
    int32_t height = 0;
    Services().MeasureFloatingText(m_text, m_lineWidth, height);
    const int64_t line = LineHeight();
    p.y = int32_t(p.y - (line * height) / z - line);
  }
  m_pos = p;
  m_posZ = z;
}

void CAreaFloatingText::SetText(const CPoint& point, int32_t z, int32_t framesPerLine, uint16_t fadeFrames,
                                const CString& text, bool fixedTime) {
  m_text = text;
  if (fixedTime) {
    m_framesLeft = framesPerLine;
  } else {
    int32_t height = 0;
    Services().MeasureFloatingText(text, m_lineWidth, height);
    // With line height 12, a text 30 high counts as 30 / 12 + 1 = 3 lines, so 60 frames per line
    // give 180 frames. With fixedTime, framesPerLine is the whole time instead.
    m_framesLeft = (height / LineHeight() + 1) * framesPerLine;
  }
  m_fadeLength = uint16_t(fadeFrames & 0xFF);
  FollowOwner(point, z);
  m_colour = 0xFFFFFF;
}

void CAreaFloatingText::Update() {
  if (m_framesLeft <= 0) {
    RemoveFromArea();
    return;
  }
  --m_framesLeft;
  if (m_framesLeft < m_fadeLength) {
    // g falls from near white to 100: with a fade of 50, 49 frames left give 251 and 0 left give
    // 100. A fade length of 0 never gets here, since the count is not negative, so nothing divides
    // by zero.
    const uint32_t g = uint32_t(m_framesLeft * 155 / m_fadeLength + 100);
    m_colour = g | g << 8 | g << 16;
  }
  if (m_ownerId != -1) {
    CAreaObject* owner = vortan::ResolveObject(m_ownerId);
    // The text goes with its owner, even before its time is up.
    if (owner == nullptr) {
      RemoveFromArea();
      return;
    }
    if (owner->GetObjectType() != kTypeAreaScriptRunner) FollowOwner(m_pos, m_posZ);
  }
}

bool CAreaFloatingText::CanSaveGame(uint32_t& outStrref, uint8_t forRest, uint8_t checkBattles) {
  (void)forRest, (void)checkBattles;
  outStrref = 0xFFFFFFFF;
  return true;
}

void CAreaFloatingText::Render(CGameArea* area, void* target) {
  // A non-null target must point to a vector of int32_t: it collects the id, and nothing is drawn.
  if (target != nullptr) {
    static_cast<std::vector<int32_t>*>(target)->push_back(m_id);
    return;
  }
  IAreaObjectServices& s = Services();
  int32_t h = 0;
  const int32_t w = std::min(s.MeasureFloatingText(m_text, m_lineWidth, h) + 1, s.ViewWidth(area));
  s.MeasureFloatingText(m_text, w, h);
  const CRect box(m_pos.x - w / 2, m_pos.y - h / 2 - m_posZ, m_pos.x - w / 2 + w, m_pos.y - h / 2 - m_posZ + h);
  if (area == nullptr || area->m_pViewport == nullptr) return;
  // The visible part of the area, in world pixels.
  int32_t vx = 0, vy = 0;
  area->m_pViewport->GetViewPosition(vx, vy);
  const CRect port = area->m_pViewport->GetViewportRect();
  const float zoom = area->m_pViewport->GetZoom() > 0.0f ? area->m_pViewport->GetZoom() : 1.0f;
  // zoom is world pixels per screen pixel: a port 800 wide at 2.0 shows 1600.
  const int32_t vw = int32_t(float(port.right - port.left) * zoom), vh = int32_t(float(port.bottom - port.top) * zoom);
  if (box.right <= vx || box.left >= vx + vw || box.bottom <= vy || box.top >= vy + vh) return;
  if (m_pos.x < box.left || m_pos.x >= box.right || m_pos.y < box.top || m_pos.y >= box.bottom) return;
  int32_t left = int32_t(float(box.left - vx + port.left) / zoom);
  const int32_t top = int32_t(float(box.top - vy + port.top) / zoom);
  if (left < 0) left = 0;  // the full width from the screen's left edge
  // Only the corner is divided by zoom; w and h are not, so the text keeps its size on screen at
  // any zoom.
  s.DrawFloatingText(m_text, CRect(left, top, left + w, top + h), m_colour);
}
