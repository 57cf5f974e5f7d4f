// Map notes: applying and removing notes, showing them with IDs and merges, script texts and the records written.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include <lua.hpp>

#include <vector>

#include "area/MemoryMapNoteTexts.h"
#include "area/MapNotes.h"
#include "framework/core/ProcessContext.h"
#include "support/LuaScope.h"

namespace vortan::testing {
namespace {

// The list holds a pointer to texts, so texts is declared first and outlives the list. A copied
// Notes would still point at the original's texts.
struct Notes {
  Notes() {
    list.m_pTexts = &texts;
    // A flag size other than zero makes a note's grid point differ from its own point. With 20 by
    // 10, a note at 100,100 has grid point 90,95.
    list.m_flagSize[0] = 20;
    list.m_flagSize[1] = 10;
  }
  // Notes are raw byte records, so the field is copied out with memcpy instead of being read
  // through a cast pointer. The index counts from the head and must exist, as the lookup is not
  // checked.
  uint32_t StrrefAt(int i) {
    POSITION p = list.m_notes.FindIndex(i);
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(list.m_notes.GetAt(p)) + CMapNoteList::kStrref, 4);
    return v;
  }
  // off is a byte offset into the record, given as one of the list's field constants. The index
  // has the same precondition as in StrrefAt.
  uint32_t Word(int i, size_t off) {
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(list.m_notes.GetAt(list.m_notes.FindIndex(i))) + off, 4);
    return v;
  }
  MemoryTexts texts;
  CMapNoteList list;
};

TEST(MapNotes, AddReplaceAndRemoveWithTheMapHiddenAndTheRecordsWritten) {
  Notes n;
  // The colour sits in the upper 16 bits of the flags, so this note has colour 3. With kNoStrref
  // the list obtains a string of its own from the texts.
  n.list.AddNote(CResRef("AR0100"), 100, 200, "first", 3u << 16, CMapNoteList::kNoStrref);
  n.list.AddNote(CResRef("AR0100"), 300, 40, "second", 0, CMapNoteList::kNoStrref);
  ASSERT_EQ(n.list.m_notes.GetCount(), 2);
  // Kept so the later checks can tell a rewritten string from a newly added one, and can see it
  // freed after the note is gone.
  const uint32_t s0 = n.StrrefAt(0);
  EXPECT_EQ(n.texts.Of(s0), "first");
  // The same point replaces the text in its own override string.
  n.list.AddNote(CResRef("AR0100"), 100, 200, "changed", 5u << 16, CMapNoteList::kNoStrref);
  EXPECT_EQ(n.list.m_notes.GetCount(), 2);
  EXPECT_EQ(n.StrrefAt(0), s0);
  EXPECT_EQ(n.texts.Of(s0), "changed");
  EXPECT_EQ(n.Word(0, CMapNoteList::kFlags), 5u << 16);
  // Eight lead bytes and two records of 52. Starting the offset at 8 shows that the writer appends
  // there and moves the offset on, to 8 + 104 = 112.
  uint8_t buffer[8 + 2 * 52] = {};
  uint32_t offset = 8;
  n.list.WriteRecords(buffer, offset);
  EXPECT_EQ(offset, 8u + 104u);
  uint16_t x = 0, y = 0;
  // The second record begins at 8 + 52 = 60, with x in its first two bytes and y in the next two.
  std::memcpy(&x, buffer + 8 + 52, 2);
  std::memcpy(&y, buffer + 8 + 54, 2);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 40);
  // An empty text removes the note and frees its string.
  n.list.AddNote(CResRef("AR0100"), 100, 200, "", 0, CMapNoteList::kNoStrref);
  EXPECT_EQ(n.list.m_notes.GetCount(), 1);
  EXPECT_EQ(n.texts.Of(s0), "<none>");
  // 99 is an ID this test never obtained. While a note remains the answer is 0, which is also the
  // colour of the remaining note, so 0 does not prove a match. Only the emptied list answers -1.
  EXPECT_EQ(n.list.GetNoteColour(99), 0);
  n.list.AddNote(CResRef("AR0100"), 300, 40, "", 0, CMapNoteList::kNoStrref);
  EXPECT_EQ(n.list.GetNoteColour(99), -1);
}

TEST(MapNotes, ShowingTheMapRestartsIdsAt11AndMergesScriptNotesOnOneGridPoint) {
  Notes n;
  const uint32_t a = n.texts.Add("north gate");
  const uint32_t b = n.texts.Add("beware");
  n.list.AddScriptNote(a, 2, 100, 100, 1);
  n.list.AddScriptNote(b, 2, 100, 100, 1);
  n.list.AddNote(CResRef(), 500, 500, "camp", 0, CMapNoteList::kNoStrref);
  // Two script notes on one point stay separate records while the map is hidden. Merging happens
  // in ShowOnMap, which leaves two.
  EXPECT_EQ(n.list.m_notes.GetCount(), 3);
  n.list.ShowOnMap();
  ASSERT_EQ(n.list.m_notes.GetCount(), 2);
  // IDs are given out after the merge, so the merged note is 11 and the camp note 12, with no gap
  // for the record that was absorbed.
  EXPECT_EQ(n.Word(0, CMapNoteList::kNoteId), 11u);
  EXPECT_EQ(n.Word(1, CMapNoteList::kNoteId), 12u);
  EXPECT_EQ(n.texts.Of(n.StrrefAt(0)), "north gate\nbeware");
  EXPECT_EQ(n.list.GetNoteStrref(12), n.StrrefAt(1));
  // The query takes a grid point, not the note's point: 100 - 20 / 2 = 90 and 100 - 10 / 2 = 95.
  EXPECT_EQ(n.list.IsGridPointUsed(CPoint(90, 95)), 1);
  n.list.HideFromMap();
  n.list.ShowOnMap();
  // If numbering carried on across hiding and showing, this note would now have 13.
  EXPECT_EQ(n.Word(0, CMapNoteList::kNoteId), 11u);
  // A new note on the shown map takes the next ID.
  n.list.AddNote(CResRef(), 40, 40, "well", 1u << 16, CMapNoteList::kNoStrref);
  EXPECT_EQ(n.Word(2, CMapNoteList::kNoteId), 13u);
  EXPECT_EQ(n.list.GetNoteColour(13), 1);
  EXPECT_EQ(n.list.RemoveNote(13), 1);
  EXPECT_EQ(n.list.RemoveNote(13), 0);
}

TEST(MapNotes, RemovingAScriptTextKeepsTheWholeColour) {
  Notes n;
  // The map is shown before anything is added, so here the merge has to happen as the second text
  // arrives, not inside ShowOnMap.
  n.list.ShowOnMap();
  // Colour 0x37 needs more than four bits, so handling that kept only a low nibble would turn it
  // into 7. Bit 0 is set too and must survive the removal.
  n.list.AddNote(CResRef(), 100, 100, "one", 0x37u << 16 | 1, CMapNoteList::kNoStrref);
  const uint32_t two = n.texts.Add("two");
  n.list.AddScriptNote(two, 0x37, 100, 100, 1);
  ASSERT_EQ(n.list.m_notes.GetCount(), 1);
  EXPECT_EQ(n.texts.Of(n.StrrefAt(0)), "one\ntwo");
  // This is a fresh reference that was never attached to the note, so the removal can succeed only
  // by comparing the text behind it with the note's lines.
  const uint32_t one = n.texts.Add("one");
  n.list.RemoveScriptText(one, 100, 100);
  ASSERT_EQ(n.list.m_notes.GetCount(), 1);
  EXPECT_EQ(n.texts.Of(n.StrrefAt(0)), "two");
  EXPECT_EQ(n.Word(0, CMapNoteList::kFlags), 0x37u << 16 | 1);
  // Taking out the last remaining line removes the note itself instead of leaving one with an
  // empty text.
  n.list.RemoveScriptText(two, 100, 100);
  EXPECT_EQ(n.list.m_notes.GetCount(), 0);
}

// One machine's side of a session: what it sent, kept for the test to
// deliver to the other machine.
class SessionSide : public IMapNoteSession {
 public:
  // The area is not kept. Deliver supplies AR0100 for all packets, so session tests must stay
  // within that one area.
  struct Packet {
    char subtype;
    int32_t x, y;
    std::string text;
    uint32_t colour, strref;
  };
  bool InSession() const override { return true; }
  bool IsHost() const override { return host; }
  bool IsApplying() const override { return applying; }
  // Holds whatever was last set, which lets a test check that the flag is down again once an
  // announcement has been applied.
  void SetApplying(bool on) override { applying = on; }
  // Sending only queues the packet. Nothing reaches the other machine before Deliver runs, so a
  // test can inspect both sides in between.
  void SendMapNote(const CResRef&, int32_t x, int32_t y, const CString& t, uint32_t c, uint32_t s) override {
    sent.push_back({'a', x, y, t.GetString(), c, s});
  }
  void RequestMapNote(const CResRef&, int32_t x, int32_t y, const CString& t, uint32_t c, uint32_t s) override {
    sent.push_back({'n', x, y, t.GetString(), c, s});
  }
  // The text is recorded for inspection only. For the two record subtypes Deliver passes on just
  // the point, colour and reference.
  void SendMapNoteRecord(const CResRef&, int32_t x, int32_t y, const CString& t, uint32_t c, uint32_t s) override {
    sent.push_back({'2', x, y, t.GetString(), c, s});
  }
  void RequestMapNoteRecord(const CResRef&, int32_t x, int32_t y, const CString& t, uint32_t c,
                            uint32_t s) override {
    sent.push_back({'1', x, y, t.GetString(), c, s});
  }
  bool host = false;
  bool applying = false;
  std::vector<Packet> sent;
};

// Hands every packet one side sent to the other's receiver.
void Deliver(SessionSide& from, CMapNoteList& to) {
  std::vector<SessionSide::Packet> packets;
  // The queue is emptied before any receiver runs. Packets sent in response wait for the next
  // Deliver and cannot disturb this loop.
  packets.swap(from.sent);
  const CResRef area("AR0100");
  for (const auto& p : packets) {
    // Requests ('n' and '1') travel from client to host, announcements ('a' and '2') from host to
    // client. A subtype without a case is dropped silently.
    switch (p.subtype) {
      case 'a': to.OnMapNote(area, p.x, p.y, p.text.c_str(), p.colour, p.strref); break;
      case 'n': to.OnMapNoteRequest(area, p.x, p.y, p.text.c_str(), p.colour, p.strref); break;
      case '2': to.OnMapNoteRecord(area, p.x, p.y, p.colour, p.strref); break;
      case '1': to.OnMapNoteRecordRequest(area, p.x, p.y, p.colour, p.strref); break;
    }
  }
}

struct TwoMachines {
  TwoMachines() {
    hostNet.host = true;
    host.list.m_pSession = &hostNet;
    client.list.m_pSession = &clientNet;
    // The ranges are kept apart on purpose. If both began at 3000000, a client that numbered the
    // text itself would still match the host's reference and the test would prove nothing.
    host.texts.next = 3000000;
    client.texts.next = 3500000;  // the client's own strings would differ
  }
  Notes host, client;
  SessionSide hostNet, clientNet;
};

TEST(MapNotes, AClientsNoteAppearsOnlyWithTheHostsEchoAndItsStrref) {
  TwoMachines m;
  m.client.list.AddNote(CResRef("AR0100"), 100, 200, "camp", 2u << 16, CMapNoteList::kNoStrref);
  EXPECT_EQ(m.client.list.m_notes.GetCount(), 0) << "a client only asks";
  ASSERT_EQ(m.clientNet.sent.size(), 1u);
  EXPECT_EQ(m.clientNet.sent[0].subtype, 'n');
  Deliver(m.clientNet, m.host.list);
  ASSERT_EQ(m.host.list.m_notes.GetCount(), 1);
  const uint32_t strref = m.host.StrrefAt(0);
  EXPECT_EQ(m.host.texts.Of(strref), "camp");
  ASSERT_EQ(m.hostNet.sent.size(), 1u);
  EXPECT_EQ(m.hostNet.sent[0].subtype, 'a');
  EXPECT_EQ(m.hostNet.sent[0].strref, strref) << "the host names the text before it announces";
  Deliver(m.hostNet, m.client.list);
  ASSERT_EQ(m.client.list.m_notes.GetCount(), 1);
  EXPECT_EQ(m.client.StrrefAt(0), strref);
  EXPECT_EQ(m.client.texts.Of(strref), "camp");
  EXPECT_TRUE(m.clientNet.sent.empty()) << "an applied announcement is not sent back";
  EXPECT_FALSE(m.clientNet.applying);
  // Removing on the client travels the same way, as an empty text.
  m.client.list.ShowOnMap();
  m.host.list.ShowOnMap();
  // The answer 1 means the removal was taken on, not that the note is gone. The packet has no
  // field for an ID, so the host does not depend on both machines numbering alike.
  EXPECT_EQ(m.client.list.RemoveNote(11), 1);
  EXPECT_EQ(m.client.list.m_notes.GetCount(), 1) << "handed to the host";
  ASSERT_EQ(m.clientNet.sent.size(), 1u);
  EXPECT_EQ(m.clientNet.sent[0].text, "");
  Deliver(m.clientNet, m.host.list);
  EXPECT_EQ(m.host.list.m_notes.GetCount(), 0);
  EXPECT_EQ(m.host.texts.Of(strref), "<none>");
  Deliver(m.hostNet, m.client.list);
  EXPECT_EQ(m.client.list.m_notes.GetCount(), 0);
}

TEST(MapNotes, AScriptNoteRecordOfAClientIsAddedWhenTheHostAnnouncesIt) {
  TwoMachines m;
  // 77 is in neither machine's texts. A script note travels as a bare reference, and no text has
  // to be found for it.
  m.client.list.AddScriptNote(77, 5, 300, 40, 0);
  EXPECT_EQ(m.client.list.m_notes.GetCount(), 0);
  ASSERT_EQ(m.clientNet.sent.size(), 1u);
  EXPECT_EQ(m.clientNet.sent[0].subtype, '1');
  // The list moves colour 5 into the upper half and sets bit 0 itself, giving 0x50001.
  EXPECT_EQ(m.clientNet.sent[0].colour, 5u << 16 | 1);
  Deliver(m.clientNet, m.host.list);
  ASSERT_EQ(m.host.list.m_notes.GetCount(), 1);
  ASSERT_EQ(m.hostNet.sent.size(), 1u);
  EXPECT_EQ(m.hostNet.sent[0].subtype, '2');
  Deliver(m.hostNet, m.client.list);
  ASSERT_EQ(m.client.list.m_notes.GetCount(), 1);
  EXPECT_EQ(m.client.StrrefAt(0), 77u);
  EXPECT_EQ(m.client.Word(0, CMapNoteList::kFlags), 5u << 16 | 1);
  // The host's own script note is added and announced.
  m.host.list.AddScriptNote(78, 1, 10, 10, 0);
  EXPECT_EQ(m.host.list.m_notes.GetCount(), 2);
  // Deliver emptied the host's queue earlier, so the one packet here belongs to note 78.
  EXPECT_EQ(m.hostNet.sent.size(), 1u);
}

class RecordingWidgets : public IMapNoteWidgets {
 public:
  // This size replaces the 20 by 10 set by Notes once the map is shown. The halves used below are
  // therefore 16 and 12.
  bool GetFlagSize(int32_t& w, int32_t& h) override {
    w = 32;
    h = 24;
    return true;
  }
  CPoint WorldToScreen(const CPoint& p) override { return {p.x - offset.x, p.y - offset.y}; }
  void Create(int32_t id, const CPoint& at) override { shown[id] = at; }
  void Destroy(int32_t id) override {
    // -1 stands for all widgets, so a leftover such as 99 below can be cleared without knowing its
    // ID.
    if (id == -1)
      shown.clear();
    else
      shown.erase(id);
  }
  void Move(int32_t id, const CPoint& at) override { shown[id] = at; }
  CPoint offset{0, 0};
  std::map<int32_t, CPoint> shown;
};

// Lua values read back by a chunk.
lua_Integer LuaNumber(const char* expression) {
  lua_State* L = LuaState();
  const std::string chunk = std::string("return ") + expression;
  // -999 means the chunk failed to compile or run, for example by indexing a missing table. -998
  // means it ran but gave no number, for example nil. Each path pops its one value to keep the
  // stack level.
  if (luaL_dostring(L, chunk.c_str()) != 0) {
    lua_pop(L, 1);
    return -999;
  }
  const lua_Integer v = lua_isnumber(L, -1) ? lua_tointeger(L, -1) : -998;
  lua_pop(L, 1);
  return v;
}

TEST(MapNotes, TheShownMapHasWidgetsAndTheTwoLuaTables) {
  // ShowOnMap fills Lua tables, so the state must exist before it, and being declared first it
  // also outlives the list.
  ScopedLuaState lua;
  Notes n;
  RecordingWidgets widgets;
  n.list.m_pWidgets = &widgets;
  n.list.AddNote(CResRef(), 100, 100, "gate", 3u << 16, CMapNoteList::kNoStrref);
  n.list.AddNote(CResRef(), 300, 200, "well", 4u << 16, CMapNoteList::kNoStrref);
  widgets.shown[99] = {0, 0};  // an old widget the map still had
  n.list.ShowOnMap();
  EXPECT_EQ(n.list.m_flagSize[0], 32) << "the flag picture's frame";
  EXPECT_EQ(n.list.m_gridStep[0], 8);
  // Grid point = point less half the flag; widget = its screen point less
  // half the flag again.
  EXPECT_EQ(widgets.shown, (std::map<int32_t, CPoint>{{11, {68, 76}}, {12, {268, 176}}}));
  // For the note at 100,100 the indices are 100 - 16 = 84 and 100 - 12 = 88. Taking the halves off
  // again gives the widget's 68,76.
  EXPECT_EQ(LuaNumber("areaNoteGrid[84][88]"), 11);
  EXPECT_EQ(LuaNumber("areaNoteGrid[284][188]"), 12);
  EXPECT_EQ(LuaNumber("mapnoteSettings[12].sequence"), 4);
  EXPECT_EQ(LuaNumber("mapnoteSettings[12].text"), lua_Integer(n.StrrefAt(1)));
  // worldCoord holds the grid point, 300 - 16 = 284, not the note's own 300.
  EXPECT_EQ(LuaNumber("mapnoteSettings[12].worldCoord.x"), 284);
  EXPECT_EQ(LuaNumber("mapnoteSettings[12].screenCoord.y"), 176);
  // The map follows the view.
  widgets.offset = {50, 20};
  n.list.PlaceWidgets();
  // The world position is unchanged and only the view moved: 68 - 50 = 18 and 76 - 20 = 56.
  EXPECT_EQ(widgets.shown[11], CPoint(18, 56));
  EXPECT_EQ(LuaNumber("mapnoteSettings[11].screenCoord.x"), 18);
  // A new colour for a shown note reaches its settings.
  n.list.AddNote(CResRef(), 300, 200, "well", 9u << 16, CMapNoteList::kNoStrref);
  EXPECT_EQ(LuaNumber("mapnoteSettings[12].sequence"), 9);
  // Removing takes its widget and its grid entry.
  EXPECT_EQ(n.list.RemoveNote(11), 1);
  EXPECT_EQ(widgets.shown.count(11), 0u);
  // -998 rather than -999 shows that column 84 is still a table and only its entry 88 is nil.
  EXPECT_EQ(LuaNumber("areaNoteGrid[84][88]"), -998);
}

}  // namespace
}  // namespace vortan::testing
