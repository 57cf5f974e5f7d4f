// Area-map notes between machines: a client's note and record shown only with the host's echo, removals everywhere, forged and broken packets, and the generator's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "area/GameArea.h"
#include "area/MemoryMapNoteTexts.h"
#include "PacketWorld.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

Bytes U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes Note(char subtype, const std::string& area, uint16_t x, uint16_t y, const std::string& text, uint32_t colour,
           uint32_t strref) {
  Bytes b{0xFF, 'A', uint8_t(subtype), uint8_t(area.size())};
  b.insert(b.end(), area.begin(), area.end());
  for (const Bytes& part : {U16(x), U16(y), U32(uint32_t(text.size()))}) b.insert(b.end(), part.begin(), part.end());
  b.insert(b.end(), text.begin(), text.end());
  for (const Bytes& part : {U32(colour), U32(strref)}) b.insert(b.end(), part.begin(), part.end());
  return b;
}

// One machine's world whose area "AR0100" keeps its notes' texts in memory.
struct NoteWorld {
  explicit NoteWorld(bool host) : w(host) {
    notes().m_pTexts = &texts;
    notes().m_areaName = "AR0100";
  }
  CMapNoteList& notes() { return w.world.b.area->m_mapNotes; }
  uint32_t Word(int i, size_t off) {
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(notes().m_notes.GetAt(notes().m_notes.FindIndex(i))) + off, 4);
    return v;
  }
  PacketWorld w;
  MemoryTexts texts;
};

constexpr uint32_t kNone = CMapNoteList::kNoStrref;

// A client's note goes to the host alone; the host names its text, applies
// it and announces it; the client shows it with the host's strref. An empty
// text removes the note on every machine.
TEST(MapNotePackets, AClientsNoteShowsWithTheHostsStrrefAndARemovalGoesEverywhere) {
  Bytes request;
  {
    NoteWorld client(false);
    client.notes().AddNote(CResRef("AR0100"), 120, 80, "Well", 2u << 16, kNone);
    EXPECT_EQ(client.notes().m_notes.GetCount(), 0);
    ASSERT_EQ(client.w.Out(0).size(), 1u);
    request = client.w.Out(0)[0];
    EXPECT_EQ(request, Note('n', "AR0100", 120, 80, "Well", 2u << 16, kNone));
    EXPECT_TRUE(client.w.Out(1).empty() && client.w.Out(2).empty());
  }
  Bytes echo;
  {
    NoteWorld host(true);
    host.texts.next = 3000042;
    EXPECT_TRUE(host.w.Receive(1, request));
    ASSERT_EQ(host.notes().m_notes.GetCount(), 1);
    EXPECT_EQ(host.Word(0, CMapNoteList::kStrref), 3000042u);
    EXPECT_EQ(host.texts.Of(3000042), "Well");
    echo = Note('a', "AR0100", 120, 80, "Well", 2u << 16, 3000042);
    EXPECT_EQ(host.w.Out(1), std::vector<Bytes>{echo});
    EXPECT_EQ(host.w.Out(2), std::vector<Bytes>{echo});
  }
  NoteWorld client(false);
  EXPECT_FALSE(client.w.Receive(2, echo));  // not from the host
  EXPECT_TRUE(client.w.Receive(0, echo));
  ASSERT_EQ(client.notes().m_notes.GetCount(), 1);
  EXPECT_EQ(client.Word(0, CMapNoteList::kStrref), 3000042u);
  EXPECT_EQ(client.texts.Of(3000042), "Well");
  EXPECT_TRUE(client.w.NothingSent());
  EXPECT_EQ(client.w.handler.m_bApplyingMapNote, 0);
  // The host's removal: an empty text at the point.
  EXPECT_TRUE(client.w.Receive(0, Note('a', "AR0100", 120, 80, "", 0, kNone)));
  EXPECT_EQ(client.notes().m_notes.GetCount(), 0);
  EXPECT_TRUE(client.w.NothingSent());
}

// The host's own removal is announced as an empty text, colour 0, no strref.
TEST(MapNotePackets, TheHostsRemovalIsAnEmptyNote) {
  NoteWorld host(true);
  host.notes().AddNote(CResRef("AR0100"), 300, 40, "Camp", 0, kNone);
  host.w.ClearOut();
  ASSERT_EQ(host.notes().m_notes.GetCount(), 1);
  EXPECT_EQ(host.notes().RemoveNote(host.Word(0, CMapNoteList::kNoteId)), 1);
  EXPECT_EQ(host.notes().m_notes.GetCount(), 0);
  EXPECT_EQ(host.w.Out(1), std::vector<Bytes>{Note('a', "AR0100", 300, 40, "", 0, kNone)});
}

// A client's script record travels with its colour word (colour << 16 | 1)
// to the host, which adds it and announces the same word; the client adds
// it once, with the echo.
TEST(MapNotePackets, ARecordRequestReachesEveryoneWithItsColourWord) {
  const uint32_t word = 5u << 16 | 1;
  Bytes request;
  {
    NoteWorld client(false);
    client.notes().AddNoteRecord(0xF00020, 5, 40, 60);
    EXPECT_EQ(client.notes().m_notes.GetCount(), 0);
    ASSERT_EQ(client.w.Out(0).size(), 1u);
    request = client.w.Out(0)[0];
    EXPECT_EQ(request, Note('1', "AR0100", 40, 60, "", word, 0xF00020));
  }
  const Bytes echo = Note('2', "AR0100", 40, 60, "", word, 0xF00020);
  {
    NoteWorld host(true);
    EXPECT_TRUE(host.w.Receive(1, request));
    ASSERT_EQ(host.notes().m_notes.GetCount(), 1);
    EXPECT_EQ(host.Word(0, CMapNoteList::kFlags), word);
    EXPECT_EQ(host.w.Out(2), std::vector<Bytes>{echo});
  }
  NoteWorld client(false);
  EXPECT_TRUE(client.w.Receive(0, echo));
  ASSERT_EQ(client.notes().m_notes.GetCount(), 1);
  EXPECT_EQ(client.Word(0, CMapNoteList::kFlags), word);
  EXPECT_EQ(client.Word(0, CMapNoteList::kStrref), 0xF00020u);
  EXPECT_EQ(client.Word(0, CMapNoteList::kX), 40u | 60u << 16);
  EXPECT_TRUE(client.w.NothingSent());
}

// What a receiver drops: the wrong side or sender, an area not loaded here,
// a name longer than a resource name, lengths past the packet.
TEST(MapNotePackets, ReceiversDropForgedUnloadedAndBrokenNotes) {
  const Bytes good = Note('a', "AR0100", 1, 2, "Hi", 0, 3000000);
  Bytes longText = good;
  longText[3 + 1 + 6 + 4] = 9;  // a text length past the packet
  Bytes longName = Note('a', "AR0100XYZ", 1, 2, "Hi", 0, 3000000);
  Bytes zeroName = good;
  zeroName[3] = 0;
  const struct {
    const char* what;
    bool host;
    int32_t slot;
    Bytes packet;
  } cases[] = {
      {"announcement from a client", false, 2, good},
      {"announcement on the host", true, 1, good},
      {"record announcement from a client", false, 1, Note('2', "AR0100", 1, 2, "", 1, 5)},
      {"request on a client", false, 0, Note('n', "AR0100", 1, 2, "Hi", 0, kNone)},
      {"record request on a client", false, 0, Note('1', "AR0100", 1, 2, "", 1, 5)},
      {"request from the host's own slot", true, 0, Note('n', "AR0100", 1, 2, "Hi", 0, kNone)},
      {"area not loaded", false, 0, Note('a', "AR9999", 1, 2, "Hi", 0, 3000000)},
      {"text past the packet", false, 0, longText},
      {"name of 9", false, 0, longName},
      {"empty name", false, 0, zeroName},
  };
  for (const auto& c : cases) {
    NoteWorld n(c.host);
    // An area whose name the 9-byte one would be cut to.
    if (c.packet == longName) n.w.world.b.area->m_resRef = "AR0100XY";
    EXPECT_FALSE(n.w.Receive(c.slot, c.packet)) << c.what;
    EXPECT_EQ(n.notes().m_notes.GetCount(), 0) << c.what;
    EXPECT_TRUE(n.w.NothingSent()) << c.what;
  }
  NoteWorld client(false);
  for (size_t size = 3; size < good.size(); ++size) EXPECT_FALSE(client.w.Receive(0, Bytes(good.begin(), good.begin() + ptrdiff_t(size)))) << size;
  Bytes longer = good;
  longer.push_back(0);
  EXPECT_FALSE(client.w.Receive(0, longer));
  EXPECT_EQ(client.notes().m_notes.GetCount(), 0);
}

Bytes File(const TempDir& dir, const char* name) {
  std::ifstream in(dir.str() + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The four senders write the generator's bytes (17 + a + t after the
// header), and only on their side.
TEST(MapNotePackets, TheSendersWriteTheGeneratorsBytes) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"item-note-packets", dir.str()}), 0);
  {
    NoteWorld host(true);
    EXPECT_TRUE(host.w.handler.SendMapNote("AR0100", 120, 80, "Well", 2u << 16, 3000000));
    EXPECT_TRUE(host.w.handler.SendMapNoteRecord("AR0100", 40, 60, "", 5u << 16 | 1, 0xF00020));
    EXPECT_TRUE(host.w.handler.SendMapNote("AR0100", 120, 80, "", 0, kNone));
    EXPECT_FALSE(host.w.handler.RequestMapNote("AR0100", 120, 80, "Well", 2u << 16, kNone));
    EXPECT_FALSE(host.w.handler.SendMapNote("AR0100XYZ", 1, 1, "x", 0, kNone));
    EXPECT_EQ(host.w.Out(1), (std::vector<Bytes>{File(dir, "A_a"), File(dir, "A_2"), File(dir, "A_a_remove")}));
    EXPECT_EQ(File(dir, "A_a").size(), 3u + 17 + 6 + 4);
  }
  NoteWorld client(false);
  EXPECT_TRUE(client.w.handler.RequestMapNote("AR0100", 120, 80, "Well", 2u << 16, kNone));
  EXPECT_TRUE(client.w.handler.RequestMapNoteRecord("AR0100", 40, 60, "", 5u << 16 | 1, 0xF00020));
  EXPECT_FALSE(client.w.handler.SendMapNote("AR0100", 120, 80, "Well", 2u << 16, kNone));
  EXPECT_EQ(client.w.Out(0), (std::vector<Bytes>{File(dir, "A_n"), File(dir, "A_1")}));
  EXPECT_TRUE(client.w.Out(1).empty());
}

}  // namespace
}  // namespace vortan::testing
