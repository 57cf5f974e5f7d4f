// CGameArea's area-file writer: collecting the objects' records by layer and kind, laying out the sections, storing the image.
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "area/AreaFileFormat.h"
#include "area/AreaObjectKinds.h"
#include "area/AreaRecordBlocks.h"
#include "area/GameArea.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/PendingMoves.h"

using L = AreaFileLayout;
using H = AreaFileHeader;

// Turns a live area into the bytes of its area file and stores them as the area's resource.
// SaveAreaFile calls BuildAreaFile, which collects one record per object by kind, adds up the
// exact size, then fills a buffer front to back with a running position. Offsets and first indexes
// are patched into records before those are copied, and the header goes in last, once its offsets
// are known. A refused build hands back null, and then nothing is stored. The order and widths of
// the writes in this method are the header's layout.
std::vector<uint8_t> AreaFileHeader::Write() const {
  vortan::ByteWriter w;
  w.reserve(kSize);
  w.bytes("AREA", 4);
  w.bytes("V1.0", 4);
  w.bytes(member, kMemberSize);
  w.u32le(actorsOffset);
  w.u16le(actorsCount);
  // The count stands ahead of its offset here, as it also does for items, ambients, doors,
  // animations and tiled objects. Swapping a pair would shift what CAreaFileImage reads.
  w.u16le(regionsCount);
  w.u32le(regionsOffset);
  w.u32le(spawnsOffset);
  w.u32le(spawnsCount);
  w.u32le(entrancesOffset);
  w.u32le(entrancesCount);
  w.u32le(containersOffset);
  w.u16le(containersCount);
  w.u16le(itemsCount);
  w.u32le(itemsOffset);
  w.u32le(verticesOffset);
  w.u16le(verticesCount);
  w.u16le(ambientsCount);
  w.u32le(ambientsOffset);
  w.u32le(variablesOffset);
  w.u16le(variablesCount);
  // Fills 0x8E to 0x93, so that the script name starts at 0x94 and the explored size lands at
  // 0x9C.
  w.zeros(6);
  w.bytes(script, 8);
  w.u32le(exploredSize);
  w.u32le(exploredOffset);
  w.u32le(doorsCount);
  w.u32le(doorsOffset);
  w.u32le(animationsCount);
  w.u32le(animationsOffset);
  w.u32le(tiledCount);
  w.u32le(tiledOffset);
  w.u32le(songOffset);
  w.u32le(restOffset);
  w.u32le(notesOffset);
  w.u32le(notesCount);
  w.u32le(trapsOffset);
  w.u32le(trapsCount);
  w.bytes(restMovieDay, 8);
  w.bytes(restMovieNight, 8);
  // Brings the 228 bytes written so far to the 284 that CAreaFileImage takes as the least size of
  // a file.
  w.zeros(56);
  return w.take();
}

namespace {

// Get16 and Get32 read low byte first and check no bounds. They rely on collect having brought
// each record to its kind's full size.
uint16_t Get16(const std::vector<uint8_t>& r, size_t at) { return uint16_t(r[at] | (r[at + 1] << 8)); }
uint32_t Get32(const std::vector<uint8_t>& r, size_t at) {
  return uint32_t(r[at]) | (uint32_t(r[at + 1]) << 8) | (uint32_t(r[at + 2]) << 16) | (uint32_t(r[at + 3]) << 24);
}
void Put32(uint8_t* p, uint32_t v) {
  // Low byte first: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put32(std::vector<uint8_t>& r, size_t at, uint32_t v) { Put32(r.data() + at, v); }

// The kinds the file keeps, in the order of their record lists.
enum Kind { kAmbient, kContainer, kSpawn, kDoor, kAnimation, kActor, kRegion, kTrap, kTiled, kKinds };

// Indexed by Kind, so the sizes must stay in the enum's order.
constexpr uint32_t kRecordSize[kKinds] = {L::kAmbientSize, L::kContainerSize, L::kSpawnSize,
                                          L::kDoorSize,    L::kAnimationSize, L::kActorSize,
                                          L::kRegionSize,  L::kTrapSize,      L::kTiledSize};

// Which kind an object of a type writes from a layer (0..3, 4 = the held
// creatures); -1 for none.
int KindFor(uint8_t type, int layer, const CAreaObject& obj) {
  const bool upper = layer == 2 || layer == 3;
  switch (type) {
    case CAreaObject::kTypeAmbientSound: return (upper || layer == 1) ? kAmbient : -1;
    case CAreaObject::kTypeContainer: return layer == 1 ? kContainer : -1;
    case CAreaObject::kTypeSpawnPoint: return (upper || layer == 1) ? kSpawn : -1;
    case CAreaObject::kTypeDoor: return layer == 0 ? kDoor : -1;
    // The limit shuts out layer 4; of all the types, only creatures are written from the held
    // list.
    case CAreaObject::kTypeAnimation: return layer <= 3 ? kAnimation : -1;
    case CAreaObject::kTypeCreature: {
      // In layers 2 and 3 a creature is written even if m_bKeptByGame is set; in layers 0 and 1
      // and among the held ones that flag leaves it out.
      if (upper) return kActor;
      const auto* creature = dynamic_cast<const CGameSprite*>(&obj);
      return creature != nullptr && creature->m_bKeptByGame ? -1 : kActor;
    }
    case CAreaObject::kTypeTrigger: return (layer == 0 || layer == 1) ? kRegion : -1;
    case CAreaObject::kTypeProjectile: return layer <= 3 ? kTrap : -1;
    case CAreaObject::kTypeTiledObject: return layer == 0 ? kTiled : -1;
    default: return -1;
  }
}

// A layer's IDs in the order its objects were placed, so that an area read
// back from its file and written again comes out as it was. Layer 0 goes
// from its tail: it is sorted by y, and the reader's sort puts records
// written by falling y back the same way. Layers 2 and 3 take each newcomer
// before their tail (the first object placed, or the overlay renderer), so
// the tail comes first, then the rest from the head. In layer 1 the other
// kinds join at the head (read from the tail), while containers and
// creatures join before the trailing ones (read from the head). Walking
// every layer from its tail alone would turn those round at every save.
std::vector<int32_t> PlacementOrder(CObjectIdList& layer, int index) {
  std::vector<int32_t> out;
  out.reserve(size_t(layer.GetCount()));
  if (index == 0) {
    // GetPrev returns the current entry and steps p back, so a layer A B C gives C B A.
    for (POSITION p = layer.GetTailPosition(); p != nullptr;) out.push_back(layer.GetPrev(p));
  } else if (index == 1) {
    // An ID that no longer resolves answers false and goes with the first pass; collect drops it
    // later.
    auto joinsBeforeTail = [](int32_t id) {
      const CAreaObject* o = vortan::ResolveObject(id);
      return o != nullptr &&
             (o->GetObjectType() == CAreaObject::kTypeContainer || o->GetObjectType() == CAreaObject::kTypeCreature);
    };
    for (POSITION p = layer.GetTailPosition(); p != nullptr;) {
      const int32_t id = layer.GetPrev(p);
      if (!joinsBeforeTail(id)) out.push_back(id);
    }
    // With containers C1 and C2 among others, X C1 Y C2 comes out as Y X C1 C2: the others
    // reversed, then these in list order.
    for (POSITION p = layer.GetHeadPosition(); p != nullptr;) {
      const int32_t id = layer.GetNext(p);
      if (joinsBeforeTail(id)) out.push_back(id);
    }
  } else if (!layer.IsEmpty()) {
    const POSITION tail = layer.GetTailPosition();
    out.push_back(layer.GetAt(tail));
    // Stopping at the tail keeps it from being listed twice: A B C gives C A B, and a single entry
    // ends the loop at once.
    for (POSITION p = layer.GetHeadPosition(); p != nullptr && p != tail;) out.push_back(layer.GetNext(p));
  }
  return out;
}

// A data block's room in the file: `room` bytes of which the block fills
// what it has.
void CopyBlock(uint8_t* at, const std::vector<uint8_t>& block, uint64_t room) {
  // A block longer than its room is cut, and a shorter one leaves the rest of the room untouched.
  // With room 12 and a block of 8, the last 4 bytes keep the zeros of the fresh buffer.
  const size_t n = block.size() < room ? block.size() : size_t(room);
  if (n != 0) std::memcpy(at, block.data(), n);
}

// The fixed copy at the end needs the fields to fill a whole record. The numbers take 20 bytes, so
// the two names have to supply the remaining 64 of the 84 that CAreaFileImage expects.
void WriteVariable(uint8_t* at, const CGameVariable& v) {
  vortan::ByteWriter w;
  w.bytes(v.m_name, sizeof v.m_name);
  w.u16le(v.m_type);
  w.u16le(v.m_reference);
  w.u32le(v.m_dwValue);
  w.i32le(v.m_intValue);
  uint64_t bits = 0;
  // Copies the bit pattern, not a converted number; the low half is written first, making one
  // little-endian 64-bit value.
  std::memcpy(&bits, &v.m_floatValue, sizeof bits);
  w.u32le(uint32_t(bits));
  w.u32le(uint32_t(bits >> 32));
  w.bytes(v.m_name2, sizeof v.m_name2);
  std::memcpy(at, w.buffer().data(), L::kVariableSize);
}

}  // namespace

// On success the caller owns `data` and must free it with delete[]; on each early return it is
// null with size 0.
void CGameArea::BuildAreaFile(uint8_t*& data, uint32_t& size, uint8_t progress) {
  (void)progress;  // the progress record's steps arrive with the area set-up
  data = nullptr;
  size = 0;
  CMerGame* game = vortan::GetGame();
  // Emptied so that the later walk as layer 4 meets only creatures put there during this build.
  m_heldCreatures.RemoveAll();
  // Folding the pending moves and clearing their marks both hang on this one flag, so they happen
  // together or not at all.
  const bool master = game != nullptr && game->m_pMasterArea == this;
  if (master) {
    FoldPendingMovesIntoArea(game->m_pendingMoves[0], *this);
    FoldPendingMovesIntoArea(game->m_pendingMoves[1], *this);
  }
  // Must run on each way out once the moves are folded. That is why it is called before the
  // client's return and again right after collecting, ahead of the size checks that may also
  // return.
  auto finish = [&]() {
    m_heldCreatures.RemoveAll();
    if (master) {
      ClearPendingMoveMarks(game->m_pendingMoves[0]);
      ClearPendingMoveMarks(game->m_pendingMoves[1]);
    }
  };
  if (game != nullptr && game->IsClient()) {
    finish();
    return;
  }

  // 4. The records, by layer from the tails, then the held creatures.
  std::vector<CAreaRecordBlocks> records[kKinds];
  auto collect = [&](int32_t id, int layer) {
    CAreaObject* obj = vortan::ResolveObject(id);
    if (obj == nullptr) return;
    const int kind = KindFor(obj->GetObjectType(), layer, *obj);
    if (kind < 0) return;
    CAreaRecordBlocks b;
    // The object writes into a zeroed record of its kind's size. The preset words of doors and
    // containers stay 0xFFFFFFFF unless the object overwrites them.
    b.record.assign(kRecordSize[kind], 0);
    if (kind == kDoor) Put32(b.record, L::kDoorPresetWord, 0xFFFFFFFFu);
    if (kind == kContainer) Put32(b.record, L::kContainerPresetWord, 0xFFFFFFFFu);
    // An object that answers false is left out of the file altogether.
    if (obj->WriteAreaRecord(b)) {
      // Restores the fixed size if the object changed it, since later code reads at fixed offsets
      // and copies whole records without checking.
      b.record.resize(kRecordSize[kind], 0);
      records[kind].push_back(std::move(b));
    }
    // The music keeps streaming while a large area is written.
    if (m_pSongMixer != nullptr) m_pSongMixer->UpdateMusic();
  };
  // This order fixes the order inside each kind's list: actors of layer 2 come first, then those
  // of 3, 0 and 1, and the held ones last.
  for (int layer : {2, 3, 0, 1})
    for (int32_t id : PlacementOrder(m_layers[layer], layer)) collect(id, layer);
  for (POSITION p = m_heldCreatures.GetHeadPosition(); p != nullptr;) collect(m_heldCreatures.GetNext(p), 4);
  finish();

  // The variable-length data the records ask room for.
  uint64_t vertices = 0, items = 0, images = 0, trapData = 0;
  // Room is counted from the fields in the records, not from the sizes of the blocks. The writing
  // steps below use the same fields, which keeps the total and the final position equal.
  for (const auto& c : records[kContainer]) {
    vertices += Get16(c.record, L::kContainerVertexCount);
    items += Get32(c.record, L::kContainerItemCount);
  }
  for (const auto& d : records[kDoor])
    vertices += uint64_t(Get16(d.record, L::kDoorOpenCount)) + Get16(d.record, L::kDoorClosedCount) +
                Get16(d.record, L::kDoorImpededOpenCount) + Get16(d.record, L::kDoorImpededClosedCount);
  for (const auto& r : records[kRegion]) vertices += Get16(r.record, L::kRegionVertexCount);
  for (const auto& t : records[kTiled])
    vertices += uint64_t(Get16(t.record, L::kTiledCountA)) + Get16(t.record, L::kTiledCountB);
  for (const auto& a : records[kActor]) images += Get32(a.record, L::kActorImageSize);
  for (const auto& t : records[kTrap]) trapData += Get16(t.record, L::kTrapEffectSize);

  // 5. The explored cells and the variables.
  std::vector<uint8_t> mask;
  {
    uint8_t* bits = nullptr;
    uint32_t bitsSize = 0;
    // The bits arrive in an array this method must free. Null leaves the mask empty, and the
    // header then gets size 0 and offset 0.
    m_visionMap.WriteExploredBits(bits, bitsSize);
    if (bits != nullptr) mask.assign(bits, bits + bitsSize);
    delete[] bits;
  }
  std::unique_ptr<CGameVariable[]> variables;
  uint16_t variableCount = 0;
  m_variables.Marshal(variables, variableCount);
  const uint64_t entrances = uint64_t(m_entrances.GetCount());
  const uint64_t notes = uint64_t(m_mapNotes.m_notes.GetCount());

  // The 16-bit counts must hold what is written: a wrapped count would
  // make the saved area read back wrong.
  const struct {
    const char* what;
    uint64_t count;
  } limits[] = {{"actors", records[kActor].size()},         {"trigger regions", records[kRegion].size()},
                {"containers", records[kContainer].size()}, {"items", items},
                {"vertices", vertices},                     {"ambient sounds", records[kAmbient].size()}};
  // 65535 still fits, while 65536 would be stored as 0. Doors, spawn points, traps, animations and
  // tiled objects have 32-bit counts and need no entry here.
  for (const auto& l : limits)
    if (l.count > std::numeric_limits<uint16_t>::max()) {
      vortan::LogError("Area %.8s: %llu %s do not fit the area file; nothing was written",
                       reinterpret_cast<const char*>(m_resRef.GetResRef()),
                       static_cast<unsigned long long>(l.count), l.what);
      return;
    }

  // 6. The total size.
  const uint64_t total = uint64_t(L::kFixedSize) + mask.size() + uint64_t(L::kActorSize) * records[kActor].size() +
                         images + uint64_t(L::kRegionSize) * records[kRegion].size() +
                         uint64_t(L::kTrapSize) * records[kTrap].size() + trapData +
                         uint64_t(L::kVariableSize) * variableCount + uint64_t(L::kItemSize) * items +
                         uint64_t(L::kDoorSize) * records[kDoor].size() +
                         uint64_t(L::kSpawnSize) * records[kSpawn].size() +
                         uint64_t(L::kContainerSize) * records[kContainer].size() +
                         uint64_t(L::kAmbientSize) * records[kAmbient].size() +
                         uint64_t(L::kAnimationSize) * records[kAnimation].size() +
                         uint64_t(L::kTiledSize) * records[kTiled].size() + uint64_t(L::kVertexSize) * vertices +
                         uint64_t(L::kEntranceSize) * entrances + uint64_t(L::kNoteSize) * notes;
  // Offsets in the file and the running position are 32 bits wide, so a larger image could not be
  // addressed.
  if (total > std::numeric_limits<uint32_t>::max()) {
    vortan::LogError("Area %.8s: the area file would pass 4 GiB (%llu bytes); nothing was written",
                     reinterpret_cast<const char*>(m_resRef.GetResRef()), static_cast<unsigned long long>(total));
    return;
  }
  auto out = std::make_unique<uint8_t[]>(size_t(total));
  std::memset(out.get(), 0, size_t(total));
  uint8_t* const base = out.get();

  // 7. The fixed part: the saved time goes into the header member first.
  H header;
  // Whole division drops the remainder: a game time of 100 is saved as 6. Without a game the time
  // is 0.
  const uint32_t savedTime = game != nullptr ? game->GetWorldTimer().m_gameTime / 15 : 0;
  // kSavedTime counts from the start of the file, so kMember is taken off to index the member
  // block. This changes the area's own m_header, and the change stays even if the build is refused
  // later.
  Put32(m_header + (H::kSavedTime - H::kMember), savedTime);
  std::memcpy(header.member, m_header, H::kMemberSize);
  header.songOffset = L::kSongOffset;
  header.restOffset = L::kRestOffset;
  std::memcpy(base + L::kSongOffset, m_songBlock, L::kSongSize);
  std::memcpy(base + L::kRestOffset, m_restBlock, L::kRestSize);
  m_restMovieDay.CopyTo(header.restMovieDay);
  m_restMovieNight.CopyTo(header.restMovieNight);
  // If the runner does not resolve or is of another type, the cast gives null and the script field
  // stays as the header started.
  if (auto* runner = dynamic_cast<IAreaScriptRunner*>(vortan::ResolveObject(m_nScriptRunner)))
    runner->GetScriptResRef().CopyTo(header.script);

  // 8. The sections in their order.
  uint32_t pos = L::kFixedSize;
  // An empty section gets offset 0 instead of the current position. The position itself does not
  // move here.
  auto place = [&](uint32_t count, uint32_t& offsetField) {
    offsetField = count != 0 ? pos : 0;
  };
  header.exploredSize = uint32_t(mask.size());
  place(header.exploredSize, header.exploredOffset);
  if (!mask.empty()) std::memcpy(base + pos, mask.data(), mask.size());
  pos += uint32_t(mask.size());

  auto& traps = records[kTrap];
  // The effect data goes in ahead of the trap records because each record must carry its data's
  // offset before it is copied. From position 1000, traps with 16 and 8 bytes get offsets 1000 and
  // 1016, and the records start at 1024.
  for (auto& t : traps) {
    const uint16_t n = Get16(t.record, L::kTrapEffectSize);
    Put32(t.record, L::kTrapEffectOffset, pos);
    CopyBlock(base + pos, t.blocks[0], n);
    pos += n;
  }
  // Copies the records as they stand, so patching a field after this call would not reach the
  // file.
  auto section = [&](std::vector<CAreaRecordBlocks>& list, uint32_t recordSize, uint32_t& offsetField) {
    place(uint32_t(list.size()), offsetField);
    for (const auto& r : list) {
      std::memcpy(base + pos, r.record.data(), recordSize);
      pos += recordSize;
    }
  };
  header.trapsCount = uint32_t(traps.size());
  section(traps, L::kTrapSize, header.trapsOffset);
  header.animationsCount = uint32_t(records[kAnimation].size());
  section(records[kAnimation], L::kAnimationSize, header.animationsOffset);
  header.ambientsCount = uint16_t(records[kAmbient].size());
  section(records[kAmbient], L::kAmbientSize, header.ambientsOffset);
  header.spawnsCount = uint32_t(records[kSpawn].size());
  section(records[kSpawn], L::kSpawnSize, header.spawnsOffset);

  auto& actors = records[kActor];
  // The same order as for the traps: images first, each offset noted in its record, then the
  // records.
  for (auto& a : actors) {
    const uint32_t n = Get32(a.record, L::kActorImageSize);
    Put32(a.record, L::kActorImageOffset, pos);
    CopyBlock(base + pos, a.blocks[0], n);
    pos += n;
  }
  header.actorsCount = uint16_t(actors.size());
  section(actors, L::kActorSize, header.actorsOffset);

  // Vertices: containers' outlines, then each door's four lists, then the
  // regions' outlines, then each tiled object's cells while open and while
  // closed; every record's first index counts vertices.
  header.verticesCount = uint16_t(vertices);
  place(header.verticesCount, header.verticesOffset);
  uint32_t vertex = 0;
  // `vertex` runs on across all kinds. Containers with 4 and 6 vertices get first indexes 0 and 4,
  // and the first door starts at 10. The order of the calls below therefore decides the indexes.
  auto vertexList = [&](CAreaRecordBlocks& r, size_t firstField, size_t countField, const std::vector<uint8_t>& block) {
    const uint16_t n = Get16(r.record, countField);
    Put32(r.record, firstField, vertex);
    CopyBlock(base + pos, block, uint64_t(n) * L::kVertexSize);
    pos += uint32_t(n) * L::kVertexSize;
    vertex += n;
  };
  // A container's outline is its second block; the first holds its items, which are placed further
  // down.
  for (auto& c : records[kContainer]) vertexList(c, L::kContainerFirstVertex, L::kContainerVertexCount, c.blocks[1]);
  for (auto& d : records[kDoor]) {
    vertexList(d, L::kDoorOpenFirst, L::kDoorOpenCount, d.blocks[0]);
    vertexList(d, L::kDoorClosedFirst, L::kDoorClosedCount, d.blocks[1]);
    vertexList(d, L::kDoorImpededOpenFirst, L::kDoorImpededOpenCount, d.blocks[2]);
    vertexList(d, L::kDoorImpededClosedFirst, L::kDoorImpededClosedCount, d.blocks[3]);
  }
  for (auto& r : records[kRegion]) vertexList(r, L::kRegionFirstVertex, L::kRegionVertexCount, r.blocks[0]);
  for (auto& t : records[kTiled]) {
    vertexList(t, L::kTiledFirstA, L::kTiledCountA, t.blocks[0]);
    vertexList(t, L::kTiledFirstB, L::kTiledCountB, t.blocks[1]);
  }

  // Doors, regions and tiled objects can be copied only now that vertexList has filled in their
  // first indexes.
  header.doorsCount = uint32_t(records[kDoor].size());
  section(records[kDoor], L::kDoorSize, header.doorsOffset);
  header.regionsCount = uint16_t(records[kRegion].size());
  section(records[kRegion], L::kRegionSize, header.regionsOffset);
  header.tiledCount = uint32_t(records[kTiled].size());
  section(records[kTiled], L::kTiledSize, header.tiledOffset);

  header.itemsCount = uint16_t(items);
  place(header.itemsCount, header.itemsOffset);
  uint32_t item = 0;
  // The containers' own records wait for this loop, which sets their first item. The index counts
  // items through all containers: with 3 and 2 items they get 0 and 3.
  for (auto& c : records[kContainer]) {
    const uint32_t n = Get32(c.record, L::kContainerItemCount);
    Put32(c.record, L::kContainerFirstItem, item);
    CopyBlock(base + pos, c.blocks[0], uint64_t(n) * L::kItemSize);
    pos += n * L::kItemSize;
    item += n;
  }
  header.containersCount = uint16_t(records[kContainer].size());
  section(records[kContainer], L::kContainerSize, header.containersOffset);

  header.variablesCount = variableCount;
  place(variableCount, header.variablesOffset);
  // The position advances with the index, one record per variable; Marshal's count is already 16
  // bits wide.
  for (uint16_t i = 0; i < variableCount; ++i, pos += L::kVariableSize) WriteVariable(base + pos, variables[i]);

  header.entrancesCount = uint32_t(entrances);
  place(header.entrancesCount, header.entrancesOffset);
  // GetNext hands out the entry and steps p, and the position moves on only after the copy. Each
  // entrance is copied as raw bytes.
  for (POSITION p = m_entrances.GetHeadPosition(); p != nullptr; pos += L::kEntranceSize)
    std::memcpy(base + pos, m_entrances.GetNext(p), L::kEntranceSize);

  header.notesCount = uint32_t(notes);
  place(header.notesCount, header.notesOffset);
  // The position has to come back advanced by the notes' size, or the check below refuses the
  // image.
  m_mapNotes.WriteRecords(base, pos);

  // Catches any difference between the counted and the written size. Returning here frees the
  // buffer and leaves the outputs null.
  if (pos != total) {
    vortan::LogError("Area %.8s: the area file's sections came to %u of %llu bytes; nothing was written",
                     reinterpret_cast<const char*>(m_resRef.GetResRef()), pos,
                     static_cast<unsigned long long>(total));
    return;
  }
  const std::vector<uint8_t> head = header.Write();
  // Fills the start of the buffer, which the sections left free by beginning at kFixedSize.
  std::memcpy(base, head.data(), H::kSize);
  // Ownership passes to the caller only here, after the last check.
  data = out.release();
  size = uint32_t(total);
}

int32_t CGameArea::SaveAreaFile() {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  BuildAreaFile(data, size, 0);
  // Null covers a client as well as a refused size; the resource has not been looked up yet, so
  // what it holds stays as it was.
  if (data == nullptr) return 0;
  // Takes over the buffer so that it is freed on both returns below.
  std::unique_ptr<uint8_t[]> image(data);
  CResource* resource = dimmFindResource(m_resRef, kAreaResourceType, true);
  if (resource == nullptr) {
    vortan::LogError("Area %.8s: no resource to store the area file in", reinterpret_cast<const char*>(m_resRef.GetResRef()));
    return 0;
  }
  dimmAttachData(resource, image.get(), size, true, true);
  return 1;
}
