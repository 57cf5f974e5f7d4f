// CMapNoteList: the area's map notes, 52-byte records whose texts live in the talk table's override strings.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"

// Where note texts are kept: the application's talk table override strings
// (strrefs from 3000000 up) unless a test or tool hands its own store.
class IMapNoteTexts {
 public:
  virtual ~IMapNoteTexts() = default;
  virtual uint32_t Add(const CString& text) = 0;
  virtual bool Get(uint32_t strref, CString& text) = 0;
  virtual void Set(uint32_t strref, const CString& text) = 0;
  virtual void Remove(uint32_t strref) = 0;
};
IMapNoteTexts& ApplicationMapNoteTexts();

class CMapNoteList {
 public:
  static constexpr size_t kRecordSize = 52;
  static constexpr size_t kX = 0x00, kY = 0x02, kStrref = 0x04, kFlags = 0x08, kColour = 0x0A, kNoteId = 0x0C;
  static constexpr uint32_t kScriptNote = 1;     // flag bit 0: a note of scripts
  static constexpr uint32_t kFirstNoteId = 10;   // the map's counter restarts here; the first note gets 11
  static constexpr uint32_t kNoStrref = 0xFFFFFFFFu;

  CMapNoteList() = default;
  ~CMapNoteList();
  CMapNoteList(const CMapNoteList&) = delete;
  CMapNoteList& operator=(const CMapNoteList&) = delete;

  // Applies a note at (x, y): an empty text removes the note there, else the
  // note there (or a new one) takes the flags (colour << 16 | bit 0) and the
  // text. strref -1 makes a new override string.
  void AddNote(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t flags, uint32_t strref);
  // Appends a copy of a file record (the set-up); answers 1.
  int32_t AddRecord(const uint8_t* record);
  // Removes the note with the ID and frees its override string; 0 when none.
  int32_t RemoveNote(uint32_t noteId);
  // The map's done button: the template's point, the text and colour members.
  void AddUserNote();
  // A script's note: appended at the point with its strref (map hidden), or
  // merged into the note at the grid point (map shown).
  void AddScriptNote(uint32_t strref, uint8_t colour, int32_t x, int32_t y, int32_t append);
  // Cuts a script text out of the note at the grid point (map shown); the
  // note keeps its whole colour.
  void RemoveScriptText(uint32_t strref, int32_t x, int32_t y);
  // The notes become shown: IDs from 11 up; notes sharing a grid point merge.
  void ShowOnMap();
  void HideFromMap() { m_bShown = 0; }
  uint8_t* GetNoteAtGridPoint(const CPoint& grid);
  int32_t IsGridPointUsed(const CPoint& grid) { return GetNoteAtGridPoint(grid) != nullptr ? 1 : 0; }
  int32_t GetNoteColour(uint32_t noteId);
  uint32_t GetNoteStrref(uint32_t noteId);
  // Copies every record to buffer + offset and advances the offset.
  void WriteRecords(uint8_t* buffer, uint32_t& offset) const;
  CPoint GridPointOf(const uint8_t* record) const;
  IMapNoteTexts& Texts() const { return m_pTexts != nullptr ? *m_pTexts : ApplicationMapNoteTexts(); }

  int32_t m_bShown = 0;
  int32_t m_gridStep[2] = {0, 0};
  int32_t m_flagSize[2] = {0, 0};  // frame 0 of "FLAG1", set by the area map screen
  CPtrList m_notes{10};
  uint8_t m_template[52] = {};
  CResRef m_areaName;
  CString m_text;
  uint8_t m_nColour = 0;
  uint32_t m_nNextNoteId = kFirstNoteId;  // the area map screen's counter
  IMapNoteTexts* m_pTexts = nullptr;

 private:
  uint8_t* FindAt(int32_t x, int32_t y);
  uint8_t* FindId(uint32_t noteId, POSITION* where = nullptr);
  void SetText(uint8_t* record, const CString& text, uint32_t strref);
  void Append(const uint8_t* record);
};
