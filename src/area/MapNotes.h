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

// The session as the notes use it: whether one runs and this machine hosts
// it, the handler's applying flag (set while a host's announcement is
// applied), and the four note packets of kind 'A': the host's announcements
// 'a' (a note) and '2' (a note record), the client's requests 'n' and '1'.
// The application's handler unless a test hands its own.
class IMapNoteSession {
 public:
  virtual ~IMapNoteSession() = default;
  virtual bool InSession() const = 0;
  virtual bool IsHost() const = 0;
  virtual bool IsApplying() const = 0;
  virtual void SetApplying(bool on) = 0;
  virtual void SendMapNote(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t colour,
                           uint32_t strref) = 0;
  virtual void RequestMapNote(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t colour,
                              uint32_t strref) = 0;
  virtual void SendMapNoteRecord(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t colour,
                                 uint32_t strref) = 0;
  virtual void RequestMapNoteRecord(const CResRef& area, int32_t x, int32_t y, const CString& text,
                                    uint32_t colour, uint32_t strref) = 0;
};
IMapNoteSession& ApplicationMapNoteSession();

// The area map screen's side of the notes: the flag picture's size (frame 0
// of "FLAG1"), the screen point of a world point in the visible area's view
// (divided by the zoom), and the "TEMPLATE_mapnote" widgets by note ID
// (-1 = all). The menu engine's templates unless a test hands its own.
class IMapNoteWidgets {
 public:
  static constexpr const char* kTemplate = "TEMPLATE_mapnote";
  virtual ~IMapNoteWidgets() = default;
  virtual bool GetFlagSize(int32_t& width, int32_t& height) = 0;
  virtual CPoint WorldToScreen(const CPoint& world) = 0;
  virtual void Create(int32_t id, const CPoint& at) = 0;
  virtual void Destroy(int32_t id) = 0;
  virtual void Move(int32_t id, const CPoint& at) = 0;
};
IMapNoteWidgets& ApplicationMapNoteWidgets();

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
  // Frees every record (their texts stay, no session message): the area is
  // filled again from its file.
  void Clear();
  // The map's done button: the template's point, the text and colour members.
  void AddUserNote();
  // A script's note: appended at the point with its strref (map hidden), or
  // merged into the note at the grid point (map shown).
  void AddScriptNote(uint32_t strref, uint8_t colour, int32_t x, int32_t y, int32_t append);
  // Cuts a script text out of the note at the grid point (map shown); the
  // note keeps its whole colour.
  void RemoveScriptText(uint32_t strref, int32_t x, int32_t y);
  // The effects' names of the two script operations.
  void AddNoteText(uint32_t strref, uint8_t colour, int32_t x, int32_t y, int32_t append) {
    AddScriptNote(strref, colour, x, y, append);
  }
  void RemoveNoteText(uint32_t strref, int32_t x, int32_t y) { RemoveScriptText(strref, x, y); }
  // The notes become shown: IDs from 11 up; notes sharing a grid point merge.
  void ShowOnMap();
  void HideFromMap() { m_bShown = 0; }
  // Every update of the area map: the widgets follow the view, the Lua
  // entries follow the widgets.
  void PlaceWidgets();
  // A script's note as a record (the map hidden): the host adds it and
  // announces it, a client asks the host and adds it with the echo.
  void AddNoteRecord(uint32_t strref, uint8_t colour, int32_t x, int32_t y);
  // What the session's note packets do on the machine that receives them.
  void OnMapNote(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t colour, uint32_t strref);
  void OnMapNoteRequest(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t colour,
                        uint32_t strref);
  void OnMapNoteRecord(const CResRef& area, int32_t x, int32_t y, uint32_t colourWord, uint32_t strref);
  void OnMapNoteRecordRequest(const CResRef& area, int32_t x, int32_t y, uint32_t colourWord, uint32_t strref);
  // The note list of the loaded area of that name, or null.
  static CMapNoteList* FindLoadedAreaNotes(const CResRef& area);
  uint8_t* GetNoteAtGridPoint(const CPoint& grid);
  int32_t IsGridPointUsed(const CPoint& grid) { return GetNoteAtGridPoint(grid) != nullptr ? 1 : 0; }
  int32_t GetNoteColour(uint32_t noteId);
  uint32_t GetNoteStrref(uint32_t noteId);
  // Copies every record to buffer + offset and advances the offset.
  void WriteRecords(uint8_t* buffer, uint32_t& offset) const;
  CPoint GridPointOf(const uint8_t* record) const;
  IMapNoteTexts& Texts() const { return m_pTexts != nullptr ? *m_pTexts : ApplicationMapNoteTexts(); }
  IMapNoteSession& Session() const { return m_pSession != nullptr ? *m_pSession : ApplicationMapNoteSession(); }
  IMapNoteWidgets& Widgets() const { return m_pWidgets != nullptr ? *m_pWidgets : ApplicationMapNoteWidgets(); }

  int32_t m_bShown = 0;
  int32_t m_gridStep[2] = {0, 0};
  int32_t m_flagSize[2] = {0, 0};  // frame 0 of "FLAG1", set by the area map screen
  CPtrList m_notes{10};
  uint8_t m_template[52] = {};
  CResRef m_areaName;
  CString m_text;
  uint8_t m_nColour = 0;
  // The note the area map edits (-1: a new one) and whether it is new.
  int32_t m_nEditNoteId = -1;
  uint8_t m_bNewNote = 0;
  uint32_t m_nNextNoteId = kFirstNoteId;  // the area map screen's counter
  IMapNoteTexts* m_pTexts = nullptr;
  IMapNoteSession* m_pSession = nullptr;
  IMapNoteWidgets* m_pWidgets = nullptr;

 private:
  // Routing of a note change in a session: false when this machine only
  // asks the host. The host's announcement goes out here.
  bool RouteNote(const CResRef& area, int32_t x, int32_t y, const CString& text, uint32_t flags, uint32_t& strref);
  // Takes a note out on this machine alone (widget, Lua entry, text).
  void DropNote(POSITION where, uint8_t* record);
  void ApplyNote(int32_t x, int32_t y, const CString& text, uint32_t flags, uint32_t strref);
  void CreateWidget(uint8_t* record);
  void WriteLuaEntry(const uint8_t* record);
  CPoint WidgetPosition(const CPoint& grid);
  uint8_t* FindAt(int32_t x, int32_t y);
  POSITION PositionOf(const uint8_t* record) const;
  uint8_t* FindId(uint32_t noteId, POSITION* where = nullptr);
  void SetText(uint8_t* record, const CString& text, uint32_t strref);
  void Append(const uint8_t* record);
};
