// CTalkTable: string references to texts and sounds, from the TLK files and the run-time override strings.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Containers.h"

struct lua_State;

namespace vortan {
struct TlkRecord;

// The sound part of a looked-up string: the WAV resource to play and the
// variances its player applies (an empty name means no sound).
struct TalkSound {
  CResRef resRef;
  int32_t pitchVariance = 0;
  int32_t volumeVariance = 0;
};

// What one string reference yields.
struct TalkEntry {
  CString text;
  TalkSound sound;
};

// The bytes of an opened talk file. The table shares one such object
// between its two slots and keeps it while either slot holds it; the
// resource manager's mapped files serve it (framework/resources/
// TalkTableResources.h opens the files by path).
class TalkFileBytes {
 public:
  virtual ~TalkFileBytes() = default;
  // Null when nothing was opened.
  virtual const uint8_t* Data() const = 0;
  virtual uint32_t Size() const = 0;
};

}  // namespace vortan

// The talk table turns a string reference (strref) into a text and an
// optional sound. Texts come from one of two TLK files (main and alternate,
// chosen by the player character's gender); texts added at run time live in
// the Lua table "OverrideStrings" and take precedence; strrefs from 0xF00000
// up name the engine's own strings and are mapped through a table read from
// "ENGINEST". Every read of the files is checked against their size: a bad
// entry gives the empty text. The two file slots share their file objects,
// so reopening one after a language change never frees what the other holds.
class CTalkTable {
 public:
  static constexpr uint32_t kFirstEngineStrref = 0xF00000;
  static constexpr int32_t kEngineStringCount = 1335;
  static constexpr uint32_t kFirstOverrideStrref = 3000000;

  CTalkTable();
  ~CTalkTable();
  CTalkTable(const CTalkTable&) = delete;
  CTalkTable& operator=(const CTalkTable&) = delete;

  // The Lua state that holds "OverrideStrings" (the program's one state);
  // without one there are no override strings.
  void SetLuaState(lua_State* L) { m_pLua = L; }
  // "Program Options"/"Strref On": decorate texts with their strref.
  void SetStrrefOn(bool on) {
    m_bStrrefOn = on;
    UpdateQuickSlots();
  }

  // Takes an opened talk file into slot `index` (0 the main file, 1 the
  // alternate); `name` names it in log lines. False when the index is out of
  // range, nothing was opened or the bytes are not a talk file ("TLK "); the
  // alternate slot then falls back on the main file. Opening the files by
  // path, and the start-up opening, is framework/resources/
  // TalkTableResources.h.
  bool SetFile(int index, std::shared_ptr<const vortan::TalkFileBytes> file, const char* name);
  void SetEngineStrings(uint32_t first, int32_t count, const uint32_t* strrefs);

  // True when the strref names an entry; the text is decorated with the
  // strref unless `plain`. 0 and -1 give the empty text.
  bool Lookup(uint32_t strref, vortan::TalkEntry& out, int plain = 0);
  bool LookupSound(uint32_t strref, vortan::TalkSound& sound);
  // Replaces the token references of a text whose entry flags mark tokens.
  void ExpandTokens(CString& text, uint16_t flags) const;

  bool GetOverrideString(uint32_t strref, CString& text);
  void SetOverrideString(uint32_t strref, const CString& text);
  uint32_t AddOverrideString(const CString& text);
  void RemoveOverrideString(uint32_t strref);

  // Rebuilds "OverrideStrings" from the bytes of an override table (null:
  // there is none, and the strings are left empty). A table of the older
  // form keeps its texts in a companion (the text blocks), without which it
  // is ignored; the newer form needs none. The override resources
  // themselves are reached through framework/resources/
  // TalkTableResources.h.
  void ReadOverrideStrings(const uint8_t* data, uint32_t size, const uint8_t* companion, uint32_t companionSize);
  // True for the bytes of an override table of the older form, which reads
  // its texts from the companion.
  static bool OverrideTableNeedsCompanion(const uint8_t* data, uint32_t size);
  // "OverrideStrings" serialised in the override table's newer form.
  std::vector<uint8_t> BuildOverrideTableBytes();

  // 0 selects the main file, 1 the alternate.
  void SetSelectedFile(uint8_t index) {
    m_nSelectedFile = index;
    UpdateQuickSlots();
  }
  uint8_t GetSelectedFile() const { return m_nSelectedFile; }
  bool OverridesLoaded() const { return m_bOverridesLoaded != 0; }
  int32_t GetNextOverride() const { return m_nNextOverride; }

  CMapStringToString m_tokens;

 private:
  // Each entry of one file as it was first looked up, one 32-bit word an
  // entry, so the table of a large file stays in the cache: zero until the
  // entry is ready, then where its record lies among the kept records. A
  // plain text (no sound, no tokens) is a shared string record (see
  // CString::SetShared) handed out as it stands, without reading it; any
  // other entry's record holds its flags, its sound and its text, which for a
  // text with tokens is the text's prepared form (literal pieces and token
  // names, the markup already resolved) that only the token values
  // complete. Entries become ready one by one as they are first looked up.
  struct TextCache {
    explicit TextCache(size_t count) : entries(count) {}
    std::vector<std::atomic<uint32_t>> entries;
  };
  static std::shared_ptr<TextCache> NewTextCache(const vortan::TalkFileBytes& file);
  // Makes the entry ready from its record; false when no record memory is
  // left (the caller then works from the file's bytes).
  static bool FillEntry(std::atomic<uint32_t>& slot, const vortan::TlkRecord& entry);
  // The text and sound of a ready entry. These and TakeKeptSlow return
  // true, so a look-up returns what they return: its every call is then a
  // jump that needs no registers saved.
  bool HandOut(uint32_t word, vortan::TalkEntry& out) const;
  // Everything Lookup does that a ready plain entry does not need.
  bool LookupSlow(uint32_t strref, vortan::TalkEntry& out, int plain);
  // `text` takes the kept characters `chars` (a plain text's record): a
  // kept text it holds from an earlier look-up is let go of without reading
  // its record (likely out of the cache by now).
  bool TakeKept(CString& text, const char* chars) const {
    if (!InArena(text.GetString())) return TakeKeptSlow(text, chars);
    text.ReplaceSharedChars(chars);
    return true;
  }
  static bool TakeKeptSlow(CString& text, const char* chars);
  bool InArena(const char* p) const { return uintptr_t(p) - m_arenaBase < m_arenaBytes; }
  // The slots a look-up may take straight from (see m_quickSlots).
  void UpdateQuickSlots();
  // The bytes into `text`, in its own buffer when that is private and fits.
  static void SetText(CString& text, const char* bytes, size_t n);
  // The token expansion of the bytes into `text`.
  void ExpandInto(CString& text, const char* bytes, size_t n) const;
  // A prepared form (see TextCache) completed with the token values; with
  // `names`, the kept form, whose token names are records from there on.
  void ExpandPrepared(CString& text, const char* prepared, size_t n, const char* names) const;
  void ExpandPreparedLong(CString& text, const char* prepared, size_t n, const char* names) const;
  const vortan::TalkFileBytes* SelectedFile() const;
  bool LuaOverride(uint32_t strref, CString* text);

  uint8_t m_nSelectedFile = 0;
  int32_t m_bOverridesLoaded = 0;
  int32_t m_nNextOverride = 0;
  std::shared_ptr<const vortan::TalkFileBytes> m_files[2];
  std::shared_ptr<TextCache> m_caches[2];  // beside m_files, shared when they are
  std::vector<uint32_t> m_engineStrings;
  uint32_t m_nFirstEngineStrref = kFirstEngineStrref;
  lua_State* m_pLua = nullptr;
  bool m_bStrrefOn = false;
  // The selected file's slots while nothing but a slot decides a look-up
  // (no override strings loaded, strrefs not shown), else null; with their
  // count, so the common look-up reads the table's own words and then the
  // slot, nothing in between.
  std::atomic<uint32_t>* m_quickSlots = nullptr;
  uint32_t m_nQuickSlots = 0;
  // The range of the kept records (an empty range when it could not be
  // reserved).
  uintptr_t m_arenaBase = 0;
  uintptr_t m_arenaBytes = 0;
};

// The text of a strref on the application's talk table (decorated as
// Lookup does, the sound dropped); empty while no table is installed.
CString GetStrrefText(uint32_t strref);

namespace vortan {

// The application installs the talk table it owns; GetStrrefText reads it.
// Null uninstalls.
void SetApplicationTalkTable(CTalkTable* table);
CTalkTable* ApplicationTalkTable();

// The override table's serialised form, kept apart from the Lua state so the
// bounded reading can be tested and fuzzed alone. Strings come out in file
// order; next free number as the reader computes it.
struct OverrideString {
  uint32_t strref = 0;
  CString text;
};
// `companion` is the text-block resource of the older form (null when
// missing). False when the data is not an override table.
bool ParseOverrideTable(const uint8_t* data, size_t size, const uint8_t* companion, size_t companionSize,
                        std::vector<OverrideString>& out, int32_t& nextFree);

// The TLK entry i of a file's bytes, every field checked against the size.
struct TlkRecord {
  uint16_t flags = 0;
  CResRef sound;
  int32_t volumeVariance = 0;
  int32_t pitchVariance = 0;
  const uint8_t* text = nullptr;
  uint32_t textLength = 0;
};
enum class TlkResult { kOk, kBeyondCount, kBadEntry };
// The entry count as the header states it (0 for a file shorter than its
// header).
uint32_t TlkEntryCount(const uint8_t* data, size_t size);
TlkResult ReadTlkRecord(const uint8_t* data, size_t size, uint32_t index, TlkRecord& out);

}  // namespace vortan
