// The game cursor: choosing the picture by cursor number, its per-tick animation and the tooltip box.
#include "screens/GameCursor.h"

#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/ScreenMetrics.h"
#include "game/MerGame.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenWorld.h"
#include "ui/MenuDraw.h"
#include "ui/MenuTooltip.h"

namespace {

// Chooses what the pointer shows and keeps it moving. SetCursor and SetCustomCursor record the
// choice and hand the matching cell to the video object, which holds the pointer's cell and the
// tooltip's cell separately. Update then runs once per tick to pick the pressed picture, advance
// animations or hide the pointer. SetToolTip only prepares the box text and asks for the tooltip
// through the game's cursor override.
constexpr int32_t kLastCursorsNumber = 46;
constexpr int32_t kToolTipChannel = 5;
// The arrow's sequence for each scroll direction 0..7.
constexpr uint16_t kArrowSequences[8] = {2, 1, 0, 7, 6, 5, 4, 3};

// Cursors sit on even numbers because the odd one after each is its pressed picture: 46 is the
// last cursor and 47 its pressed form.
bool IsCursorsNumber(int32_t n) { return n >= 0 && n <= kLastCursorsNumber && n % 2 == 0; }

}  // namespace

bool CGameCursorToolTip::RenderFlagged(int32_t x, int32_t y, const CRect& clip, uint32_t, int32_t) {
  (void)clip;
  const char* text = m_text.GetString();
  // An empty text draws nothing but still counts as rendered.
  if (text == nullptr || *text == '\0') return true;
  // The box opens at the pointer unless the layout asks for a placement
  // around an anchor of its size; a set flag byte keeps it under the pointer.
  const int32_t placement = m_bFlag != 0 ? 0 : m_layout[0];
  const CRect anchor(x, y, x + m_layout[1], y + m_layout[2]);
  const CRect bounds(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  vortan::ui::DrawTooltip(x, y, text, placement, anchor, bounds, m_layout[3] > 0 ? m_layout[3] : 255);
  return true;
}

CGameCursor::CGameCursor() {
  m_sndToolTip.SetResRef(CResRef("PAPER"));
  m_sndToolTip.SetChannel(kToolTipChannel, 0);
}

void CGameCursor::Load() {
  m_vcScrollArrow.SetResRef(CResRef("CURSARW"));
  m_vcCursors.SetResRef(CResRef("CURSORS"));
  if (m_vcCursors.GetResource() == nullptr) vortan::LogError("Cursor: the cursor animation CURSORS does not load");
  m_bVisible = 1;
}

// Goes by m_nCursor, so while SetCursor runs this is still the outgoing cell until the number is
// stored at its end.
CVidCell& CGameCursor::CurrentCell() {
  switch (m_nCursor) {
    case kScrollArrow: return m_vcScrollArrow;
    case kToolTip: return m_toolTip;
    case kIcon: return m_vcIcon;
    default: return m_vcCursors;
  }
}

void CGameCursor::SetScrollArrowDirection() {
  // The mask keeps any direction inside the table: 2 gives sequence 0, and 8 wraps to 0 and gives
  // sequence 2.
  m_vcScrollArrow.SequenceSet(kArrowSequences[uint32_t(m_nScrollDirection) & 7]);
}

void CGameCursor::SetCursor(int32_t number, bool forced, int32_t frame) {
  m_nKind = number;
  m_bForced = forced;
  m_nFrame = frame;
  ++m_nSetCount;
  CVideo* video = vortan::ProcessVideo();
  // Takes the dimming off the outgoing cell, and the flags off the video object, before the early
  // return below. A caller that wants a dimmed pointer must therefore call SetDimmed after
  // choosing the cursor.
  CurrentCell().m_tintColor = 0xFFFFFF;
  if (video != nullptr) video->m_image.cursorFlags &= ~kDimFlags;
  const uint32_t videoFrame = video != nullptr ? video->m_image.cursorFrame : 0;
  // Repeating the current choice costs nothing unless it is forced; the kind, frame and set count
  // above are recorded even so.
  if (!forced && number == m_nCursor && uint32_t(frame) == videoFrame) return;
  if (video != nullptr) {
    // Any choice drops the tooltip box; the tooltip case below puts it back.
    video->m_pToolTipCell = nullptr;
    switch (number) {
      case kScrollArrow:
        SetScrollArrowDirection();
        // The frame goes back to 0 only when the arrow newly appears, so a change of direction
        // does not restart its animation.
        if (video->m_pCursorCell != &m_vcScrollArrow) {
          m_vcScrollArrow.FrameSet(0);
          video->SetCursor(&m_vcScrollArrow, uint32_t(-1));
          video->m_bCursorChanged = 1;
        }
        break;
      case kToolTip:
        // The box is an addition to the pointer: the cursor cell stays the one shown before.
        video->m_pToolTipCell = &m_toolTip;
        video->m_bCursorChanged = 1;
        m_sndToolTip.Stop();
        m_sndToolTip.SetChannel(kToolTipChannel, 0);
        m_sndToolTip.Play(0);
        break;
      case kIcon:
        if (video->m_pCursorCell != &m_vcIcon) video->SetCursor(&m_vcIcon, m_bAnimateIcon ? uint32_t(-1) : 0);
        break;
      default:
        if (video->m_pCursorCell != &m_vcCursors || video->m_image.cursorFrame != uint32_t(frame)) {
          m_vcCursors.FrameSet(0);
          video->SetCursor(&m_vcCursors, uint32_t(frame));
          video->m_bCursorChanged = 1;
        }
        break;
    }
  }
  m_nCursor = number;
}

int32_t CGameCursor::SetCustomCursor(const CResRef& icon, bool animate, int32_t frame) {
  const int32_t previous = m_nCursor;
  CVideo* video = vortan::ProcessVideo();
  CurrentCell().m_tintColor = 0xFFFFFF;
  if (video != nullptr) video->m_image.cursorFlags &= ~kDimFlags;
  // Set only after CurrentCell has been used to clear the outgoing cell's tint.
  m_nCursor = kIcon;
  m_bAnimateIcon = animate ? 1 : 0;
  m_customIcon = icon;
  m_vcIcon.SequenceSet(0);
  if (video == nullptr) return previous;
  // The same icon at the same frame is already showing, so it is not loaded again.
  if (video->m_pCursorCell == &m_vcIcon && m_vcIcon.GetResRef() == icon && video->m_image.cursorFrame == uint32_t(frame))
    return previous;
  const std::string name = std::string(icon.ToString().GetString());
  if (!video->SetCursorFromResRef(&m_vcIcon, name.c_str(), uint32_t(frame))) {
    // A missing icon leaves the placeholder in the cell and shows the plain
    // pointer instead.
    if (!video->SetCursorFromResRef(&m_vcIcon, "NOICON", uint32_t(frame))) m_vcIcon.SetResRef(CResRef("NOICON"));
    // m_nCursor is kIcon by now, so this unforced call differs from the current number and gets
    // past the early return in SetCursor.
    SetCursor(0, false, -1);
    m_nCursor = 0;
  }
  return previous;
}

void CGameCursor::SetDimmed(bool on) {
  m_bDimmed = on;
  CurrentCell().m_tintColor = on ? kDimTint : 0xFFFFFF;
  if (CVideo* video = vortan::ProcessVideo()) {
    if (on)
      video->m_image.cursorFlags |= kDimFlags;
    else
      video->m_image.cursorFlags &= ~kDimFlags;
  }
}

void CGameCursor::SetToolTip(int32_t strref, const CString& text) {
  m_nToolTipStrref = strref;
  m_toolTipText = text;
  ++m_nToolTips;
  const char* given = text.GetString() != nullptr ? text.GetString() : "";
  // Nothing to show: the box keeps its earlier text, and no tooltip is asked for.
  if ((strref == -1 || strref == -2) && *given == '\0') return;
  m_toolTip.m_bFlag = 0;
  std::string shown;
  if (strref != -1) {
    const CString s = GetStrrefText(uint32_t(strref));
    if (s.GetString() != nullptr) shown = s.GetString();
  }
  // The given text goes on a line of its own below the strref's text, or stands alone when there
  // is none.
  if (*given != '\0') {
    if (!shown.empty()) shown += "\n";
    shown += given;
  }
  m_toolTip.m_text = CString(shown.c_str());
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  // The box text is already stored at this point; only the request to show it is skipped.
  if (vortan::GetAppHost().IsTouchUI() || shown.empty()) return;
  if (links.world != nullptr && links.world->m_bTextFlashActive != 0) return;
  if (links.game != nullptr) links.game->m_nCursorOverride = uint8_t(kToolTip);
}

void CGameCursor::Update() {
  CVideo* video = vortan::ProcessVideo();
  if (video == nullptr) return;
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  const bool worldHidden = links.world != nullptr && links.world->m_bCursorHidden != 0;
  // A modal top menu brings the pointer back when m_bVisible is 0, but the world's own hiding wins
  // over both.
  if ((m_bVisible == 0 && !vortan::ui::IsTopMenuModal()) || worldHidden) {
    video->SetCursor(nullptr, uint32_t(-1));
    video->m_pToolTipCell = nullptr;
    video->m_bCursorChanged = 0;
    return;
  }
  if (IsCursorsNumber(m_nCursor)) {
    // Pressing moves to the odd sequence: cursor 4 shows sequence 4, or 5 while the button is
    // down.
    m_vcCursors.SequenceSet(uint16_t(m_bPressed != 0 ? m_nCursor + 1 : m_nCursor));
    if (video->m_pCursorCell != &m_vcCursors) video->SetCursor(&m_vcCursors, uint32_t(m_nFrame));
  } else if (m_nCursor == kScrollArrow) {
    SetScrollArrowDirection();
    m_vcScrollArrow.FrameAdvance();
  } else if (m_nCursor == kToolTip) {
  } else if (m_nCursor == kIcon) {
    if (m_bAnimateIcon != 0 && m_vcIcon.GetResource() != nullptr) m_vcIcon.FrameAdvance();
  } else {
    // A number that belongs to no kind shows neither pointer nor box.
    video->SetCursor(nullptr, uint32_t(-1));
    video->m_pToolTipCell = nullptr;
  }
}
