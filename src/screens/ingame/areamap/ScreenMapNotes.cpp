// The area map's note editing: the colour choice, adding and opening a note, deleting it and the done button.
#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string>

#include "area/GameArea.h"
#include "area/MapNotes.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "screens/ingame/areamap/ScreenMap.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuKeyboard.h"

namespace {

// Lets the player write, reopen, recolour and delete notes on the shown area. Opening a note puts
// its text in a Lua global and records in the area's note list which note is being edited, -1 for
// a new one, and at which point; the done button later reads that state back. Each entry point
// calls ShownArea first, so that an area unloaded in the meantime is forgotten before m_pArea is
// used.
constexpr const char* kEditGlobal = "mapNoteEdit";
constexpr const char* kEditArea = "mapNoteEditArea";

// Stores the point in the list's template, which the next added note is built on. Only the low 16
// bits of each coordinate are kept.
void WritePosition(CMapNoteList& notes, const CPoint& p) {
  const uint16_t x = uint16_t(p.x), y = uint16_t(p.y);
  std::memcpy(notes.m_template + CMapNoteList::kX, &x, sizeof x);
  std::memcpy(notes.m_template + CMapNoteList::kY, &y, sizeof y);
}

// areaNoteGrid[x][y], the ID of the note the interface data shows there.
bool NoteIdAt(const CPoint& p, int32_t& id) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return false;
  bool found = false;
  // Each get pushes one value whatever its type, so its pop stands outside the type check; moving
  // a pop inside would leave the Lua stack unbalanced when a column or cell is absent.
  lua_getglobal(L, "areaNoteGrid");
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, p.x);
    if (lua_istable(L, -1)) {
      lua_rawgeti(L, -1, p.y);
      if (lua_isnumber(L, -1)) {
        id = int32_t(lua_tointeger(L, -1));
        found = true;
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return found;
}

}  // namespace

int32_t CScreenMap::GetColorChoice() {
  CGameArea* area = ShownArea();
  return area != nullptr ? area->m_mapNotes.m_nColour : m_nColorChoice;
}

void CScreenMap::OnColorChoice(int32_t colour) {
  ShownArea();
  // The menus hand any number: its low byte, at most the last colour.
  const uint8_t c = uint8_t(std::min<int32_t>(colour & 0xFF, 7));
  // Kept here as well as in the area's list, so GetColorChoice still has an answer once no area is
  // shown.
  m_nColorChoice = c;
  if (m_pArea != nullptr) m_pArea->m_mapNotes.m_nColour = c;
}

bool CScreenMap::IsNoteVisible(int32_t x, int32_t y) {
  ShownArea();
  if (m_pArea == nullptr) return false;
  const CAreaVisionMap& vision = m_pArea->m_visionMap;
  if (x < 0 || y < 0 || vision.m_nWidth <= 0) return false;
  // Cells are numbered row by row: with a width of 40, column 3 of row 2 is 2 * 40 + 3 = 83. The
  // 64-bit product cannot overflow for a large y.
  const int64_t index = int64_t(y / CAreaVisionMap::kCellSize) * vision.m_nWidth + x / CAreaVisionMap::kCellSize;
  // The column needs its own test, since an x past the right edge would otherwise count as a cell
  // of the next row.
  if (x / CAreaVisionMap::kCellSize >= vision.m_nWidth || index >= vision.GetCellCount()) return false;
  return vision.IsCellExplored(int32_t(index));
}

void CScreenMap::OnMapAddNote(int32_t x, int32_t y) {
  ShownArea();
  if (HasDestination() || m_pArea == nullptr) return;
  const CPoint world = ScreenToWorld(CPoint(x, y));
  if (!WorldPointExplored(world)) return;
  CMapNoteList& notes = m_pArea->m_mapNotes;
  int32_t id = -1;
  // A note already standing at exactly this point is opened for editing instead of a second one
  // being added.
  if (NoteIdAt(world, id)) {
    CString text;
    notes.Texts().Get(notes.GetNoteStrref(uint32_t(id)), text);
    vortan::world::SetGlobalString(kEditGlobal, text.GetString());
    notes.m_nEditNoteId = id;
    notes.m_bNewNote = 0;
  } else {
    notes.m_bNewNote = 1;
    notes.m_nEditNoteId = -1;
    vortan::world::SetGlobalString(kEditGlobal, "");
  }
  WritePosition(notes, world);
  ::PushMenuByName("NOTE_ADD");
  vortan::ui::FocusMenuItemByName(kEditArea);
}

void CScreenMap::OnUserNoteClick(int32_t id, int32_t x, int32_t y) {
  ShownArea();
  if (HasDestination() || m_pArea == nullptr) return;
  CMapNoteList& notes = m_pArea->m_mapNotes;
  notes.m_bNewNote = 0;
  WritePosition(notes, CPoint(x, y));
  vortan::world::SetGlobalString(kEditGlobal, GetStrrefText(notes.GetNoteStrref(uint32_t(id))).GetString());
  vortan::world::RunStatement(
      "colorChoice = Meridian_FindUIItemByName('BUTTON_mapNoteColor_' .. mapScreen:GetColorChoice())");
  notes.m_nEditNoteId = id;
  vortan::ui::FocusMenuItemByName(kEditArea);
}

void CScreenMap::OnUserNoteDeleteButtonClick() {
  ShownArea();
  if (m_pArea == nullptr) return;
  CMapNoteList& notes = m_pArea->m_mapNotes;
  notes.RemoveNote(uint32_t(notes.m_nEditNoteId));
  notes.m_nEditNoteId = -1;
}

void CScreenMap::OnUserNoteDoneButtonClick() {
  ShownArea();
  if (m_pArea == nullptr) return;
  CMapNoteList& notes = m_pArea->m_mapNotes;
  const std::string text = vortan::world::GetGlobalString(kEditGlobal);
  if (notes.m_nEditNoteId != -1) {
    const uint32_t id = uint32_t(notes.m_nEditNoteId);
    CString current;
    notes.Texts().Get(notes.GetNoteStrref(id), current);
    // With text and colour both unchanged the note is left as it is.
    if (text == current.GetString() && notes.GetNoteColour(id) == int32_t(notes.m_nColour)) return;
    // A change is made by removing the old note and adding a new one. AddUserNote takes no
    // arguments, so text, colour and position must be in the list before it is called.
    notes.RemoveNote(id);
  }
  notes.m_text = CString(text.c_str());
  notes.AddUserNote();
  notes.m_nEditNoteId = -1;
}
