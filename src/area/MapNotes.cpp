// The area's map notes: applying, removing and merging notes, their routing
// in a session, the script notes, the area map's widgets and Lua tables
// ("areaNoteGrid", "mapnoteSettings") and the records for the area file.
#include "area/MapNotes.h"

#include <lua.hpp>

#include <cstring>
#include <string>

#include "area/GameArea.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/CTalkTable.h"
#include "game/MerGame.h"

namespace {

// Keeps an area's notes as raw byte records in m_notes, which owns them, while their texts sit in
// a separate string store and are named by strref. A change runs from AddNote through RouteNote,
// which settles the session side, to ApplyNote, which edits the list. A client only sends a
// request; its list changes when the host's announcement comes back through OnMapNote. m_bShown
// selects between two modes: hidden, notes match by exact point and have no widgets; shown, they
// match by grid point, and widgets and Lua tables are kept in step. ShowOnMap makes the switch and
// hands out the IDs the shown mode relies on.
class CTalkTableNoteTexts : public IMapNoteTexts {
 public:
  // Without a talk table the answer is kNoStrref, which the list treats as having no string.
  uint32_t Add(const CString& text) override {
    CTalkTable* t = vortan::ApplicationTalkTable();
    return t != nullptr ? t->AddOverrideString(text) : CMapNoteList::kNoStrref;
  }
  bool Get(uint32_t strref, CString& text) override {
    CTalkTable* t = vortan::ApplicationTalkTable();
    return t != nullptr && t->GetOverrideString(strref, text);
  }
  void Set(uint32_t strref, const CString& text) override {
    if (CTalkTable* t = vortan::ApplicationTalkTable()) t->SetOverrideString(strref, text);
  }
  void Remove(uint32_t strref) override {
    if (CTalkTable* t = vortan::ApplicationTalkTable()) t->RemoveOverrideString(strref);
  }
};

// Records are plain bytes, so fields are copied out instead of read through a cast pointer, which
// alignment and aliasing rules would forbid. Fields may overlap: kColour is the upper half of
// kFlags in little-endian order, so flags 0x00050001 read as colour 5.
template <typename T>
T Read(const uint8_t* r, size_t off) {
  T v{};
  std::memcpy(&v, r + off, sizeof v);
  return v;
}
// sizeof T decides how many bytes change, so callers name the type; an int left to deduction would
// write four bytes at kX and overwrite kY.
template <typename T>
void Write(uint8_t* r, size_t off, T v) {
  std::memcpy(r + off, &v, sizeof v);
}

}  // namespace

IMapNoteTexts& ApplicationMapNoteTexts() {
  static CTalkTableNoteTexts texts;
  return texts;
}

CMapNoteList::~CMapNoteList() {
  // The pointer list does not free what it points to. Records come from new uint8_t[] and need the
  // matching delete[].
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) delete[] static_cast<uint8_t*>(m_notes.GetNext(p));
  m_notes.RemoveAll();
}

// The stored point less half the flag, each half rounded down. With a 32 x 32 flag a note at (500,
// 10) has grid point (484, -6), so negative results are normal near the edges.
CPoint CMapNoteList::GridPointOf(const uint8_t* r) const {
  return {Read<uint16_t>(r, kX) - m_flagSize[0] / 2, Read<uint16_t>(r, kY) - m_flagSize[1] / 2};
}

uint8_t* CMapNoteList::FindAt(int32_t x, int32_t y) {
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
    auto* r = static_cast<uint8_t*>(m_notes.GetNext(p));
    // The arguments are cut to 16 bits just as they were when stored; otherwise a point outside
    // that range would never find its own record.
    if (Read<uint16_t>(r, kX) == uint16_t(x) && Read<uint16_t>(r, kY) == uint16_t(y)) return r;
  }
  return nullptr;
}

uint8_t* CMapNoteList::FindId(uint32_t noteId, POSITION* where) {
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
    // GetNext moves p on, so the position of the record must be saved first. On a miss, where is
    // left untouched.
    POSITION here = p;
    auto* r = static_cast<uint8_t*>(m_notes.GetNext(p));
    if (Read<uint32_t>(r, kNoteId) != noteId) continue;
    if (where != nullptr) *where = here;
    return r;
  }
  return nullptr;
}

uint8_t* CMapNoteList::GetNoteAtGridPoint(const CPoint& grid) {
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
    auto* r = static_cast<uint8_t*>(m_notes.GetNext(p));
    if (GridPointOf(r) == grid) return r;
  }
  return nullptr;
}

// The record's text: its own override string takes the text when it has
// one, else the given strref (or a new string for -1) does.
void CMapNoteList::SetText(uint8_t* r, const CString& text, uint32_t strref) {
  const uint32_t own = Read<uint32_t>(r, kStrref);
  CString old;
  // A strref of 0 or kNoStrref means no string yet. When the record's own string exists, the
  // strref passed in is ignored and the record keeps its number.
  if (own != kNoStrref && own != 0 && Texts().Get(own, old)) {
    Texts().Set(own, text);
    return;
  }
  // A strref that was passed in keeps its number and gets the text here, so a client ends up with
  // the host's number and the same text.
  if (strref == kNoStrref)
    strref = Texts().Add(text);
  else
    Texts().Set(strref, text);
  Write<uint32_t>(r, kStrref, strref);
}

// The copy lets callers reuse their buffer at once, be it m_template or a local array. The source
// must hold kRecordSize bytes.
void CMapNoteList::Append(const uint8_t* record) {
  auto* copy = new uint8_t[kRecordSize];
  std::memcpy(copy, record, kRecordSize);
  m_notes.AddTail(copy);
}

// True tells the caller to apply the change locally. strref is in and out: a number made here has
// to reach ApplyNote, or SetText would add a second string.
bool CMapNoteList::RouteNote(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t flags,
                             uint32_t& strref) {
  IMapNoteSession& net = Session();
  if (!net.InSession()) return true;
  if (!net.IsHost()) {
    // The client is carrying out the host's announcement; asking again here would send the change
    // back to the host instead of applying it.
    if (net.IsApplying()) return true;
    net.RequestMapNote(area, x, y, text, flags, strref);
    return false;
  }
  // The host names a new note's text before it tells the others, so that
  // the announcement carries the strref every machine then uses.
  const bool exists = m_bShown ? GetNoteAtGridPoint(CPoint(x - m_flagSize[0] / 2, y - m_flagSize[1] / 2)) != nullptr
                               : FindAt(x, y) != nullptr;
  // An empty text is a removal and needs no string, and an existing note normally keeps its own.
  // The lookup above has to match the way ApplyNote finds notes in the same mode.
  if (strref == kNoStrref && !text.IsEmpty() && !exists) strref = Texts().Add(text);
  net.SendMapNote(area, x, y, text, flags, strref);
  return true;
}

void CMapNoteList::AddNote(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t flags,
                           uint32_t strref) {
  // area only goes into the packets; the local change lands in this list whatever name is passed.
  if (!RouteNote(area, x, y, text, flags, strref)) return;
  ApplyNote(x, y, text, flags, strref);
}

POSITION CMapNoteList::PositionOf(const uint8_t* record) const {
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
    POSITION here = p;
    // Compares addresses, not contents, so two records with equal bytes stay distinct.
    if (m_notes.GetNext(p) == record) return here;
  }
  return nullptr;
}

void CMapNoteList::ApplyNote(int32_t x, int32_t y, const CString& text, uint32_t flags, uint32_t strref) {
  if (!m_bShown) {
    if (uint8_t* r = FindAt(x, y)) {
      if (text.IsEmpty()) {
        DropNote(PositionOf(r), r);
        return;
      }
      // While hidden, the new flags replace the whole word, script bit included.
      Write<uint32_t>(r, kFlags, flags);
      SetText(r, text, strref);
      return;
    }
    if (text.IsEmpty()) return;
    std::memset(m_template, 0, sizeof m_template);
    Write<uint16_t>(m_template, kX, uint16_t(x));
    Write<uint16_t>(m_template, kY, uint16_t(y));
    Write<uint32_t>(m_template, kFlags, flags);
    // Marks the record as having no string, so SetText goes on to use strref.
    Write<uint32_t>(m_template, kStrref, kNoStrref);
    SetText(m_template, text, strref);
    Append(m_template);
    return;
  }
  const CPoint grid(x - m_flagSize[0] / 2, y - m_flagSize[1] / 2);
  if (uint8_t* r = GetNoteAtGridPoint(grid)) {
    if (text.IsEmpty()) {
      DropNote(PositionOf(r), r);
      return;
    }
    // The low half is kept and the new flags are ORed in: 0x00020001 with 0x00050000 becomes
    // 0x00050001, so a script note recoloured by the user stays a script note.
    Write<uint32_t>(r, kFlags, (Read<uint32_t>(r, kFlags) & 0xFFFFu) | flags);
    SetText(r, text, strref);
    WriteLuaEntry(r);
    return;
  }
  if (text.IsEmpty()) return;
  std::memset(m_template, 0, sizeof m_template);
  Write<uint16_t>(m_template, kX, uint16_t(x));
  Write<uint16_t>(m_template, kY, uint16_t(y));
  Write<uint32_t>(m_template, kFlags, flags);
  Write<uint32_t>(m_template, kStrref, kNoStrref);
  SetText(m_template, text, strref);
  m_nColour = uint8_t(flags >> 16);
  Append(m_template);
  // Append stored a copy, so the ID must be written to the record at the tail; m_template is only
  // scratch space.
  CreateWidget(static_cast<uint8_t*>(m_notes.GetTail()));
}

// No routing, no text work and no widget: a record added this way gets its ID and widget at the
// next ShowOnMap.
int32_t CMapNoteList::AddRecord(const uint8_t* record) {
  Append(record);
  return 1;
}

// 1 can also mean that a client has merely asked the host; the note then stays in the list until
// the announcement arrives.
int32_t CMapNoteList::RemoveNote(uint32_t noteId) {
  POSITION where = nullptr;
  uint8_t* r = FindId(noteId, &where);
  if (r == nullptr) return 0;
  IMapNoteSession& net = Session();
  if (net.InSession()) {
    const int32_t x = Read<uint16_t>(r, kX), y = Read<uint16_t>(r, kY);
    if (!net.IsHost()) {
      if (!net.IsApplying()) {
        // The empty text stands for removal. The note is named by its point because each list
        // counts its own IDs.
        net.RequestMapNote(m_areaName, x, y, CString(), 0, kNoStrref);
        return 1;
      }
    } else {
      net.SendMapNote(m_areaName, x, y, CString(), 0, kNoStrref);
    }
  }
  DropNote(where, r);
  return 1;
}

void CMapNoteList::Clear() {
  // As the destructor: the records go, their texts stay (the file's records
  // that come next name the same override strings).
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) delete[] static_cast<uint8_t*>(m_notes.GetNext(p));
  m_notes.RemoveAll();
}

void CMapNoteList::DropNote(POSITION where, uint8_t* r) {
  // PositionOf answers null for a record that is not in the list, and then nothing is freed.
  if (where == nullptr || r == nullptr) return;
  if (m_bShown) {
    Widgets().Destroy(int32_t(Read<uint32_t>(r, kNoteId)));
    const CPoint grid = GridPointOf(r);
    if (lua_State* L = vortan::LuaState()) {
      lua_getglobal(L, "areaNoteGrid");
      // Missing tables are skipped, not created, since there is then no entry to clear. The two
      // pops leave the Lua stack as it was.
      if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, grid.x);
        if (lua_istable(L, -1)) {
          lua_pushnil(L);
          lua_rawseti(L, -2, grid.y);
        }
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
    }
  }
  // The strref is read from the record, so the string has to go before the record is freed.
  Texts().Remove(Read<uint32_t>(r, kStrref));
  delete[] r;
  m_notes.RemoveAt(where);
}

void CMapNoteList::AddUserNote() {
  // The point is passed by value because ApplyNote clears m_template before filling it again.
  // Colour 5 becomes flags 0x00050000, without the script bit; an empty m_text removes the note at
  // that point.
  AddNote(m_areaName, Read<uint16_t>(m_template, kX), Read<uint16_t>(m_template, kY), m_text,
          uint32_t(m_nColour) << 16, kNoStrref);
}

void CMapNoteList::AddScriptNote(uint32_t strref, uint8_t colour, int32_t x, int32_t y, int32_t append) {
  const uint32_t flags = (uint32_t(colour) << 16) | kScriptNote;
  if (!m_bShown) {
    // While hidden, the record refers to the script's strref directly; shown, the text is copied
    // into a string belonging to the note.
    AddNoteRecord(strref, colour, x, y);
    return;
  }
  CString added;
  Texts().Get(strref, added);
  const CPoint grid(x - m_flagSize[0] / 2, y - m_flagSize[1] / 2);
  uint8_t* r = GetNoteAtGridPoint(grid);
  if (r == nullptr) {
    AddNote(m_areaName, x, y, added, flags, kNoStrref);
    return;
  }
  CString text = added;
  CString old;
  // With append, "Gate" and "Locked" become "Gate" and "Locked" on two lines; without it the new
  // text replaces the old.
  if (append && Texts().Get(Read<uint32_t>(r, kStrref), old) && !old.IsEmpty())
    text = CString((std::string(old.GetString()) + "\n" + added.GetString()).c_str());
  // The note's stored point and flags are passed on, so the colour argument only counts for a new
  // note.
  AddNote(m_areaName, Read<uint16_t>(r, kX), Read<uint16_t>(r, kY), text, Read<uint32_t>(r, kFlags), kNoStrref);
}

void CMapNoteList::AddNoteRecord(uint32_t strref, uint8_t colour, int32_t x, int32_t y) {
  const uint32_t flags = (uint32_t(colour) << 16) | kScriptNote;
  IMapNoteSession& net = Session();
  if (net.InSession()) {
    if (!net.IsHost()) {
      if (!net.IsApplying()) {
        net.RequestMapNoteRecord(m_areaName, x, y, CString(), flags, strref);
        return;
      }
    } else {
      // The text stays empty because the strref alone identifies it.
      net.SendMapNoteRecord(m_areaName, x, y, CString(), flags, strref);
    }
  }
  uint8_t rec[kRecordSize] = {};
  Write<uint16_t>(rec, kX, uint16_t(x));
  Write<uint16_t>(rec, kY, uint16_t(y));
  Write<uint32_t>(rec, kStrref, strref);
  Write<uint32_t>(rec, kFlags, flags);
  // Records at the same point are not merged here; ShowOnMap does that.
  Append(rec);
}

void CMapNoteList::OnMapNote(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t colour,
                             uint32_t strref) {
  IMapNoteSession& net = Session();
  if (!net.InSession()) return;
  // The flag makes RouteNote let a client apply the change. It must be cleared afterwards, or the
  // client's next own note would be applied locally without asking the host.
  net.SetApplying(true);
  AddNote(area, x, y, text, colour, strref);
  net.SetApplying(false);
}

void CMapNoteList::OnMapNoteRequest(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t colour,
                                    uint32_t strref) {
  if (!Session().InSession()) return;
  // The applying flag stays off: on the host, RouteNote then announces the note, and that
  // announcement is what the asking client applies.
  AddNote(area, x, y, text, colour, strref);
}

void CMapNoteList::OnMapNoteRecord(const CResRef& area, int32_t x, int32_t y, uint32_t colourWord, uint32_t strref) {
  (void)area;
  IMapNoteSession& net = Session();
  if (!net.InSession()) return;
  uint8_t rec[kRecordSize] = {};
  Write<uint16_t>(rec, kX, uint16_t(x));
  Write<uint16_t>(rec, kY, uint16_t(y));
  Write<uint32_t>(rec, kStrref, strref);
  Write<uint32_t>(rec, kFlags, colourWord);
  net.SetApplying(true);
  AddRecord(rec);
  net.SetApplying(false);
}

void CMapNoteList::OnMapNoteRecordRequest(const CResRef& area, int32_t x, int32_t y, uint32_t colourWord,
                                          uint32_t strref) {
  IMapNoteSession& net = Session();
  if (!net.InSession()) return;
  uint8_t rec[kRecordSize] = {};
  Write<uint16_t>(rec, kX, uint16_t(x));
  Write<uint16_t>(rec, kY, uint16_t(y));
  Write<uint32_t>(rec, kStrref, strref);
  Write<uint32_t>(rec, kFlags, colourWord);
  AddRecord(rec);
  // This echo is what makes the asking client add the record, as AddNoteRecord returned there
  // without adding it.
  net.SendMapNoteRecord(area, x, y, CString(), colourWord, strref);
}

CMapNoteList* CMapNoteList::FindLoadedAreaNotes(const CResRef& area) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return nullptr;
  // The result points into the area object and is valid only as long as that area exists.
  for (CGameArea* a : game->m_gameAreas)
    if (a != nullptr && a->m_resRef == area) return &a->m_mapNotes;
  return nullptr;
}

void CMapNoteList::RemoveScriptText(uint32_t strref, int32_t x, int32_t y) {
  if (!m_bShown) return;
  const CPoint grid(x - m_flagSize[0] / 2, y - m_flagSize[1] / 2);
  uint8_t* r = GetNoteAtGridPoint(grid);
  if (r == nullptr) return;
  CString current;
  Texts().Get(Read<uint32_t>(r, kStrref), current);
  std::string text = current.GetString();
  if (strref != kNoStrref) {
    CString cut;
    Texts().Get(strref, cut);
    const std::string piece = cut.GetString();
    if (!piece.empty()) {
      size_t at = text.find(piece);
      if (at != std::string::npos) {
        size_t len = piece.size();
        // One line break goes with the piece, so no blank line remains. Cutting B from the lines
        // A, B, C takes the break after it and leaves A, C; cutting C, which has none after it,
        // takes the one before and leaves A, B.
        if (at + len < text.size() && text[at + len] == '\n')
          ++len;
        else if (at > 0 && text[at - 1] == '\n')
          --at, ++len;
        text.erase(at, len);
      }
    }
  }
  if (text.empty()) {
    // Goes through RemoveNote so that the removal is routed in a session like any other.
    RemoveNote(Read<uint32_t>(r, kNoteId));
    return;
  }
  // The whole colour word stays; only the script bit is set again.
  const uint32_t flags = (Read<uint32_t>(r, kFlags) & 0xFFFF0000u) | kScriptNote;
  AddNote(m_areaName, Read<uint16_t>(r, kX), Read<uint16_t>(r, kY), CString(text.c_str()), flags, kNoStrref);
}

void CMapNoteList::ShowOnMap() {
  int32_t w = 0, h = 0;
  // The flag size comes first because the grid points compared below are derived from it.
  if (Widgets().GetFlagSize(w, h)) {
    m_flagSize[0] = w;
    m_flagSize[1] = h;
  }
  m_gridStep[0] = m_gridStep[1] = m_flagSize[0] / 4;
  std::memset(m_template, 0, sizeof m_template);
  m_nColour = 0;
  // Fresh tables drop the entries of an earlier showing, whose IDs are about to be given out
  // again.
  if (lua_State* L = vortan::LuaState()) {
    lua_newtable(L);
    lua_setglobal(L, "areaNoteGrid");
    lua_newtable(L);
    lua_setglobal(L, "mapnoteSettings");
  }
  // Must be set before the merge below, as DropNote only clears widgets and grid entries while the
  // map is shown.
  m_bShown = 1;
  Widgets().Destroy(-1);
  m_nNextNoteId = kFirstNoteId;
  // Every record takes an ID unless a note placed before it holds its grid
  // point; then the two merge into the earlier one.
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
    POSITION here = p;
    auto* r = static_cast<uint8_t*>(m_notes.GetNext(p));
    uint8_t* other = nullptr;
    const CPoint grid = GridPointOf(r);
    // Only records before this one are searched; they already have their IDs and widgets.
    for (POSITION q = m_notes.GetHeadPosition(); q != here;) {
      auto* o = static_cast<uint8_t*>(m_notes.GetNext(q));
      if (GridPointOf(o) == grid) {
        other = o;
        break;
      }
    }
    if (other == nullptr) {
      CreateWidget(r);
      continue;
    }
    CString mine;
    Texts().Get(Read<uint32_t>(r, kStrref), mine);
    // p has already moved past this node, so unlinking it does not disturb the loop; the record
    // itself is still needed below.
    m_notes.RemoveAt(here);
    // A later record with no text acts like AddNote with an empty text: it removes the earlier
    // note at that point as well. That note lies before p, so the walk goes on unharmed.
    if (mine.IsEmpty()) {
      delete[] r;
      DropNote(PositionOf(other), other);
      continue;
    }
    CString theirs;
    Texts().Get(Read<uint32_t>(other, kStrref), theirs);
    CString merged = mine;
    // A script note is added below the earlier text, while any other note replaces it. The earlier
    // record keeps its ID, widget and flags.
    if ((Read<uint32_t>(r, kFlags) & kScriptNote) != 0 && !theirs.IsEmpty())
      merged = CString((std::string(theirs.GetString()) + "\n" + mine.GetString()).c_str());
    delete[] r;
    SetText(other, merged, kNoStrref);
  }
}

int32_t CMapNoteList::GetNoteColour(uint32_t noteId) {
  // -1 is given only for an empty list; an unknown ID in a list with notes gives 0, the same as
  // colour 0.
  if (m_notes.IsEmpty()) return -1;
  const uint8_t* r = FindId(noteId);
  return r != nullptr ? Read<uint16_t>(r, kColour) : 0;
}

uint32_t CMapNoteList::GetNoteStrref(uint32_t noteId) {
  const uint8_t* r = FindId(noteId);
  return r != nullptr ? Read<uint32_t>(r, kStrref) : kNoStrref;
}

// The caller provides the room: three notes written from offset 100 need a buffer of at least 256
// bytes and leave offset at 256.
void CMapNoteList::WriteRecords(uint8_t* buffer, uint32_t& offset) const {
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
    std::memcpy(buffer + offset, m_notes.GetNext(p), kRecordSize);
    offset += kRecordSize;
  }
}

// --- The area map's widgets and Lua tables.

CPoint CMapNoteList::WidgetPosition(const CPoint& grid) {
  const CPoint s = Widgets().WorldToScreen(grid);
  // Half the flag is taken off in screen pixels after the conversion, so this shift does not
  // change with the zoom.
  return {s.x - m_flagSize[0] / 2, s.y - m_flagSize[1] / 2};
}

void CMapNoteList::CreateWidget(uint8_t* r) {
  const uint32_t id = ++m_nNextNoteId;
  // The ID goes into the record before WriteLuaEntry, which reads it from there as the table key.
  Write<uint32_t>(r, kNoteId, id);
  Widgets().Create(int32_t(id), WidgetPosition(GridPointOf(r)));
  WriteLuaEntry(r);
}

void CMapNoteList::PlaceWidgets() {
  if (!m_bShown) return;
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
    auto* r = static_cast<uint8_t*>(m_notes.GetNext(p));
    const uint32_t id = Read<uint32_t>(r, kNoteId);
    if (id <= kFirstNoteId) continue;  // no widget (yet)
    Widgets().Move(int32_t(id), WidgetPosition(GridPointOf(r)));
    // screenCoord depends on the view, so the entry is written again whenever the widget moves.
    WriteLuaEntry(r);
  }
}

namespace {
// Leaves the table global[name] on the stack, made when missing.
void PushGlobalTable(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  // lua_setglobal pops one value; the duplicate keeps the new table on the stack for the caller.
  lua_pushvalue(L, -1);
  lua_setglobal(L, name);
}
// Expects the receiving table on top of the stack and leaves it there; the last lua_setfield pops
// the point into it.
void SetPoint(lua_State* L, const char* field, const CPoint& p) {
  lua_newtable(L);
  lua_pushinteger(L, p.x);
  lua_setfield(L, -2, "x");
  lua_pushinteger(L, p.y);
  lua_setfield(L, -2, "y");
  lua_setfield(L, -2, field);
}
}  // namespace

// areaNoteGrid[gx][gy] = id; mapnoteSettings[id] = {sequence, text,
// worldCoord, screenCoord}.
void CMapNoteList::WriteLuaEntry(const uint8_t* r) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  const int32_t id = int32_t(Read<uint32_t>(r, kNoteId));
  const CPoint grid = GridPointOf(r);
  PushGlobalTable(L, "areaNoteGrid");
  lua_rawgeti(L, -1, grid.x);
  // The inner table for this x is made on first use. The duplicate is stored at index -3, the
  // outer table, and the original stays on top for the next write.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, grid.x);
  }
  lua_pushinteger(L, id);
  lua_rawseti(L, -2, grid.y);
  lua_pop(L, 2);
  PushGlobalTable(L, "mapnoteSettings");
  // A new table replaces the old entry on each call, so fields that Lua code added to the entry do
  // not last.
  lua_newtable(L);
  lua_pushinteger(L, Read<uint16_t>(r, kColour));
  lua_setfield(L, -2, "sequence");
  // The cast through int32_t makes kNoStrref appear in Lua as -1 and not as 4294967295.
  lua_pushinteger(L, lua_Integer(int32_t(Read<uint32_t>(r, kStrref))));
  lua_setfield(L, -2, "text");
  SetPoint(L, "worldCoord", grid);
  SetPoint(L, "screenCoord", WidgetPosition(grid));
  lua_rawseti(L, -2, id);
  lua_pop(L, 1);
}
