// Resource objects: the type table, the factory, header checks and record accessors, residency, attaching, unloading and holders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/resources/BamResource.h"
#include "framework/resources/BmpResource.h"
#include "framework/resources/CResource.h"
#include "framework/resources/CResourceHolder.h"
#include "framework/resources/FontResource.h"
#include "framework/resources/MosResource.h"
#include "framework/resources/PngResource.h"
#include "framework/resources/PvrzResource.h"
#include "framework/resources/SoundResource.h"
#include "framework/resources/TextResource.h"
#include "framework/resources/TisResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceFormats.h"
#include "framework/resources/ResourceTypes.h"
#include "ResourceTestEnv.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using vortan::testing::Bytes;
using vortan::testing::ResourceTestEnv;

namespace {

// Stores the low 16 bits of v, low byte first. The buffer grows with zeros when the field lies
// past its end, so a fixture can be filled in any order and gaps read as 0.
void Put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
// Four-byte form of the same: 0x72 is stored as 72 00 00 00. It never shrinks the buffer.
void Put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// Reads exactly eight characters, so the literal must have at least that many, trailing spaces
// included. The rest up to size is zero, which makes every count and offset 0 until a test sets
// it.
Bytes Header(const char* eight, size_t size = 8) {
  Bytes b(eight, eight + 8);
  b.resize(size);
  return b;
}

// Parses bytes the caller owns, as temporary objects do.
template <typename T>
struct Over {
  // Parse is called directly, without the manager, so its result has to be stored in m_parsed by
  // hand. Empty input is passed as null data with size 0.
  explicit Over(const Bytes& bytes) : copy(bytes) {
    r.m_data = copy.empty() ? nullptr : copy.data();
    r.m_size = uint32_t(copy.size());
    r.m_parsed = r.Parse(r.m_data);
  }
  // This body runs before the members are destroyed. The bytes belong to copy, so r must no longer
  // point at them when its own destructor runs.
  ~Over() { r.m_data = nullptr; }
  Bytes copy;
  T r;
};

// Counts its parses, to see when the manager parses again.
class CountingResource : public CResource {
 public:
  // The first byte picks the result: "Good" parses and "Bad!" fails. The counter rises before the
  // check, so failed parses and null data count too.
  bool Parse(uint8_t* data) override {
    ++parses;
    return data && data[0] == 'G';
  }
  void OnUnload() override { ++unloads; }
  int parses = 0;
  int unloads = 0;
};

// The block comes from new[] without a terminating zero. Tests hand it to dimmAttachData with the
// last argument false, which makes the resource its owner, so they never delete it themselves.
uint8_t* Block(const std::string& text) {
  uint8_t* b = new uint8_t[text.size()];
  std::memcpy(b, text.data(), text.size());
  return b;
}

}  // namespace

TEST(ResourceTypes, ExtensionsAndCodes) {
  struct Case {
    const char* ext;
    int32_t code;
  };
  // Case does not matter, but the whole extension must match: "bamx" and "menus" are too long, "b"
  // and "pvr" too short, and all of them give 0.
  const Case cases[] = {{"bs", 1017},  {"BS", 1017},  {"menu", 1032}, {"MENU", 1032}, {"2da", 1012}, {"PVRZ", 1028},
                        {"ini", 2050}, {"Wav", 4},    {"", 0},        {"bamx", 0},    {"menus", 0},  {"b", 0},
                        {"xyz", 0},    {"pvr", 0}};
  for (const Case& c : cases) EXPECT_EQ(dimmTypeFromExtension(c.ext), c.code) << c.ext;
  EXPECT_EQ(dimmTypeFromExtension(nullptr), 0);
  // A code without an extension answers an empty string, never null, so the loop below can read
  // the first character without a null check.
  EXPECT_STREQ(dimmExtensionFromType(1024), "");
  EXPECT_STREQ(dimmExtensionFromType(1025), "");
  EXPECT_STREQ(dimmExtensionFromType(0), "");
  // Every extension of the table answers its own code again.
  int known = 0;
  for (int32_t code = 0; code < 3000; ++code) {
    const char* ext = dimmExtensionFromType(code);
    if (!*ext) continue;
    ++known;
    EXPECT_EQ(dimmTypeFromExtension(ext), code) << ext;
  }
  // The loop skips codes without an extension, so a lost table entry would go unnoticed there; the
  // total catches it. Adding a type with an extension means raising this number.
  EXPECT_EQ(known, 41);
}

TEST(ResourceTypes, FactoryMakesTheClassOfEachType) {
  // The sample is always null and serves only to carry a type: decltype turns it into the target
  // of the dynamic_cast. A class derived from the asked one would pass too.
  auto is = [](int32_t type, auto* sample) {
    CResource* r = dimmCreateResObject(type);
    bool ok = dynamic_cast<decltype(sample)>(r) != nullptr;
    delete r;
    return ok;
  };
  for (int32_t t : {5, 1019, 1020, 1021}) EXPECT_TRUE(is(t, (CBinaryResource*)nullptr)) << t;
  EXPECT_TRUE(is(1001, (CWedResource*)nullptr));
  EXPECT_TRUE(is(1002, (CChuResource*)nullptr));
  EXPECT_TRUE(is(1005, (CItmResource*)nullptr));
  EXPECT_TRUE(is(1006, (CSplResource*)nullptr));
  EXPECT_TRUE(is(1009, (CCreResource*)nullptr));
  EXPECT_TRUE(is(1013, (CGamResource*)nullptr));
  EXPECT_TRUE(is(1014, (CStoResource*)nullptr));
  EXPECT_TRUE(is(1022, (CBioResource*)nullptr));
  EXPECT_TRUE(is(2050, (CIniResource*)nullptr));
  // Shows that the helper can also answer false, and that items and spells are separate classes.
  EXPECT_FALSE(is(1005, (CSplResource*)nullptr));
  for (int32_t t : {1007, 1008, 1012, 1017, 1026, 1027, 1029, 1032, 1033}) EXPECT_TRUE(is(t, (CTextResource*)nullptr)) << t;
  EXPECT_TRUE(is(1, (CBmpResource*)nullptr));
  EXPECT_TRUE(is(4, (CWavResource*)nullptr));
  EXPECT_TRUE(is(1000, (CBamResource*)nullptr));
  EXPECT_TRUE(is(1003, (CTisResource*)nullptr));
  EXPECT_TRUE(is(1004, (CMosResource*)nullptr));
  EXPECT_TRUE(is(1028, (CPvrzResource*)nullptr));
  EXPECT_TRUE(is(1034, (CTtfResource*)nullptr));
  EXPECT_TRUE(is(1035, (CPngResource*)nullptr));
  CResource* plain = dimmCreateResObject(1030);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->m_data, nullptr);
  EXPECT_FALSE(plain->m_parsed);
  delete plain;

  // An installed factory is asked first; null restores the built-in one.
  static int asked = 0;
  // The lambda must capture nothing to serve as a plain function, hence the static counter. It
  // calls the base creator because dimmCreateResObject would ask this same factory again without
  // end.
  dimmSetResourceFactory([](int32_t type) -> CResource* {
    ++asked;
    return dimmCreateBaseResObject(type);
  });
  delete dimmCreateResObject(1000);
  // Restored before the second creation, so the count stays at 1, and later tests get the built-in
  // factory again.
  dimmSetResourceFactory(nullptr);
  delete dimmCreateResObject(1000);
  EXPECT_EQ(asked, 1);
}

TEST(ResourceFormats, HeaderChecks) {
  struct Case {
    int32_t type;
    const char* eight;
    bool parses;
  };
  // All eight characters count, including case and trailing spaces: "cre V1.0" and "ITM V1.1"
  // fail. A type may take several versions, as 1013 does, or two tags, as 1014 does with STOO and
  // STOR.
  const Case cases[] = {
      {1013, "GAMEV1.1", true},  {1013, "GAMEV2.0", true},  {1013, "GAMEV2.1", true},  {1013, "GAMEV1.0", false},
      {1014, "STOOV1.0", true},  {1014, "STORV1.0", true},  {1014, "STOXV1.0", false}, {1010, "AREAV1.0", true},
      {1018, "CHR V2.1", true},  {1018, "CHR V1.1", false}, {1009, "CRE V1.0", true},  {1009, "cre V1.0", false},
      {1011, "DLG V1.0", true},  {1016, "EFF V2.0", true},  {1016, "EFF V1.0", false}, {1015, "WMAPV1.0", true},
      {1005, "ITM V1  ", true},  {1005, "ITM V1.1", false}, {1006, "SPL V1  ", true},  {1006, "ITM V1  ", false},
      {1002, "CHUIV1  ", true},  {1001, "WED V1.3", true},  {1001, "WED V1.2", false},
  };
  for (const Case& c : cases) {
    CResource* r = dimmCreateResObject(c.type);
    Bytes b = Header(c.eight, 0x80);
    // Tables of the formats that have them point inside the data.
    if (c.type == 1001) Put32(b, 0x14, 0x20);
    r->m_data = b.data();
    r->m_size = uint32_t(b.size());
    EXPECT_EQ(r->Parse(r->m_data), c.parses) << c.type << " " << c.eight;
    // Null data and headers shorter than the signature never parse.
    r->m_size = 7;
    EXPECT_FALSE(r->Parse(r->m_data)) << c.type << " short";
    EXPECT_FALSE(r->Parse(nullptr)) << c.type << " null";
    // The bytes belong to the local vector, so the pointer is cleared before the resource is
    // deleted.
    r->m_data = nullptr;
    delete r;
  }
  // This type needs no signature; a single byte of text is enough.
  EXPECT_TRUE(Over<CBioResource>(Bytes{'x'}).r.m_parsed);
  Over<CBinaryResource> vvc(Bytes{'V', 'V', 'C', ' ', 7});
  ASSERT_TRUE(vvc.r.m_parsed);
  // The body starts after the four tag bytes, so its first byte is the 7 at offset 4.
  EXPECT_EQ(static_cast<const uint8_t*>(vvc.r.Body())[0], 7);
  EXPECT_FALSE(Over<CBinaryResource>(Bytes{'V', 'V'}).r.m_parsed) << "no room for a body";
}

TEST(ResourceFormats, ItemAndSpellAccessors) {
  // Two abilities; the second has 2 features starting at feature 1; three
  // global features.
  Bytes item = Header("ITM V1  ", 0x72);
  // Abilities start at 114 and take 56 bytes each, so the features start at 114 + 112 = 226.
  const uint32_t abilities = 0x72, features = abilities + 2 * 56;
  Put32(item, 0x64, abilities);
  Put16(item, 0x68, 2);
  Put32(item, 0x6A, features);
  Put16(item, 0x70, 3);
  // Room for four 48-byte features, 418 bytes in all, while the header counts three. The spare one
  // lets the false count further down reach a record that really exists.
  item.resize(features + 4 * 48);
  Put16(item, abilities + 56 + 0x1E, 2);
  Put16(item, abilities + 56 + 0x20, 1);
  // Marks feature 2, which two paths must reach: effect 1 of the second ability, whose features
  // start at 1, and global effect 2.
  item[features + 48 * 2] = 0xAB;

  Over<CItmResource> itm(item);
  ASSERT_TRUE(itm.r.m_parsed);
  EXPECT_EQ(itm.r.GetAbility(0), itm.r.m_data + abilities);
  EXPECT_EQ(itm.r.GetAbility(2), nullptr);
  EXPECT_EQ(itm.r.GetAbility(-1), nullptr);
  EXPECT_EQ(itm.r.GetAbilityEffectCount(1), 2);
  EXPECT_EQ(itm.r.GetAbilityEffect(1, 1)[0], 0xAB);
  EXPECT_EQ(itm.r.GetAbilityEffect(1, 2), nullptr);
  EXPECT_EQ(itm.r.GetGlobalEffectCount(), 3);
  EXPECT_EQ(itm.r.GetGlobalEffect(2)[0], 0xAB);
  EXPECT_EQ(itm.r.GetGlobalEffect(3), nullptr);

  // Counts that run past the data answer null, never a record outside.
  Bytes lying = item;
  // The count now claims 40 records but the data ends at 418. Record 3 ends exactly there and is
  // given out; record 4 would need bytes up to 466.
  Put16(lying, 0x70, 40);
  Over<CItmResource> liar(lying);
  EXPECT_NE(liar.r.GetGlobalEffect(3), nullptr);
  EXPECT_EQ(liar.r.GetGlobalEffect(4), nullptr);

  // Spells use 40-byte extended headers at the same offsets.
  Bytes spell = item;
  std::memcpy(spell.data(), "SPL ", 4);
  Over<CSplResource> spl(spell);
  ASSERT_TRUE(spl.r.m_parsed);
  EXPECT_EQ(spl.r.GetAbility(1), spl.r.m_data + abilities + 40);

  // Unparsed: null records, 0 effects, -1 global effects.
  CItmResource none;
  EXPECT_EQ(none.GetGlobalEffectCount(), -1);
  EXPECT_EQ(none.GetAbilityEffectCount(0), 0);
  EXPECT_EQ(none.GetAbility(0), nullptr);
  // A header too short for its table fields is refused.
  EXPECT_FALSE(Over<CItmResource>(Header("ITM V1  ", 0x40)).r.m_parsed);
}

TEST(ResourceFormats, TileLayoutAccessors) {
  // One overlay of 3 × 2 tiles, 4 doors, a secondary header.
  Bytes wed = Header("WED V1.3", 0x20);
  // The tables follow each other without gaps: overlay at 32, secondary header at 56, doors at 76,
  // tile map at 180, end at 240.
  const uint32_t overlay = 0x20, secondary = overlay + 24, doors = secondary + 20, tilemap = doors + 4 * 26,
                 end = tilemap + 6 * 10;
  Put32(wed, 0x08, 1);
  Put32(wed, 0x0C, 4);
  Put32(wed, 0x10, overlay);
  Put32(wed, 0x14, secondary);
  Put32(wed, 0x18, doors);
  // Tables this layout leaves empty point at the end of the data; an offset equal to the size is
  // still accepted.
  Put32(wed, 0x1C, end);
  Put16(wed, overlay + 0, 3);
  Put16(wed, overlay + 2, 2);
  Put32(wed, overlay + 0x10, tilemap);
  Put32(wed, overlay + 0x14, end);
  Put32(wed, secondary + 0x04, end);
  Put32(wed, secondary + 0x08, end);
  Put32(wed, secondary + 0x0C, end);
  Put32(wed, secondary + 0x10, end);
  wed.resize(end);
  // Marks the last of the six 10-byte entries: column 2 of row 1 in a map 3 wide is 1 * 3 + 2 = 5,
  // so both accessors must find it.
  wed[tilemap + 5 * 10] = 0x55;

  Over<CWedResource> w(wed);
  ASSERT_TRUE(w.r.m_parsed);
  EXPECT_NE(w.r.GetOverlay(0), nullptr);
  EXPECT_EQ(w.r.GetOverlay(1), nullptr);
  EXPECT_EQ(w.r.GetTilemapEntry(0, 2, 1)[0], 0x55);
  EXPECT_EQ(w.r.GetTilemapEntryByIndex(0, 5)[0], 0x55);
  EXPECT_EQ(w.r.GetTilemapEntryByIndex(0, 6), nullptr);
  // Column 3 of row 0 would compute to index 3, a valid entry of the next row, so the column has
  // to be checked against the width and not just the final index.
  EXPECT_EQ(w.r.GetTilemapEntry(0, 3, 0), nullptr);
  EXPECT_EQ(w.r.GetTilemapEntry(0, 0, 2), nullptr);
  EXPECT_EQ(w.r.GetDoorCount(), 4u);
  EXPECT_EQ(w.r.GetDoor(3), w.r.m_data + doors + 3 * 26);
  EXPECT_EQ(w.r.GetDoor(4), nullptr);
  EXPECT_EQ(w.r.GetDoor(0x10003), w.r.GetDoor(3)) << "the door index is 16 bits";
  EXPECT_EQ(w.r.GetPolygonIndexTable(), w.r.m_data + end);

  // A secondary header outside the data refuses the whole layout.
  Bytes broken = wed;
  // The secondary header takes 20 bytes; starting at 236 it would end at 256, past the 240 bytes
  // of data.
  Put32(broken, 0x14, end - 4);
  EXPECT_FALSE(Over<CWedResource>(broken).r.m_parsed);
  // A tile map that runs past the data gives no entries there.
  Bytes shortMap = wed;
  // Keeps 210 bytes, which hold entries 0 to 2 whole and nothing of entry 3.
  shortMap.resize(tilemap + 3 * 10);
  // These four offsets named 240, which now lies outside the data, so they are set to 0 to keep
  // the layout acceptable. The tile map offset stays, and its missing entries are caught on
  // access.
  Put32(shortMap, 0x1C, 0);
  Put32(shortMap, secondary + 0x04, 0);
  Put32(shortMap, secondary + 0x08, 0);
  Put32(shortMap, secondary + 0x0C, 0);
  Over<CWedResource> s(shortMap);
  ASSERT_TRUE(s.r.m_parsed);
  EXPECT_NE(s.r.GetTilemapEntryByIndex(0, 2), nullptr);
  EXPECT_EQ(s.r.GetTilemapEntryByIndex(0, 3), nullptr);
}

TEST(Resource, AttachParsesAgainAndUnloadFrees) {
  ResourceTestEnv env;
  CountingResource r;
  r.m_name = dimmInternName("TEST");
  r.m_type = 1030;
  // The last argument is false, so the resource takes over the block itself instead of copying it.
  // Attaching does not parse; that waits for the first GetData.
  dimmAttachData(&r, Block("Good"), 4, false, false);
  EXPECT_TRUE(r.m_owned);
  EXPECT_FALSE(r.m_parsed);
  EXPECT_EQ(r.m_folderIndex, -1);
  ASSERT_NE(r.GetData(), nullptr);
  EXPECT_EQ(r.parses, 1);
  r.GetData();
  EXPECT_EQ(r.parses, 1) << "parsed once while it stays parsed";

  // New bytes clear the parsed flag; a failed parse answers null, keeps the
  // bytes, and parses again on the next demand.
  const char bad[] = "Bad!";
  dimmAttachData(&r, (uint8_t*)bad, 4, false, true);
  // Attaching over resident bytes unloads the old ones first, which calls OnUnload once.
  EXPECT_EQ(r.unloads, 1);
  EXPECT_EQ(r.GetData(), nullptr);
  EXPECT_NE(r.m_data, nullptr);
  EXPECT_NE(r.m_data, (const uint8_t*)bad) << "copied";
  EXPECT_EQ(r.GetData(), nullptr);
  // One successful parse of the first bytes and two failed ones of the second: a failure is not
  // remembered.
  EXPECT_EQ(r.parses, 3);

  dimmUnloadResource(&r);
  EXPECT_EQ(r.m_data, nullptr);
  EXPECT_EQ(r.m_size, 0u);
  EXPECT_FALSE(r.m_parsed);
  EXPECT_FALSE(r.m_owned);
  dimmUnloadResource(&r);
  EXPECT_EQ(r.unloads, 2) << "nothing to unload the second time";
  // Null is accepted and does nothing.
  dimmUnloadResource(nullptr);
}

TEST(Resource, BifResourceIsResidentFromItsArchive) {
  ResourceTestEnv env;
  ASSERT_EQ(vortan::testing::RunFixtureGen({"keybif", env.dir.str(), "--bif", "data/a.bif", "--file",
                                            "0:SWORD:1005:@hex:49544d205631202000ff", "--tileset", "0:AR01:2:5"}),
            0);
  dimmLoadKeyFile("install:/kestra.key");
  CResource* sword = dimmFindResource(CResRef("SWORD"), 1005, false);
  ASSERT_NE(sword, nullptr);
  // Too short for an item header: resident but not parsed.
  EXPECT_EQ(sword->GetData(), nullptr);
  ASSERT_NE(sword->m_data, nullptr);
  EXPECT_EQ(sword->m_size, 10u);
  // Bytes that come from an archive are not marked as owned, unlike attached ones.
  EXPECT_FALSE(sword->m_owned);
  // Compared by length because the ninth byte is zero and would end a string comparison early.
  EXPECT_EQ(std::memcmp(sword->m_data, "ITM V1  \x00\xff", 10), 0);
  dimmUnloadResource(sword);
  EXPECT_EQ(sword->m_view.base, nullptr);

  CResource* tiles = dimmFindResource(CResRef("AR01"), 1003, false);
  ASSERT_NE(tiles, nullptr);
  // Resident whether or not the tile-set class accepts such small tiles.
  tiles->EnsureParsed();
  ASSERT_NE(tiles->m_data, nullptr);
  // For a tile set m_size is the size of one tile, not of the whole: 2 tiles of 5 bytes make 10
  // resident bytes, and m_data[5] is the first byte of the second tile.
  EXPECT_EQ(tiles->m_size, 5u);
  EXPECT_EQ(tiles->m_count, 2u);
  EXPECT_EQ(tiles->m_data[5], 1);
}

TEST(Resource, HolderFindsWithoutLoading) {
  ResourceTestEnv env;
  CResource* known = dimmFindResource(CResRef("KNOWN"), 1009, true);
  dimmAttachData(known, Block("CRE V1.0"), 8, false, false);
  dimmUnloadResource(known);
  // Attached once more after the unload, so the resource is resident but not yet parsed when the
  // holder finds it.
  dimmAttachData(known, Block("CRE V1.0"), 8, false, false);

  CResourceHolder<1009> holder;
  EXPECT_EQ(holder.GetData(), nullptr);
  EXPECT_EQ(holder.GetDataSize(), 0u);
  // The name was registered in upper case, and the lower-case reference still finds the same
  // object.
  holder.SetResRef(CResRef("known"));
  EXPECT_EQ(holder.GetResource(), known);
  EXPECT_FALSE(known->m_parsed) << "setting a name never loads";
  // Asking for the size counts as a demand: it parses the resource, as the next check shows.
  EXPECT_EQ(holder.GetDataSize(), 8u);
  EXPECT_TRUE(known->m_parsed);

  // Another name: the previous resource stays resident; an unregistered name
  // empties the holder; so does an empty one.
  holder.SetResRef(CResRef("MISSING"));
  EXPECT_EQ(holder.GetResource(), nullptr);
  EXPECT_FALSE(holder.GetResRef().IsValid());
  EXPECT_NE(known->m_data, nullptr);
  holder.SetResRef(CResRef("KNOWN"));
  EXPECT_EQ(holder.GetResource(), known);
  holder.SetResRef(CResRef(""));
  EXPECT_EQ(holder.GetResource(), nullptr);
  // The type is the holder's: a sound holder does not see the creature.
  CResourceHolder<4> sound;
  sound.SetResRef(CResRef("KNOWN"));
  EXPECT_EQ(sound.GetResource(), nullptr);
  EXPECT_FALSE(dimmHasResource("MISSING", 1009)) << "holders never create";
}

TEST(Resource, InterningSharesStorage) {
  // The second argument limits how many characters are used, so ten letters are cut to eight.
  const char* a = dimmInternName("ABCDEFGHIJ", 8);
  EXPECT_STREQ(a, "ABCDEFGH");
  // Compares pointers, not text: equal names answer the same stored string, even when one of them
  // was cut from a longer one.
  EXPECT_EQ(dimmInternName("ABCDEFGH"), a);
  EXPECT_STREQ(dimmInternName(nullptr), "");
}

TEST(Resource, WritesItsBytesAndRendererResetUnloadsOnlyRenderTypes) {
  ResourceTestEnv env;
  CResource* table = dimmFindResource(CResRef("MYTABLE"), 1012, true);
  dimmAttachData(table, Block("2DA V1.0"), 8, false, false);
  // The file name is built from the resource's name and the extension of its type, here MYTABLE
  // and 2da.
  ASSERT_TRUE(table->WriteToFolder("home:/override"));
  auto written = vortan::testing::ReadFile(std::string(dimmResolvePath("home:/override")) + "/MYTABLE.2da");
  ASSERT_TRUE(written);
  EXPECT_EQ(std::string(written->begin(), written->end()), "2DA V1.0");
  // Given a buffer and a size, it writes those instead of the resident bytes. The file is replaced
  // whole, so the five bytes leave no tail of the earlier eight.
  ASSERT_TRUE(table->WriteToFolder("home:/override", "other", 5));
  written = vortan::testing::ReadFile(std::string(dimmResolvePath("home:/override")) + "/MYTABLE.2da");
  EXPECT_EQ(std::string(written->begin(), written->end()), "other");

  std::vector<CResource*> render, kept;
  // One name with different types gives separate resources, since a lookup goes by both name and
  // type.
  for (int32_t type : {1, 1004, 1023, 1034}) render.push_back(dimmFindResource(CResRef("R"), type, true));
  for (int32_t type : {4, 1000, 1028}) kept.push_back(dimmFindResource(CResRef("R"), type, true));
  // Each resource becomes the owner of its bytes, so each needs a block of its own.
  for (CResource* r : render) dimmAttachData(r, Block("x"), 1, false, false);
  for (CResource* r : kept) dimmAttachData(r, Block("x"), 1, false, false);
  // Types 1000 and 1028 are kept just like the sound type 4; the other four lose their bytes but
  // remain registered objects, which the pointers below still reach.
  dimmUnloadRenderResources();
  for (CResource* r : render) EXPECT_EQ(r->m_data, nullptr) << r->m_type;
  for (CResource* r : kept) EXPECT_NE(r->m_data, nullptr) << r->m_type;
}
