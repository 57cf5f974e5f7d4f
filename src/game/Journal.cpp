// The journal: entries by chapter, their routing between machines, the Lua side's calls, saving and the 'j' packets.
#include "game/Journal.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "area/AreaObject.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ByteReader.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "game/GameMessages_local.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"

namespace {

// Files journal entries in chapter lists, reports changes to Lua functions and keeps the machines
// of a session in step. A change made on a client goes through Route as a request; the host
// applies and broadcasts it, and OnJournalPacket replays the broadcast on clients with
// m_bApplyingReceived set, so that it isn't sent again. Adding and rewriting wait for that round
// trip, while removing an entry and closing a quest act locally first. Marshal and Unmarshal turn
// the lists into saved records and back without any routing.
int32_t ClampChapter(int32_t chapter) { return std::clamp(chapter, 0, CQuestJournal::kChapters - 1); }

// One shared portrait bit is enough: owners 0x06 and mask 0x04 match, owners 0x02 and mask 0x05
// don't. A mask of 0 sees nothing, not even an entry owned by 0xFF.
bool Visible(const CQuestJournalEntry& e, uint8_t mask) { return (e.ownerMask & mask) != 0; }

// The entry's override string; without a talk table there is none.
uint32_t NewOverride(const CString& text) {
  // kNewStrref doubles as the failure value here; InsertUserEntry tests for it before it files
  // anything.
  CTalkTable* talk = vortan::ApplicationTalkTable();
  return talk != nullptr ? talk->AddOverrideString(text) : CQuestJournal::kNewStrref;
}

void SetOverride(uint32_t strref, const CString& text) {
  if (CTalkTable* talk = vortan::ApplicationTalkTable()) talk->SetOverrideString(strref, text);
}

void CallStrrefFunction(const char* name, uint32_t strref) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  const int top = lua_gettop(L);
  lua_getglobal(L, name);
  lua_pushinteger(L, lua_Integer(strref));
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) vortan::LogWarn("error calling function `%s'", name);
  // A failed lua_pcall leaves its error message on the stack, so the saved top is restored on both
  // outcomes.
  lua_settop(L, top);
}

// The journal screen's completion check; a failing call counts as 0.
int32_t CheckEntryComplete(uint32_t strref, uint16_t type) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return 0;
  const int top = lua_gettop(L);
  lua_getglobal(L, "checkEntryComplete");
  lua_pushinteger(L, lua_Integer(strref));
  lua_pushinteger(L, type);
  // A result that is not a number also reads as 0, and AddEntryAt takes 0 as leave to show its
  // feedback.
  int32_t flag = 0;
  if (lua_pcall(L, 2, 1, 0) == LUA_OK) flag = int32_t(lua_tointeger(L, -1));
  lua_settop(L, top);
  return flag;
}

vortan::GameServices Services() { return vortan::CurrentGameServices(); }

}  // namespace

// ---- routing and helpers ----

bool CQuestJournal::Route(uint8_t request, uint8_t broadcast, const std::vector<uint8_t>& payload) {
  // True tells the caller to change its own lists: no session, a received change being replayed,
  // or the host after its broadcast. A client gets false even when it has no handler to send
  // through, so an add or rewrite isn't filed there before the host has announced it.
  const vortan::GameServices s = Services();
  if (!vortan::SessionActive(s) || m_bApplyingReceived != 0) return true;
  if (vortan::SessionClient(s)) {
    if (s.handler != nullptr) s.handler->SendJournalPacket(request, payload);
    return false;
  }
  if (s.handler != nullptr) s.handler->SendJournalPacket(broadcast, payload);
  return true;
}

// Searches chapters 0 to lastChapter inclusive and stops at the first match, so the lowest chapter
// wins if a strref is filed twice. The two out values are written only on success.
bool CQuestJournal::Find(uint32_t strref, int32_t lastChapter, int32_t& chapter, size_t& index) const {
  for (int32_t c = 0; c <= lastChapter && c < kChapters; ++c)
    for (size_t i = 0; i < m_chapters[c].size(); ++i)
      if (m_chapters[c][i].strref == strref) {
        chapter = c;
        index = i;
        return true;
      }
  return false;
}

CString CQuestJournal::Date(uint32_t time) const {
  CString date;
  CTimerWorld::FormatDateTime(time, kDateFormat, date);
  return date;
}

uint32_t CQuestJournal::Now() const { return m_pGame != nullptr ? m_pGame->m_worldTimer.m_gameTime : 0; }

// The time is signed and 64 bits wide so that SetQuestDone can pass -1 beside the full unsigned
// range of entry times.
void CQuestJournal::CallUpdateJournalEntry(uint32_t strref, int64_t time, uint16_t type, int32_t chapter,
                                           const CString& date) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  const int top = lua_gettop(L);
  lua_getglobal(L, "updateJournalEntry");
  lua_pushinteger(L, lua_Integer(strref));
  lua_pushinteger(L, lua_Integer(time));
  lua_pushinteger(L, type);
  lua_pushinteger(L, chapter);
  lua_pushstring(L, date.GetString());
  if (lua_pcall(L, 5, 0, 0) != LUA_OK) vortan::LogWarn("error calling function `updateJournalEntry'");
  lua_settop(L, top);
}

// ---- entries added by scripts and dialogs ----

void CQuestJournal::AddEntry(uint32_t strref, uint16_t type) {
  AddEntryAt(strref, m_pGame != nullptr ? m_pGame->GetChapter() : 0, Now(), type);
}

// Looks through all chapters, not just the given one, so a strref that is already filed isn't
// added a second time. The chapter is clamped before it is sent: 40 becomes 29 and -1 becomes 0,
// and the receiver gets the clamped number.
void CQuestJournal::AddEntryAt(uint32_t strref, int32_t chapterIn, uint32_t time, uint16_t type) {
  const int32_t chapter = ClampChapter(chapterIn);
  vortan::JournalPacket p;
  p.subtype = 'E';
  p.strref = strref;
  p.chapter = uint32_t(chapter);
  p.time = time;
  p.type = type;
  if (!Route('E', 'A', vortan::BuildJournalPayload(p))) return;
  // Route also returns true for a replayed change, so this test is what keeps a host from applying
  // one.
  if (vortan::SessionHost(Services()) && m_bApplyingReceived != 0) return;

  int32_t foundChapter = 0;
  size_t index = 0;
  const bool found = Find(strref, kChapters - 1, foundChapter, index);
  const int32_t completed = CheckEntryComplete(strref, type);
  if (found) {
    CQuestJournalEntry& e = m_chapters[foundChapter][index];
    // An entry already filed keeps its chapter, time and owners; a repeated add can only change
    // its type.
    if (e.type != type) {
      e.type = type;
      SortChapter(foundChapter);
    }
  } else {
    m_chapters[chapter].push_back(CQuestJournalEntry{strref, time, type, 0xFF, 0xFF});
    SortChapter(chapter);
    // Feedback belongs to new entries alone, and only if the Lua check returned 0. A repeated add
    // stays silent.
    if (completed == 0 && m_pGame != nullptr) m_pGame->DisplayFeedback(type != 0 ? 9 : 13, int32_t(strref));
  }
  CallUpdateJournalEntry(strref, time, type, chapter, Date(time));
}

void CQuestJournal::SortChapter(int32_t chapter) {
  if (chapter < 0 || chapter >= kChapters) return;
  std::stable_sort(m_chapters[chapter].begin(), m_chapters[chapter].end(),
                   [](const CQuestJournalEntry& a, const CQuestJournalEntry& b) {
                     // The signed difference keeps the order across a wrap of the 32-bit clock:
                     // 0xFFFFFFF0 minus 0x10 is 0xFFFFFFE0, read as -32, so the first counts as
                     // earlier. This holds while the times in a chapter lie less than 2^31 apart.
                     // Equal times keep their list order because the sort is stable.
                     return int32_t(a.time - b.time) < 0;
                   });
}

void CQuestJournal::RemoveEntry(uint32_t strref) {
  int32_t chapter = 0;
  size_t index = 0;
  // This early return ends the exchange: when the host's 'R' comes back to the client that asked,
  // the entry is already gone, and Lua isn't called twice.
  if (!Find(strref, kChapters - 1, chapter, index)) return;
  char statement[48];
  std::snprintf(statement, sizeof statement, "removeJournalEntry(%d)", int32_t(strref));
  vortan::detail::RunLuaStatement(statement, "=removeJournalEntry");
  // A removal takes effect at once on every machine: a client removes and
  // asks the host, whose announcement then finds nothing more here.
  m_chapters[chapter].erase(m_chapters[chapter].begin() + ptrdiff_t(index));
  vortan::JournalPacket p;
  p.strref = strref;
  // The result is ignored because the entry has already been erased here. The subtype stays 0 in
  // the packet, which makes BuildJournalPayload write the strref alone.
  Route('r', 'R', vortan::BuildJournalPayload(p));
}

void CQuestJournal::SetQuestDone(uint32_t strref) {
  // A negative chapter finds nothing; the limit is not raised to 0.
  const int32_t limit = std::min(m_pGame != nullptr ? m_pGame->GetChapter() : 0, kChapters - 1);
  int32_t chapter = 0;
  size_t index = 0;
  // Only chapters up to the current one are searched, so an entry filed under a later chapter
  // stays open.
  if (limit < 0 || !Find(strref, limit, chapter, index)) return;
  CQuestJournalEntry& e = m_chapters[chapter][index];
  // Only type 1 can become 2. An entry that is already done stops here, which also makes the
  // host's returning 'D' harmless on the client that changed it first.
  if (e.type != 1) return;
  e.type = 2;
  CallUpdateJournalEntry(strref, -1, 2, limit, Date(e.time));
  vortan::JournalPacket p;
  p.strref = strref;
  Route('d', 'D', vortan::BuildJournalPayload(p));
}

// ---- entries the players write ----

void CQuestJournal::AddUserEntry(const CString& text, int32_t index, uint16_t type) {
  // kNewStrref asks InsertUserEntry to create the override string. Without a game the entry goes
  // to chapter 0 at time 0 and belongs to portrait position 0 alone.
  InsertUserEntry(text, index, m_pGame != nullptr ? m_pGame->GetChapter() : 0, Now(),
                  m_pGame != nullptr ? m_pGame->GetLocalPartyMask() : 1, type, kNewStrref);
}

void CQuestJournal::InsertUserEntry(const CString& text, int32_t index, int32_t chapterIn, uint32_t time,
                                    uint8_t mask, uint16_t type, uint32_t strref) {
  if (text.IsEmpty()) return;
  const int32_t chapter = ClampChapter(chapterIn);
  const vortan::GameServices s = Services();
  // kNewStrref means that the text has no override string yet; any other value names a string
  // whose text is overwritten below.
  const bool fresh = strref == kNewStrref;
  bool made = false;
  if (vortan::SessionActive(s) && m_bApplyingReceived == 0) {
    // The host creates the string before building the packet so that the broadcast carries the
    // real strref. `made` then prevents a second string for the same text further down.
    if (vortan::SessionHost(s) && fresh) {
      strref = NewOverride(text);
      made = true;
    }
    vortan::JournalPacket p;
    p.subtype = 'u';
    p.text = text;
    p.mask = mask;
    p.chapter = uint32_t(chapter);
    p.time = time;
    p.index = uint32_t(index);
    p.type = type;
    p.strref = strref;
    // A client stops here without creating a string; its entry arrives later with the host's 'U'
    // broadcast.
    if (!Route('u', 'U', vortan::BuildJournalPayload(p))) return;
  }
  if (fresh) {
    if (!made) strref = NewOverride(text);
    if (strref == kNewStrref) {
      vortan::LogWarn("journal: no talk table to keep a written entry");
      return;
    }
    CallUpdateJournalEntry(strref, time, 0, chapter, Date(time));
  } else {
    SetOverride(strref, text);
  }

  std::vector<CQuestJournalEntry>& list = m_chapters[chapter];
  size_t at = list.size();
  int32_t counter = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    // The index counts entries visible to the mask, and the new entry goes behind the one where
    // the count matches. With three visible entries, index 1 raises the counter at i = 0, matches
    // at i = 1 and gives at = 2. An index that is never reached, negative ones included, leaves
    // `at` at the end of the list.
    if (counter == index) {
      at = i + 1;
      break;
    }
    if (Visible(list[i], mask)) ++counter;
  }
  list.insert(list.begin() + ptrdiff_t(at), CQuestJournalEntry{strref, time, type, mask, 0xFF});
  // A plain entry stays where the index put it until something else sorts the chapter; other types
  // go into time order at once.
  if (type != 0) SortChapter(chapter);
  if (m_pGame != nullptr && (mask & m_pGame->GetLocalPartyMask()) != 0 && !vortan::SessionClient(s))
    m_pGame->DisplayFeedback(9, int32_t(strref));
}

void CQuestJournal::EditUserEntry(uint32_t strref, const CString& text) {
  const uint8_t mask = m_pGame != nullptr ? m_pGame->GetLocalPartyMask() : 1;
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, "chapter");
  int isNumber = 0;
  // The chapter comes from the Lua global of that name. A value that can't be read as an integer,
  // or one outside 0 to 29, ends the edit before m_chapters is indexed.
  const lua_Integer chapter = lua_tointegerx(L, -1, &isNumber);
  lua_pop(L, 1);
  if (isNumber == 0 || chapter < 0 || chapter >= kChapters) return;
  int32_t index = 0;
  for (const CQuestJournalEntry& e : m_chapters[chapter]) {
    if (e.strref == strref) {
      // The strref is turned into a position among the visible entries because that is what the
      // 'c' packet carries: a client makes its own override string for a broadcast entry, so
      // strrefs can differ between machines.
      ChangeUserEntry(index, text, int32_t(chapter), mask);
      return;
    }
    if (Visible(e, mask)) ++index;
  }
}

void CQuestJournal::ChangeUserEntry(int32_t index, const CString& text, int32_t chapter, uint8_t mask) {
  // The chapter indexes the 30 lists: one from outside that names none is
  // no entry.
  if (chapter < 0 || chapter >= kChapters) return;
  vortan::JournalPacket p;
  p.subtype = 'c';
  p.text = text;
  p.mask = mask;
  p.chapter = uint32_t(chapter);
  p.index = uint32_t(index);
  if (!Route('c', 'C', vortan::BuildJournalPayload(p))) return;
  std::vector<CQuestJournalEntry>& list = m_chapters[chapter];
  int32_t seen = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!Visible(list[i], mask)) continue;
    // `seen` advances only on visible entries. With visibility yes, no, yes and index 1, the entry
    // at i = 2 is taken. An index past the last visible entry changes nothing.
    if (seen++ != index) continue;
    // A copy, because erasing the list element below would leave a reference invalid for the type
    // test that follows.
    const CQuestJournalEntry entry = list[i];
    // Empty text deletes the entry. Its override string is removed only if the talk table really
    // holds one, and Lua is told before the list shrinks.
    if (text.IsEmpty()) {
      CTalkTable* talk = vortan::ApplicationTalkTable();
      CString old;
      if (talk != nullptr && talk->GetOverrideString(entry.strref, old)) talk->RemoveOverrideString(entry.strref);
      CallStrrefFunction("removeUserEntry", entry.strref);
      list.erase(list.begin() + ptrdiff_t(i));
    } else {
      SetOverride(entry.strref, text);
    }
    if (entry.type == 0) SortChapter(chapter);
    return;
  }
}

// ---- whole journal ----

void CQuestJournal::Clear() {
  // Empties the lists alone: override strings stay, and neither Lua nor the other machines are
  // told.
  for (auto& chapter : m_chapters) chapter.clear();
}

uint16_t CQuestJournal::GetEntryCount() const {
  size_t n = 0;
  for (const auto& chapter : m_chapters) n += chapter.size();
  // The count is kept modulo 65536, so 65540 entries give 4, and Marshal then writes just the
  // first 4 records.
  return uint16_t(n);
}

// The caller must provide room for GetEntryCount() records; the same count bounds the loop, so the
// array isn't overrun even when it has wrapped.
void CQuestJournal::Marshal(CGameJournalRecord* out) const {
  size_t k = 0;
  const size_t count = GetEntryCount();
  for (int32_t c = 0; c < kChapters; ++c)
    for (const CQuestJournalEntry& e : m_chapters[c]) {
      if (k >= count) return;  // past 65535 entries the count has wrapped
      CGameJournalRecord& r = out[k++];
      r.m_strref = e.strref;
      r.m_time = e.time;
      r.m_chapter = uint8_t(c);
      r.m_flags = e.flags;
      r.m_type = uint8_t(e.type);
      r.m_owners = e.ownerMask;
    }
}

std::vector<CGameJournalRecord> CQuestJournal::Marshal() const {
  std::vector<CGameJournalRecord> out(GetEntryCount());
  if (!out.empty()) Marshal(out.data());
  return out;
}

void CQuestJournal::Unmarshal(const CGameJournalRecord* records, uint32_t count) {
  // Existing entries are kept, so loading into a used journal needs Clear first. A null record
  // pointer adds nothing whatever the count says.
  for (uint32_t k = 0; records != nullptr && k < count; ++k) {
    const CGameJournalRecord& r = records[k];
    // The chapter byte indexes the 30 lists.
    const int32_t chapter = std::min<int32_t>(r.m_chapter, kChapters - 1);
    m_chapters[chapter].push_back(
        CQuestJournalEntry{r.m_strref, r.m_time, r.m_type, uint8_t(r.m_owners == 0 ? 1 : r.m_owners), r.m_flags});
    CallUpdateJournalEntry(r.m_strref, r.m_time, r.m_type, chapter, Date(r.m_time));
  }
  for (int32_t c = 0; c < kChapters; ++c) SortChapter(c);
}

// ---- the game object's side ----

uint8_t CMerGame::GetLocalPartyMask() const {
  const vortan::GameServices s = vortan::CurrentGameServices();
  uint8_t mask = 0;
  // Bit i stands for portrait position i: members at positions 0 and 2 give 1 | 4 = 5. In a
  // session, members controlled on another machine are left out, so the mask can be 0 even with a
  // full party.
  for (int32_t i = 0; i < m_nPartySize && i < kPartySlots; ++i) {
    CAreaObject* o = vortan::ResolveObject(m_portraitOrder[i]);
    if (o == nullptr) continue;
    if (vortan::SessionActive(s) && !o->IsControlledHere()) continue;
    mask = uint8_t(mask | (1u << i));
  }
  return mask;
}

// ---- 'j' packets ----

namespace vortan {

std::vector<uint8_t> BuildJournalPayload(const JournalPacket& p) {
  ByteWriter w;
  switch (p.subtype) {
    case 'E':
    case 'A':
      w.u32le(p.strref);
      w.u32le(p.chapter);
      w.u32le(p.time);
      w.u16le(p.type);
      break;
    case 'c':
    case 'C':
    case 'u':
    case 'U': {
      // The text is written with its length in front and no terminator. With five characters, 'c'
      // takes 4 + 5 + 1 + 4 + 4 = 18 bytes and 'u' takes 28. ParseJournalPayload must read the
      // fields in this same order.
      const uint32_t n = uint32_t(p.text.GetLength());
      w.u32le(n);
      w.bytes(p.text.GetString(), n);
      w.u8(p.mask);
      w.u32le(p.chapter);
      if (p.subtype == 'u' || p.subtype == 'U') {
        w.u32le(p.time);
        w.u32le(p.index);
        w.u16le(p.type);
        w.u32le(p.strref);
      } else {
        w.u32le(p.index);
      }
      break;
    }
    default:  // remove and quest done carry the strref alone
      w.u32le(p.strref);
      break;
  }
  return w.take();
}

bool ParseJournalPayload(uint8_t subtype, std::span<const uint8_t> payload, JournalPacket& out) {
  ByteReader r(payload);
  JournalPacket p;
  p.subtype = subtype;
  switch (subtype) {
    case 'E':
    case 'A':
      r.u32le(p.strref);
      r.u32le(p.chapter);
      r.u32le(p.time);
      r.u16le(p.type);
      break;
    case 'r':
    case 'R':
    case 'd':
    case 'D':
      r.u32le(p.strref);
      break;
    case 'c':
    case 'C':
    case 'u':
    case 'U': {
      uint32_t n = 0;
      std::span<const uint8_t> text;
      // The length is compared with the bytes left before the text is viewed, so an oversized
      // value refuses the packet without reading beyond it.
      if (!r.u32le(n) || n > r.remaining() || !r.view(text, n)) return false;
      if (std::memchr(text.data(), 0, text.size()) != nullptr) return false;
      p.text = CString(reinterpret_cast<const char*>(text.data()), int(text.size()));
      r.u8(p.mask);
      r.u32le(p.chapter);
      if (subtype == 'u' || subtype == 'U') {
        r.u32le(p.time);
        r.u32le(p.index);
        r.u16le(p.type);
        r.u32le(p.strref);
      } else {
        r.u32le(p.index);
      }
      break;
    }
    default:
      return false;
  }
  // Both short and overlong payloads are refused: an 'E' must be exactly 14 bytes. `out` is
  // assigned only after this test, so a refused packet leaves it untouched.
  if (!r.ok() || r.remaining() != 0) return false;
  out = p;
  return true;
}

bool OnJournalPacket(CMerGame& game, int32_t sender, uint8_t subtype, std::span<const uint8_t> payload) {
  const GameServices s = CurrentGameServices();
  JournalPacket p;
  if (!SessionActive(s) || !ParseJournalPayload(subtype, payload, p)) return false;
  // 'E' is the one request in upper case, with 'A' as its broadcast; the other requests are lower
  // case and their broadcasts the same letter in upper case.
  const bool request = subtype == 'E' || (subtype >= 'a' && subtype <= 'z');
  CQuestJournal& journal = game.m_journal;
  if (request) {
    // A request is the host's to apply, and only from a player it knows.
    if (!SessionHost(s) || sender == LocalPlayerId(s) || s.session->FindPlayerSlot(sender, false) < 0) return false;
    switch (subtype) {
      case 'E': journal.AddEntryAt(p.strref, int32_t(p.chapter), p.time, p.type); break;
      case 'r': journal.RemoveEntry(p.strref); break;
      case 'd': journal.SetQuestDone(p.strref); break;
      // The cap keeps a huge unsigned chapter from turning negative in the cast: 0xFFFFFFFF
      // becomes 255, which ChangeUserEntry refuses as above 29.
      case 'c': journal.ChangeUserEntry(int32_t(p.index), p.text, int32_t(std::min<uint32_t>(p.chapter, 255)), p.mask); break;
      case 'u':
        journal.InsertUserEntry(p.text, int32_t(p.index), int32_t(p.chapter), p.time, p.mask,
                                p.type, p.strref);
        break;
      default: return false;
    }
    return true;
  }
  // A broadcast is taken only from the host, on a client.
  if (!SessionClient(s) || sender != s.session->m_nHostPlayerId) return false;
  // Set for the whole replay so that Route lets the change through without sending it. Each way
  // out of the switch must clear it, or later local changes on this client would no longer reach
  // the host.
  journal.m_bApplyingReceived = 1;
  switch (subtype) {
    case 'A':
      if (!detail::TalkText(p.strref).IsEmpty())
        journal.AddEntryAt(p.strref, int32_t(p.chapter), p.time, p.type);
      break;
    case 'R': journal.RemoveEntry(p.strref); break;
    case 'D': journal.SetQuestDone(p.strref); break;
    case 'C': journal.ChangeUserEntry(int32_t(p.index), p.text, int32_t(std::min<uint32_t>(p.chapter, 255)), p.mask); break;
    case 'U': {
      // The text is stored as this client's own override string, and the entry is filed under that
      // strref instead of the one in the packet.
      CTalkTable* talk = ApplicationTalkTable();
      if (talk != nullptr)
        journal.AddEntryAt(talk->AddOverrideString(p.text), int32_t(p.chapter), p.time,
                           p.type);
      break;
    }
    default: journal.m_bApplyingReceived = 0; return false;
  }
  journal.m_bApplyingReceived = 0;
  return true;
}

}  // namespace vortan
