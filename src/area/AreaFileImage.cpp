// The whole-image check of an area file before its set-up.
#include "area/AreaFileImage.h"

#include <cstring>

#include "framework/core/ByteReader.h"

// Accepts or refuses a raw area file image, so that set-up can follow its offsets without checking
// each one again. Validate keeps the buffer's pointer and length, decodes the header into the
// Section members, then checks the tables, the single records and finally the references held
// inside records. That order matters: the last loops fetch records through Record, which checks no
// bounds itself. The bytes are not copied, so the buffer must outlive every use of the object.
bool CAreaFileImage::Table(const Section& s, size_t recordSize) const {
  // An empty table passes whatever its offset says, since no record of it will be read.
  if (s.count == 0) return true;
  size_t bytes = 0;
  // Both steps must succeed: 3 actors of 272 bytes need 816 bytes from the offset on.
  return vortan::CheckedMul(s.count, recordSize, bytes) && vortan::RangeInside(s.offset, bytes, m_size);
}

// Subtracting instead of adding first and count keeps the test from wrapping in 32 bits. With 10
// vertices, first 8 takes count 2 but not 3.
bool CAreaFileImage::VertexRange(uint32_t first, uint32_t count) const {
  return first <= vertices.count && count <= vertices.count - first;
}

bool CAreaFileImage::Validate(const uint8_t* data, size_t size, std::string& section) {
  m_data = data;
  // Null data counts as size 0, so the header test fails before memcmp touches the pointer.
  m_size = data != nullptr ? size : 0;
  section = "header";
  if (m_size < kHeaderSize || std::memcmp(data, "AREAV1.0", 8) != 0) return false;
  const uint8_t* h = data;
  // Each pair is offset then count, though the file often stores the count first and in 16 bits,
  // as the triggers' at 0x5A.
  actors = {U32(h + 0x54), U16(h + 0x58)};
  triggers = {U32(h + 0x5C), U16(h + 0x5A)};
  spawnPoints = {U32(h + 0x60), U32(h + 0x64)};
  entrances = {U32(h + 0x68), U32(h + 0x6C)};
  containers = {U32(h + 0x70), U16(h + 0x74)};
  items = {U32(h + 0x78), U16(h + 0x76)};
  vertices = {U32(h + 0x7C), U16(h + 0x80)};
  ambients = {U32(h + 0x84), U16(h + 0x82)};
  variables = {U32(h + 0x88), U16(h + 0x8C)};
  exploredSize = U32(h + 0x9C);
  exploredOffset = U32(h + 0xA0);
  doors = {U32(h + 0xA8), U32(h + 0xA4)};
  animations = {U32(h + 0xB0), U32(h + 0xAC)};
  tiled = {U32(h + 0xB8), U32(h + 0xB4)};
  songOffset = U32(h + 0xBC);
  restOffset = U32(h + 0xC0);
  mapNotes = {U32(h + 0xC4), U32(h + 0xC8)};
  traps = {U32(h + 0xCC), U32(h + 0xD0)};

  struct {
    const char* name;
    const Section& s;
    size_t size;
  } tables[] = {{"actors", actors, kActorSize},
                {"trigger regions", triggers, kTriggerSize},
                {"spawn points", spawnPoints, kSpawnPointSize},
                {"entrances", entrances, kEntranceSize},
                {"containers", containers, kContainerSize},
                {"items", items, kItemSize},
                {"vertices", vertices, kVertexSize},
                {"ambient sounds", ambients, kAmbientSize},
                {"variables", variables, kVariableSize},
                {"doors", doors, kDoorSize},
                {"static animations", animations, kAnimationSize},
                {"tiled objects", tiled, kTiledSize},
                {"map notes", mapNotes, kMapNoteSize},
                {"projectile traps", traps, kTrapSize}};
  // The name is set before each test, so a false return leaves the failing section named.
  for (const auto& t : tables) {
    section = t.name;
    if (!Table(t.s, t.size)) return false;
  }
  section = "song record";
  // Offset 0 means the record is absent; the explored mask below goes by its size instead.
  if (songOffset != 0 && !vortan::RangeInside(songOffset, kSongSize, m_size)) return false;
  section = "rest record";
  if (restOffset != 0 && !vortan::RangeInside(restOffset, kRestSize, m_size)) return false;
  section = "explored mask";
  if (exploredSize != 0 && !vortan::RangeInside(exploredOffset, exploredSize, m_size)) return false;

  for (uint32_t i = 0; i < actors.count; ++i) {
    const uint8_t* a = Record(actors, kActorSize, i);
    // Only actors with 0 or '*' in this byte have their image range checked.
    if (a[0x80] != 0 && a[0x80] != '*') continue;
    section = "actor " + std::to_string(i) + " image";
    if (!vortan::RangeInside(U32(a + 0x88), U32(a + 0x8C), m_size)) return false;
  }
  for (uint32_t i = 0; i < triggers.count; ++i) {
    const uint8_t* t = Record(triggers, kTriggerSize, i);
    section = "trigger region " + std::to_string(i) + " vertices";
    if (!VertexRange(U32(t + 0x2C), U16(t + 0x2A))) return false;
  }
  for (uint32_t i = 0; i < doors.count; ++i) {
    const uint8_t* d = Record(doors, kDoorSize, i);
    section = "door " + std::to_string(i) + " vertices";
    // The second and fourth lists store their count ahead of the first index.
    if (!VertexRange(U32(d + 0x2C), U16(d + 0x30)) || !VertexRange(U32(d + 0x34), U16(d + 0x32)) ||
        !VertexRange(U32(d + 0x48), U16(d + 0x4C)) || !VertexRange(U32(d + 0x50), U16(d + 0x4E))) {
      return false;
    }
  }
  for (uint32_t i = 0; i < containers.count; ++i) {
    const uint8_t* c = Record(containers, kContainerSize, i);
    section = "container " + std::to_string(i) + " vertices";
    if (!VertexRange(U32(c + 0x50), U16(c + 0x54))) return false;
    section = "container " + std::to_string(i) + " items";
    // These index the items table rather than bytes, with the same wrap-free test as VertexRange.
    const uint32_t first = U32(c + 0x40), count = U32(c + 0x44);
    if (first > items.count || count > items.count - first) return false;
  }
  for (uint32_t i = 0; i < traps.count; ++i) {
    const uint8_t* t = Record(traps, kTrapSize, i);
    section = "projectile trap " + std::to_string(i) + " effect data";
    if (!vortan::RangeInside(U32(t + 0x08), U16(t + 0x0C), m_size)) return false;
  }
  section.clear();
  return true;
}
