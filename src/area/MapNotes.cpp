// The area's map notes: applying, removing and merging notes, the script
// notes and writing the records for the area file. The area map screen's
// widgets and Lua tables are its own; the list keeps the note IDs it hands
// out.
#include "area/MapNotes.h"

#include <cstring>
#include <string>

#include "framework/core/CTalkTable.h"

namespace {

class CTalkTableNoteTexts : public IMapNoteTexts {
 public:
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

template <typename T>
T Read(const uint8_t* r, size_t off) {
  T v{};
  std::memcpy(&v, r + off, sizeof v);
  return v;
}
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
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) delete[] static_cast<uint8_t*>(m_notes.GetNext(p));
  m_notes.RemoveAll();
}

CPoint CMapNoteList::GridPointOf(const uint8_t* r) const {
  return {Read<uint16_t>(r, kX) - m_flagSize[0] / 2, Read<uint16_t>(r, kY) - m_flagSize[1] / 2};
}

uint8_t* CMapNoteList::FindAt(int32_t x, int32_t y) {
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
    auto* r = static_cast<uint8_t*>(m_notes.GetNext(p));
    if (Read<uint16_t>(r, kX) == uint16_t(x) && Read<uint16_t>(r, kY) == uint16_t(y)) return r;
  }
  return nullptr;
}

uint8_t* CMapNoteList::FindId(uint32_t noteId, POSITION* where) {
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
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
  if (own != kNoStrref && own != 0 && Texts().Get(own, old)) {
    Texts().Set(own, text);
    return;
  }
  if (strref == kNoStrref)
    strref = Texts().Add(text);
  else
    Texts().Set(strref, text);
  Write<uint32_t>(r, kStrref, strref);
}

void CMapNoteList::Append(const uint8_t* record) {
  auto* copy = new uint8_t[kRecordSize];
  std::memcpy(copy, record, kRecordSize);
  m_notes.AddTail(copy);
}

void CMapNoteList::AddNote(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t flags,
                           uint32_t strref) {
  (void)area;  // carried by the session's note messages
  if (!m_bShown) {
    if (uint8_t* r = FindAt(x, y)) {
      if (text.IsEmpty()) {
        RemoveNote(Read<uint32_t>(r, kNoteId));
        return;
      }
      Write<uint32_t>(r, kFlags, flags);
      SetText(r, text, strref);
      return;
    }
    std::memset(m_template, 0, sizeof m_template);
    Write<uint16_t>(m_template, kX, uint16_t(x));
    Write<uint16_t>(m_template, kY, uint16_t(y));
    Write<uint32_t>(m_template, kFlags, flags);
    Write<uint32_t>(m_template, kStrref, kNoStrref);
    SetText(m_template, text, strref);
    Append(m_template);
    return;
  }
  const CPoint grid(x - m_flagSize[0] / 2, y - m_flagSize[1] / 2);
  if (uint8_t* r = GetNoteAtGridPoint(grid)) {
    if (text.IsEmpty()) {
      RemoveNote(Read<uint32_t>(r, kNoteId));
      return;
    }
    Write<uint32_t>(r, kFlags, (Read<uint32_t>(r, kFlags) & 0xFFFFu) | flags);
    SetText(r, text, strref);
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
  Write<uint32_t>(m_template, kNoteId, ++m_nNextNoteId);
  Append(m_template);
}

int32_t CMapNoteList::AddRecord(const uint8_t* record) {
  Append(record);
  return 1;
}

int32_t CMapNoteList::RemoveNote(uint32_t noteId) {
  POSITION where = nullptr;
  uint8_t* r = FindId(noteId, &where);
  if (r == nullptr) return 0;
  Texts().Remove(Read<uint32_t>(r, kStrref));
  delete[] r;
  m_notes.RemoveAt(where);
  return 1;
}

void CMapNoteList::AddUserNote() {
  AddNote(m_areaName, Read<uint16_t>(m_template, kX), Read<uint16_t>(m_template, kY), m_text,
          uint32_t(m_nColour) << 16, kNoStrref);
}

void CMapNoteList::AddScriptNote(uint32_t strref, uint8_t colour, int32_t x, int32_t y, int32_t append) {
  const uint32_t flags = (uint32_t(colour) << 16) | kScriptNote;
  if (!m_bShown) {
    uint8_t rec[kRecordSize] = {};
    Write<uint16_t>(rec, kX, uint16_t(x));
    Write<uint16_t>(rec, kY, uint16_t(y));
    Write<uint32_t>(rec, kStrref, strref);
    Write<uint32_t>(rec, kFlags, flags);
    Append(rec);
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
  if (append && Texts().Get(Read<uint32_t>(r, kStrref), old) && !old.IsEmpty())
    text = CString((std::string(old.GetString()) + "\n" + added.GetString()).c_str());
  SetText(r, text, kNoStrref);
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
        if (at + len < text.size() && text[at + len] == '\n')
          ++len;
        else if (at > 0 && text[at - 1] == '\n')
          --at, ++len;
        text.erase(at, len);
      }
    }
  }
  if (text.empty()) {
    RemoveNote(Read<uint32_t>(r, kNoteId));
    return;
  }
  // The whole colour word stays; only the script bit is set again.
  const uint32_t flags = (Read<uint32_t>(r, kFlags) & 0xFFFF0000u) | kScriptNote;
  AddNote(m_areaName, Read<uint16_t>(r, kX), Read<uint16_t>(r, kY), CString(text.c_str()), flags, kNoStrref);
}

void CMapNoteList::ShowOnMap() {
  m_gridStep[0] = m_gridStep[1] = m_flagSize[0] / 4;
  std::memset(m_template, 0, sizeof m_template);
  m_nColour = 0;
  m_bShown = 1;
  m_nNextNoteId = kFirstNoteId;
  // Every record takes an ID unless a note placed before it holds its grid
  // point; then the two merge into the earlier one.
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
    POSITION here = p;
    auto* r = static_cast<uint8_t*>(m_notes.GetNext(p));
    uint8_t* other = nullptr;
    const CPoint grid = GridPointOf(r);
    for (POSITION q = m_notes.GetHeadPosition(); q != here;) {
      auto* o = static_cast<uint8_t*>(m_notes.GetNext(q));
      if (GridPointOf(o) == grid) {
        other = o;
        break;
      }
    }
    if (other == nullptr) {
      Write<uint32_t>(r, kNoteId, ++m_nNextNoteId);
      continue;
    }
    CString mine;
    Texts().Get(Read<uint32_t>(r, kStrref), mine);
    m_notes.RemoveAt(here);
    if (mine.IsEmpty()) {
      delete[] r;
      if (GridPointOf(other) == grid) RemoveNote(Read<uint32_t>(other, kNoteId));
      continue;
    }
    CString theirs;
    Texts().Get(Read<uint32_t>(other, kStrref), theirs);
    CString merged = mine;
    if ((Read<uint32_t>(r, kFlags) & kScriptNote) != 0 && !theirs.IsEmpty())
      merged = CString((std::string(theirs.GetString()) + "\n" + mine.GetString()).c_str());
    delete[] r;
    SetText(other, merged, kNoStrref);
  }
}

int32_t CMapNoteList::GetNoteColour(uint32_t noteId) {
  if (m_notes.IsEmpty()) return -1;
  const uint8_t* r = FindId(noteId);
  return r != nullptr ? Read<uint16_t>(r, kColour) : 0;
}

uint32_t CMapNoteList::GetNoteStrref(uint32_t noteId) {
  const uint8_t* r = FindId(noteId);
  return r != nullptr ? Read<uint32_t>(r, kStrref) : kNoStrref;
}

void CMapNoteList::WriteRecords(uint8_t* buffer, uint32_t& offset) const {
  for (POSITION p = m_notes.GetHeadPosition(); p != nullptr;) {
    std::memcpy(buffer + offset, m_notes.GetNext(p), kRecordSize);
    offset += kRecordSize;
  }
}
