// CGameArea::SetUpFromResource: an area filled from its area file, checked whole first.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/ScriptRunner.h"
#include "area/AreaFileImage.h"
#include "area/AreaObjectKinds.h"
#include "area/objects/AreaAmbientSound.h"
#include "area/objects/AreaAnimation.h"
#include "area/objects/AreaTiledObject.h"
#include "animation/CreatureAnimation.h"
#include "creature/CreatureRecords.h"
#include "area/AreaSetUp.h"
#include "area/AreaTrapSeam.h"
#include "area/Containers.h"
#include "area/GameArea.h"
#include "area/spawning/AreaSpawnPoint.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "creature/CreatureRecords.h"
#include "creature/GameSprite.h"
#include "framework/core/ByteReader.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceFormats.h"
#include "framework/resources/TableResources.h"
#include "game/GameVariables.h"
#include "game/PendingMoves.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

using Image = CAreaFileImage;
// Fills a CGameArea from the bytes of an area file. SetUpFromResource validates the image before
// it touches the area, then works through numbered steps whose order matters: the header gives the
// base name from which the map resources are named, the tile layout gives the pixel size that the
// vision map needs, and the search map's size bounds the door cells. Doors, regions, tiled objects
// and containers are built over one shared copy of the vertex table. The time since the last save
// is worked out once and passed to the placed objects so that they can catch up. A missing light
// map or tile layout ends the set-up with 0, while an actor or object that cannot be made is
// passed over alone.
constexpr int32_t kBitmapType = 1;
constexpr int32_t kTileLayoutType = 1001;
constexpr int32_t kCreatureType = 1009;
constexpr uint16_t kExtendedNight = 0x40;

// Appends to the text form of the name: a base of AREA01 with LM gives AREA01LM.
CResRef WithSuffix(const CResRef& base, const char* suffix) {
  std::string text = base.ToString().GetString();
  text += suffix;
  return CResRef(text.c_str());
}

// A resource that is found but yields no data counts as missing.
bool ResourceExists(const CResRef& name, int32_t type) {
  CResource* r = dimmFindResource(name, type, false);
  return r != nullptr && r->GetData() != nullptr;
}

// Width and height of a bitmap resource, from its file header.
bool BitmapSize(const CResRef& name, int32_t& width, int32_t& height) {
  CResource* r = dimmFindResource(name, kBitmapType, false);
  if (r == nullptr || r->GetData() == nullptr) return false;
  vortan::ByteReader reader(r->GetData(), r->m_size);
  // A bitmap file has a 14-byte file header, then a 4-byte size field of the info header, so the
  // width stands at byte 18 and the height at 22.
  reader.seek(18);
  reader.i32le(width);
  reader.i32le(height);
  // A negative height marks a bitmap stored from the top row down; its size is the absolute value.
  if (height < 0) height = -height;
  // Demanding positive sizes matters to the caller, which divides by both. A file too short for
  // the two reads fails here through the reader's state.
  return reader.ok() && width > 0 && height > 0;
}

// Step 16 for one actor record: the creature built from its embedded image
// or its creature resource with the record's construction arguments, placed
// and told the elapsed time. False when it is skipped (expired, no image, or
// the creature could not be registered).
bool MakeActor(CGameArea& area, CMerGame* game, const CAreaActorRecord& r, const uint8_t* data, uint32_t now,
               uint32_t elapsed) {
  // The removal time is in seconds and now is in ticks, 15 to the second: a removal time of 100 is
  // past once now reaches 1500. 0xFFFFFFFF means no removal. The product is taken in 64 bits
  // because large second counts would overflow 32.
  if (r.m_removalSeconds != 0xFFFFFFFF && uint64_t(r.m_removalSeconds) * 15 <= now) return false;
  const CResRef name(r.m_resRef);
  const uint8_t* creatureImage = nullptr;
  uint32_t creatureSize = 0;
  // An empty name or one starting with '*' means the creature's image is embedded in the area
  // file, at the record's own offset from the start of the file. Other names are looked up as
  // creature resources.
  if (r.m_resRef[0] == 0 || r.m_resRef[0] == '*') {
    creatureImage = data + r.m_imageOffset;
    creatureSize = r.m_imageSize;
  } else if (CResource* res = dimmFindResource(name, kCreatureType, false); res != nullptr && res->GetData()) {
    creatureImage = res->GetData();
    creatureSize = res->m_size;
  }
  if (creatureImage == nullptr || creatureSize == 0) return false;
  const std::string resource = name.ToString().GetString();
  CGameSprite* creature =
      CGameSprite::CreateFromActorRecord(r, creatureImage, creatureSize, resource.empty() ? nullptr : resource.c_str());
  if (creature == nullptr) return false;
  // An ID of -1 means the creature did not get registered, so it is deleted here, before it is put
  // into the area's lists.
  if (creature->m_id == -1) {
    delete creature;
    return false;
  }
  creature->m_resRef = name;
  const bool dead = (creature->GetLiveStats().m_nState & 0x800) != 0;
  CCreatureAnimation* animation = creature->m_pAnimation;
  uint8_t layer = animation != nullptr ? animation->GetListType() : 0;
  // The layer normally follows the animation's list type, or 0 without an animation. A dead
  // creature whose animation can lie down goes to layer 1 instead.
  if (dead && animation != nullptr && animation->CanLieDown()) layer = 1;
  creature->AddToArea(&area, CPoint(r.m_x, r.m_y), 0, layer);
  const uint8_t allegiance = creature->m_liveTypeAI.m_EnemyAlly;
  // Values 0 to 2 and 4 to 15 enter the game's list; 3 and anything above 15 stay out.
  if (game != nullptr && allegiance <= 15 && allegiance != 3) game->AddToNpcListA(creature->m_id);
  // The result of AdvanceTime decides whether the creature's script name is entered with its ID.
  // The creature counts as made in both cases.
  if (creature->AdvanceTime(elapsed)) {
    CGameVariable v;
    // The name field holds 32 bytes and may be full, so its length is bounded instead of relying
    // on a terminator.
    v.SetName(std::string_view(reinterpret_cast<const char*>(creature->m_scriptName),
                               strnlen(reinterpret_cast<const char*>(creature->m_scriptName), 32)));
    v.m_intValue = creature->m_id;
    if (!v.IsFree()) area.m_scriptNames.SetVariable(v);
  }
  return true;
}

// Called from the progress steps, so that music gets its updates while the long set-up holds the
// thread. Does nothing without a mixer.
void StreamMusic() {
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->UpdateMusic();
}

}  // namespace

namespace vortan {

// Turns the saved time, in seconds, into ticks passed since then. Zero means no time to catch up
// on: the area was never saved, or its save lies ahead of the clock. The added 1 keeps a real save
// apart from that: saved at 100 seconds with the clock at 1600 gives 1600 - 1500 + 1 = 101, and a
// save at this very tick gives 1.
uint32_t AreaElapsedTicks(uint32_t lastSavedSeconds, uint32_t gameTime) {
  if (lastSavedSeconds == 0) return 0;
  const uint64_t saved = uint64_t(lastSavedSeconds) * 15;
  if (saved > gameTime) return 0;
  return uint32_t(gameTime - saved + 1);
}

// A day has 108000 ticks, so an hour has 4500, and the day layout runs from 6:30 (29250) up to
// 21:30 (96750).
bool AreaUsesDayLayout(uint32_t gameTime) {
  const uint32_t t = gameTime % 108000;
  return t >= 29250 && t < 96750;
}

// Returns 0 from 6:00 (27000) up to 21:00 (94500) and 1 otherwise. These bounds lie half an hour
// before those of AreaUsesDayLayout, so at tick 28000 the day song type goes with the night
// layout.
int16_t AreaSongTypeAt(uint32_t gameTime) {
  const uint32_t t = gameTime % 108000;
  return (t >= 27000 && t < 94500) ? 0 : 1;
}


}  // namespace vortan

bool CGameArea::SetTileSet(const CResRef& layout, uint16_t modeWord, uint32_t tint, uint8_t lightingMode) {
  // The layout and its base overlay are checked before the first member is written, so a false
  // return leaves the area's tile state as it was.
  auto* wed = dynamic_cast<CWedResource*>(dimmFindResource(layout, kTileLayoutType, false));
  if (wed == nullptr || wed->GetData() == nullptr) return false;
  const uint8_t* overlay = wed->GetOverlay(0);
  if (overlay == nullptr) return false;
  m_setUp.tileLayout = layout;
  m_setUp.tileModeWord = modeWord;
  m_setUp.tint = tint;
  m_setUp.lightingMode = lightingMode;
  m_pTileLayout = wed;
  // The overlay stores its size in tiles of 64 pixels: 40 tiles across make an area 2560 pixels
  // wide.
  m_nAreaWidth = int32_t(CAreaFileImage::U16(overlay)) * 64;
  m_nAreaHeight = int32_t(CAreaFileImage::U16(overlay + 2)) * 64;
  // The area's own viewport draws this layout from now on; an area that
  // keeps the stand-in (no viewport installed) has nothing to lay out.
  m_pViewport->LayOutTiles(wed, m_areaFlags, lightingMode);
  // A new layout can have another size, so the view goes back to the origin, and the remembered
  // position is reset with it to keep the two in agreement.
  m_pViewport->SetViewPosition(0, 0, true);
  m_lastViewPosition = CPoint(0, 0);
  return true;
}

// Returns 1 once the area is filled and 0 when it gives up. A failed validation leaves the area
// untouched; the later returns of 0 come after members have already been replaced. A nonzero
// progress makes the steps report to the load progress.
uint8_t CGameArea::SetUpFromResource(const uint8_t* data, uint32_t size, uint8_t progress) {
  const std::string areaName = m_resRef.ToString().GetString();
  CAreaFileImage image;
  std::string section;
  if (!image.Validate(data, size, section)) {
    vortan::LogWarn("Area %s: the area file is not valid (%s); the area is not set up", areaName.c_str(),
                    section.c_str());
    return 0;
  }
  // 1.
  // Progress goes through the area's load progress; the set-up also counts
  // what it added.
  uint32_t added = 0;
  // Each report goes to the area's progress and into added, which ends up in
  // m_setUp.progressAdded. With progress off that total stays 0.
  auto report = [&](uint32_t units, bool restart) {
    AddLoadProgress(int32_t(units), restart);
    added += units;
  };
  if (progress) report(0, true);
  if (m_bAreaLoaded) {
    // The file is the whole truth of a set-up: what the area read before
    // (variables, named objects, map notes) would otherwise stay beside it
    // and come twice.
    ReleaseContents();
    m_variables.Clear();
    m_scriptNames.Clear();
    m_mapNotes.Clear();
  }
  CMerGame* game = vortan::GetGame();
  m_pGame = game;
  const uint32_t now = game != nullptr ? game->m_worldTimer.m_gameTime : 0;
  // Music is serviced on each step even when progress is not reported.
  auto step = [&](uint32_t units) {
    StreamMusic();
    if (progress) report(units, false);
  };
  // The pointer aims into the spawn set owned by m_setUp. It is cleared first because replacing
  // m_setUp destroys that set.
  m_pSpawnSet = nullptr;
  m_setUp = CAreaSetUpState();

  // 2. Header member, elapsed time, base name.
  std::memcpy(m_header, data + 0x08, sizeof m_header);
  // The header keeps the last save in seconds at file offset 0x10, while now is in ticks; the
  // helper converts. This one value is then given to the objects made below.
  const uint32_t elapsed = vortan::AreaElapsedTicks(Image::U32(data + 0x10), now);
  m_setUp.elapsed = elapsed;
  uint8_t baseField[8];
  std::memcpy(baseField, data + 0x08, 8);
  const CResRef base(baseField);
  m_setUp.baseName = base;
  const uint16_t areaType = Image::U16(data + 0x48);
  // SetTileSet hands m_areaFlags to the viewport in step 9, so they must be set by then. This
  // member keeps the low byte; m_nAreaTypeFlags keeps the full word.
  m_areaFlags = uint8_t(areaType);
  m_nAreaTypeFlags = areaType;

  // 3-6. Bitmaps and the search map.
  m_lightMap = WithSuffix(base, "LM");
  // The light map is the one bitmap the area cannot do without. A missing night light map or
  // height map is merely noted in m_setUp.
  if (!ResourceExists(m_lightMap, kBitmapType)) {
    vortan::LogWarn("Area %s: no light map %s", areaName.c_str(), m_lightMap.ToString().GetString());
    return 0;
  }
  // The bitmaps are bound here so that lighting and height lookups (drawn
  // sprites, projectiles) read this area's maps from the first frame on.
  m_lightBitmap.SetResRef(m_lightMap);
  step(CAreaSetUpState::kProgressStep);
  // Dropped before the flag is tested, so that a repeated set-up without a night map does not keep
  // the earlier bitmap.
  m_pNightLightBitmap.reset();
  if (areaType & kExtendedNight) {
    const CResRef night = WithSuffix(base, "LN");
    m_setUp.bNightLightMap = ResourceExists(night, kBitmapType);
    if (m_setUp.bNightLightMap) m_pNightLightBitmap = std::make_unique<CVidBitmap>(night);
  }
  m_heightMap = WithSuffix(base, "HT");
  m_setUp.bHeightMap = ResourceExists(m_heightMap, kBitmapType);
  // Without a height map an empty name is bound, which replaces whatever an earlier set-up had
  // bound.
  m_heightBitmap.SetResRef(m_setUp.bHeightMap ? m_heightMap : CResRef());
  // Must come before step 8, which sizes the visited buffer from the search map, and before step
  // 20, which clamps door cells to it.
  m_searchMap.Load(this, WithSuffix(base, "SR"));
  step(CAreaSetUpState::kProgressStep);

  // 7. The master area.
  if (game != nullptr) {
    // An area whose name is a row of this table becomes the game's master area. Step 28 tests the
    // pointer set here to decide whether to restart the weather.
    C2DATable master;
    vortan::Load2DA(master, CResRef("MASTAREA"));
    for (const CString& row : master.m_pNamesY) {
      if (C2DATable::CompareNames(row, CString(areaName.c_str()))) game->m_pMasterArea = this;
    }
  }

  // 8. Visited buffer, one byte per search cell.
  delete[] m_pVisited;
  m_nVisitedSize = size_t(m_searchMap.m_nWidth) * size_t(m_searchMap.m_nHeight);
  // The trailing parentheses zero the buffer, so no cell starts out visited. The extra byte is not
  // counted in m_nVisitedSize. The nothrow form gives null on failure, which the test below turns
  // into a return of 0.
  m_pVisited = new (std::nothrow) uint8_t[m_nVisitedSize + 1]();
  if (m_pVisited == nullptr) {
    m_nVisitedSize = 0;
    return 0;
  }

  // 9. Tile layout by time of day.
  const bool night = (areaType & kExtendedNight) != 0 && !vortan::AreaUsesDayLayout(now);
  // The N layout is used just when the area has the extended night flag and the clock is outside
  // the day layout's hours. Other areas keep the base layout round the clock.
  const CResRef layout = night ? WithSuffix(base, "N") : base;
  if (!SetTileSet(layout, night ? 0x202 : 0x101, night ? CAreaSetUpState::kNightTint : CAreaSetUpState::kDayTint,
                  night ? 2 : 1)) {
    vortan::LogWarn("Area %s: no tile layout %s", areaName.c_str(), layout.ToString().GetString());
    return 0;
  }
  step(CAreaSetUpState::kProgressStep);

  // 10. Vision map and the explored mask.
  m_visionMap.Init(m_nAreaWidth, m_nAreaHeight);
  // The mask holds one bit per vision cell, lowest bit first: bit 3 of byte 2 is cell 2 * 8 + 3 =
  // 19. It has to follow Init, which sets up the cells being marked.
  for (uint32_t byte = 0; byte < image.exploredSize; ++byte) {
    const uint8_t bits = data[image.exploredOffset + byte];
    for (int b = 0; b < 8; ++b) {
      if (bits & (1 << b)) m_visionMap.SetCell(int32_t(byte * 8 + uint32_t(b)), CAreaVisionMap::kExplored);
    }
  }

  // 11-13. Songs, rest record, movies, wind.
  if (image.songOffset != 0) {
    std::memcpy(m_songBlock, data + image.songOffset, sizeof m_songBlock);
    // The two 32-bit values at these offsets are capped at 100 in the area's copy: 250 becomes
    // 100, and the file's bytes stay unchanged.
    for (size_t at : {size_t(0x38), size_t(0x4C)}) {
      if (Image::U32(m_songBlock + at) > 100) {
        const uint32_t hundred = 100;
        std::memcpy(m_songBlock + at, &hundred, 4);
      }
    }
  } else {
    std::memset(m_songBlock, 0, sizeof m_songBlock);
    // With no song record the first 40 bytes become 0xFF, so ten 32-bit entries read as -1, and
    // the rest stays zero. The order of the two fills matters, as the first covers the whole
    // block.
    std::memset(m_songBlock, 0xFF, 40);
  }
  m_nMusicCountdown = 80;
  m_nSongType = vortan::AreaSongTypeAt(now);
  if (image.restOffset != 0) {
    std::memcpy(m_restBlock, data + image.restOffset, sizeof m_restBlock);
  } else {
    std::memset(m_restBlock, 0, sizeof m_restBlock);
  }
  uint8_t movie[8];
  std::memcpy(movie, data + 0xD4, 8);
  m_restMovieDay = CResRef(movie);
  std::memcpy(movie, data + 0xDC, 8);
  m_restMovieNight = CResRef(movie);
  // A stored wind speed of 0 stands for the default of 128.
  m_nWindSpeed = data[0x52] == 0 ? 128 : data[0x52];
  step(CAreaSetUpState::kProgressStep);

  // 14. The creature overlay renderers.
  CreateOverlayRenderers();
  if (m_pOverlays[0] == nullptr) return 0;

  // 15. Spawn INI.
  m_spawnIniName = base;
  vortan::LoadIni(m_spawnIni, base);
  // The set is built over m_spawnIni, so the INI is loaded first. m_setUp owns the set and
  // m_pSpawnSet merely points to it.
  m_setUp.spawnSet = std::make_unique<CAreaSpawnSet>(m_spawnIni);
  m_pSpawnSet = m_setUp.spawnSet.get();
  step(CAreaSetUpState::kProgressStep);

  // 16. Actors.
  for (uint32_t i = 0; i < image.actors.count; ++i) {
    const uint8_t* a = image.Record(image.actors, Image::kActorSize, i);
    // Eight steps' worth of progress is shared out among the actors, skipped ones included. The
    // division rounds down, so the sum can fall a little short. With no actors the loop body, and
    // so the division, never runs.
    if (progress) report(8 * CAreaSetUpState::kProgressStep / image.actors.count, false);
    CAreaActorRecord record;
    record.Read(std::span<const uint8_t>(a, Image::kActorSize));
    if (MakeActor(*this, game, record, data, now, elapsed)) {
      ++m_setUp.made[CAreaSetUpState::kActors];
    } else {
      ++m_setUp.skipped[CAreaSetUpState::kActors];
    }
  }

  // 17-19. Path node limit, variables, entrances.
  if (game != nullptr) m_nPathNodeLimit = game->m_rules.GetAreaNodeValue(CString(areaName.c_str()));
  for (uint32_t i = 0; i < image.variables.count; ++i) {
    CGameVariable v;
    // The file record is copied straight over the object, so the layout of CGameVariable has to
    // match the record byte for byte. Adding or reordering a field there would break the reading
    // of area files.
    std::memcpy(static_cast<void*>(&v), image.Record(image.variables, Image::kVariableSize, i), sizeof v);
    m_variables.SetVariable(v);
    ++m_setUp.made[CAreaSetUpState::kVariables];
  }
  for (uint32_t i = 0; i < image.entrances.count; ++i) {
    // The list keeps raw copies made with new[], since the file's bytes need not outlive this
    // call. DebugDump reads names and positions from these blocks.
    auto* block = new uint8_t[Image::kEntranceSize];
    std::memcpy(block, image.Record(image.entrances, Image::kEntranceSize, i), Image::kEntranceSize);
    m_entrances.AddTail(block);
    ++m_setUp.made[CAreaSetUpState::kEntrances];
  }
  step(CAreaSetUpState::kProgressStep);

  // 20. Doors. The impeded cells are held inside the search map in a copy
  // of the vertex table: the image may be a shared view of the resource.
  const uint8_t* vertexTable = image.vertices.count != 0 ? image.Record(image.vertices, Image::kVertexSize, 0) : nullptr;
  std::vector<uint8_t> vertexCopy(vertexTable, vertexTable + size_t(image.vertices.count) * Image::kVertexSize);
  const uint16_t vertexCount = uint16_t(image.vertices.count);
  // The last valid column, or 0 for an empty map, where width - 1 would wrap round to 65535 as an
  // unsigned value.
  const uint16_t maxX = uint16_t(m_searchMap.m_nWidth > 0 ? m_searchMap.m_nWidth - 1 : 0);
  const uint16_t maxY = uint16_t(m_searchMap.m_nHeight > 0 ? m_searchMap.m_nHeight - 1 : 0);
  for (uint32_t i = 0; i < image.doors.count; ++i) {
    const uint8_t* d = image.Record(image.doors, Image::kDoorSize, i);
    if (progress) report(CAreaSetUpState::kProgressStep / image.doors.count, false);
    // A door has two runs of impeded cells, each given as a first vertex index and a count. The
    // offsets do not follow one pattern: the first run has its count at 0x4C, the second at 0x4E,
    // before its own index at 0x50.
    for (auto [firstAt, countAt] : {std::pair<size_t, size_t>{0x48, 0x4C}, std::pair<size_t, size_t>{0x50, 0x4E}}) {
      const uint32_t first = Image::U32(d + firstAt);
      for (uint32_t k = 0; k < Image::U16(d + countAt); ++k) {
        uint8_t* v = vertexCopy.data() + size_t(first + k) * Image::kVertexSize;
        // The clamped value is written back low byte first: with maxX = 319, an x of 400 becomes
        // the bytes 0x3F and 0x01.
        if (Image::U16(v) > maxX) v[0] = uint8_t(maxX), v[1] = uint8_t(maxX >> 8);
        if (Image::U16(v + 2) > maxY) v[2] = uint8_t(maxY), v[3] = uint8_t(maxY >> 8);
      }
    }
    // The whole door over the clamped cells: bound to the tile layout,
    // its cells marked, registered, placed and named.
    DoorRecord record;
    // A record that cannot be read and a door that cannot be created both end as null. Such a door
    // is passed over without being counted as skipped.
    CGameDoor* door = record.Read(std::span<const uint8_t>(d, Image::kDoorSize))
                          ? CGameDoor::Create(this, record, vertexCopy, vertexCount)
                          : nullptr;
    if (door == nullptr) continue;
    door->AdvanceTime(elapsed);
    ++m_setUp.made[CAreaSetUpState::kDoors];
  }

  // 21. Trigger regions, then tiled objects.
  for (uint32_t i = 0; i < image.triggers.count; ++i) {
    RegionRecord record;
    record.Read(std::span<const uint8_t>(image.Record(image.triggers, Image::kTriggerSize, i), Image::kTriggerSize));
    // Regions, like the tiled objects after them, get the copy that the door loop has already
    // clamped, not the file's own table.
    CGameTrigger* region = CGameTrigger::Create(this, record, vertexCopy, vertexCount);
    if (region == nullptr) continue;
    region->AdvanceTime(elapsed);
    ++m_setUp.made[CAreaSetUpState::kTriggers];
  }
  for (uint32_t i = 0; i < image.tiled.count; ++i) {
    TiledObjectRecord record;
    record.Read(std::span<const uint8_t>(image.Record(image.tiled, Image::kTiledSize, i), Image::kTiledSize));
    CAreaTiledObject* tiled = CAreaTiledObject::Create(this, record, vertexCopy, vertexCount);
    if (tiled == nullptr) continue;
    tiled->AdvanceTime(elapsed);
    ++m_setUp.made[CAreaSetUpState::kTiled];
  }
  step(CAreaSetUpState::kProgressStep);

  // 22. Spawn points, then ambient sounds: registered by name.
  auto enterName = [&](const uint8_t* record, int32_t id) {
    CGameVariable v;
    v.SetName(std::string_view(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), 32)));
    v.m_intValue = id;
    if (!v.IsFree()) m_scriptNames.SetVariable(v);
  };
  for (uint32_t i = 0; i < image.spawnPoints.count; ++i) {
    const uint8_t* r = image.Record(image.spawnPoints, Image::kSpawnPointSize, i);
    std::unique_ptr<CAreaSpawnPoint> point =
        CAreaSpawnPoint::FromBytes(std::span<const uint8_t>(r, Image::kSpawnPointSize));
    // If the point cannot be attached, the unique_ptr still owns it and deletes it as the loop
    // moves on.
    if (point == nullptr || !point->AttachToArea(this)) continue;
    CAreaSpawnPoint* p = point.release();  // registered: the area and registry own it now
    // The name is entered with the point's ID just when AdvanceTime returns true; the point counts
    // as made regardless.
    if (p->AdvanceTime(elapsed)) enterName(r, p->m_id);
    ++m_setUp.made[CAreaSetUpState::kSpawnPoints];
  }
  for (uint32_t i = 0; i < image.ambients.count; ++i) {
    const uint8_t* r = image.Record(image.ambients, Image::kAmbientSize, i);
    CAreaAmbientSound* sound = CAreaAmbientSound::Create(this, std::span<const uint8_t>(r, Image::kAmbientSize));
    if (sound == nullptr) continue;
    if (sound->AdvanceTime(elapsed)) enterName(r, sound->m_id);
    ++m_setUp.made[CAreaSetUpState::kAmbients];
  }
  // 23. Static animations.
  for (uint32_t i = 0; i < image.animations.count; ++i) {
    const uint8_t* r = image.Record(image.animations, Image::kAnimationSize, i);
    CAreaAnimation* anim = CAreaAnimation::Create(this, std::span<const uint8_t>(r, Image::kAnimationSize));
    if (anim == nullptr) continue;
    anim->AdvanceTime(elapsed);
    ++m_setUp.made[CAreaSetUpState::kAnimations];
  }
  step(CAreaSetUpState::kProgressStep);

  // 24. Waiting projectiles, each with its effect images (the image's
  // check holds their range inside the file); one that cannot be made is
  // lost alone.
  for (uint32_t i = 0; i < image.traps.count; ++i) {
    const uint8_t* r = image.Record(image.traps, Image::kTrapSize, i);
    // The effect images lie elsewhere in the file: the record gives their offset from the file's
    // start at 0x08 and their length in bytes at 0x0C.
    const std::span<const uint8_t> images(data + Image::U32(r + 0x08), Image::U16(r + 0x0C));
    if (vortan::MakeAreaTrap(this, std::span<const uint8_t>(r, Image::kTrapSize), images, elapsed))
      ++m_setUp.made[CAreaSetUpState::kTraps];
    else
      ++m_setUp.skipped[CAreaSetUpState::kTraps];
  }

  // 25. Containers (over the same copy of the vertex table).
  for (uint32_t i = 0; i < image.containers.count; ++i) {
    const uint8_t* r = image.Record(image.containers, Image::kContainerSize, i);
    // Null stands for an empty vertex or item table, matching the zero count passed with it. The
    // item table is handed over whole, starting from its first record.
    CGameContainer* c = vortan::CreateContainer(
        this, r, vertexCopy.empty() ? nullptr : vertexCopy.data(), vertexCount,
        image.items.count != 0 ? image.Record(image.items, Image::kItemSize, 0) : nullptr, image.items.count);
    if (c == nullptr) continue;
    c->AdvanceTime(elapsed);
    ++m_setUp.made[CAreaSetUpState::kContainers];
  }
  // Containers are the last users of the vertex copy, so it can be moved out here. Code added
  // below must read m_setUp.doorCells instead.
  m_setUp.doorCells = std::move(vertexCopy);
  step(CAreaSetUpState::kProgressStep);

  // 26. The area script runner: the area's own script as level 7 and
  // "ACHIEVEM" as the trigger-less script.
  m_nScriptRunner = -1;
  if (CScriptRunner* runner = CScriptRunner::CScriptRunnerArea()) {
    uint8_t scriptField[8];
    std::memcpy(scriptField, data + 0x94, 8);
    // Both scripts are set before the runner joins the area, so it is never in the area without
    // them. If no runner could be made, m_nScriptRunner stays -1.
    runner->SetSlotScript(CScriptRunner::kAreaScriptSlot, CResRef(scriptField));
    runner->SetSlotScript(CScriptRunner::kAchievementSlot, CResRef("ACHIEVEM"));
    m_nScriptRunner = runner->m_id;
    runner->AddToArea(this, CPoint(0, 0), 0, 1);
  }

  // 27.
  m_nScrollHold = 8;
  // From now on another set-up of this area first releases its contents and clears its variables,
  // names and notes.
  m_bAreaLoaded = 1;
  m_nPartyPresence = 255;

  // 28. A master area restarts the world's weather (fog areas with their
  // fog) and tells it the area changed.
  if (game != nullptr && game->m_pMasterArea == this) {
    // This word is the one DebugDump prints as the fog probability. It has to be exactly 100; at
    // 99 the weather is not restarted here, though the area change is still told.
    if (Image::U16(data + 0x4E) == 100) m_pViewScreens->StartWeatherForMaster(this, now, true);
    m_pViewScreens->WeatherAreaChanged(false);
  }

  // 29. Creatures whose moves waited for this area arrive now.
  if (game != nullptr) ApplyPendingMovesForArea(game->m_pendingMoves[0], *this);

  // 30. Map notes.
  for (uint32_t i = 0; i < image.mapNotes.count; ++i) {
    m_mapNotes.AddRecord(image.Record(image.mapNotes, Image::kMapNoteSize, i));
    ++m_setUp.made[CAreaSetUpState::kMapNotes];
  }

  // 31. Light cell size.
  int32_t lw = 0, lh = 0;
  if (BitmapSize(m_lightMap, lw, lh)) {
    // Rounding up keeps the lookup inside the bitmap. For an area 2560 wide and a light map 150
    // wide the cell is 2709 / 150 = 18, so the last pixel falls in column 2559 / 18 = 142. Rounded
    // down to 17 it would give column 150, one past the end.
    m_lightCell[0] = (m_nAreaWidth + lw - 1) / lw;
    m_lightCell[1] = (m_nAreaHeight + lh - 1) / lh;
  } else {
    // Without a usable bitmap size the cells are taken as 16 by 12 pixels, so neither is ever
    // zero.
    m_lightCell[0] = 16;
    m_lightCell[1] = 12;
  }
  m_setUp.progressAdded = added;
  // The counters are passed by index and not in order: index 7, the traps, comes last together
  // with its skipped count. A change to the kinds' numbering has to be followed here by hand.
  vortan::LogInfo(
      "Area %s set up: %u actors (%u skipped), %u doors, %u regions, %u tiled objects, %u spawn points, "
      "%u ambient sounds, %u animations, %u containers, %u variables, %u entrances, %u map notes, %u traps waiting "
      "(%u lost)",
      areaName.c_str(), m_setUp.made[0], m_setUp.skipped[0], m_setUp.made[1], m_setUp.made[2], m_setUp.made[3],
      m_setUp.made[4], m_setUp.made[5], m_setUp.made[6], m_setUp.made[8], m_setUp.made[9], m_setUp.made[10],
      m_setUp.made[11], m_setUp.made[7], m_setUp.skipped[7]);
  return 1;
}
