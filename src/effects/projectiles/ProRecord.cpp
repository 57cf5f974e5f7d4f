// The checked PRO reader and the resource load that logs a file it cannot use.
#include "effects/projectiles/ProRecord.h"

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"

namespace {

// Turns the bytes of a projectile file into a record by reading little-endian fields at fixed
// offsets. The kind word at offset 8 sets the least size the file must have, and no other field is
// read until that size is met. Kind 3 builds on kind 2, which builds on the plain block. The
// loader fetches the resource, passes its bytes to the reader and, when no record comes back,
// works out the reason for the log.
CResRef Name(vortan::ByteReader& r, size_t offset) {
  uint8_t field[CResRef::kSize] = {};
  vortan::ByteReader s = r.sub(offset, CResRef::kSize);
  s.bytes(field, sizeof field);
  return CResRef(field);
}

// The width of T picks the read, and everything but 1 and 2 bytes takes the four-byte branch, so T
// must not be wider than that. Signed types are read unsigned and then converted: 0xFFFE read as
// int16_t gives -2.
template <typename T>
T At(vortan::ByteReader& r, size_t offset) {
  vortan::ByteReader s = r.sub(offset, sizeof(T));
  if constexpr (sizeof(T) == 1) {
    uint8_t v = 0;
    s.u8(v);
    return T(v);
  } else if constexpr (sizeof(T) == 2) {
    uint16_t v = 0;
    s.u16le(v);
    return T(v);
  } else {
    uint32_t v = 0;
    s.u32le(v);
    return T(v);
  }
}

}  // namespace

uint32_t ProFileRecord::SizeOfKind(uint16_t kind) {
  switch (kind) {
    case 1: return kPlainSize;
    case 2: return kAnimatedSize;
    case 3: return kAreaSize;
    // 0 stands for a kind without a record; Read and the loader's choice of log line both rely on
    // it.
    default: return 0;
  }
}

std::optional<ProFileRecord> ProFileRecord::Read(std::span<const uint8_t> file) {
  // The kind word fills bytes 8 and 9, so ten bytes are needed before it can be read.
  if (file.size() <= 8 || file.size() < 0x0a) return std::nullopt;
  vortan::ByteReader r(file);
  ProFileRecord p;
  p.kind = At<uint16_t>(r, 0x08);
  const uint32_t need = SizeOfKind(p.kind);
  // This one test covers all reads below. A field added to a block must end within that block's
  // size, or the size constant has to grow with it.
  if (need == 0 || file.size() < need) return std::nullopt;
  p.speed = At<uint16_t>(r, 0x0a);
  p.flags = At<uint32_t>(r, 0x0c);
  p.fireSound = Name(r, 0x10), p.impactSound = Name(r, 0x18), p.visual = Name(r, 0x20);
  p.sparkColour = At<uint16_t>(r, 0x28);
  p.secondarySpeed = At<uint16_t>(r, 0x2a);
  p.extendedFlags = At<uint32_t>(r, 0x2c);
  p.strref = At<uint32_t>(r, 0x30);
  p.glowColour = At<uint32_t>(r, 0x34);
  p.glowSpeed = At<uint16_t>(r, 0x38);
  p.screenShake = At<uint16_t>(r, 0x3a);
  p.check1Value = At<uint16_t>(r, 0x3c), p.check1Row = At<uint16_t>(r, 0x3e);
  p.check2Value = At<uint16_t>(r, 0x40), p.check2Row = At<uint16_t>(r, 0x42);
  p.resource4 = Name(r, 0x44), p.resource5 = Name(r, 0x4c);
  p.bounceCount = At<uint32_t>(r, 0x54);
  // Kind 3 files carry this block too, hence the test for 2 or more; a plain record keeps its
  // defaults here.
  if (p.kind >= 2) {
    p.animationFlags = At<uint32_t>(r, 0x100);
    p.animation = Name(r, 0x104), p.shadow = Name(r, 0x10c);
    p.animationSequence = At<uint8_t>(r, 0x114), p.shadowSequence = At<uint8_t>(r, 0x115);
    p.lightIntensity = At<uint16_t>(r, 0x116);
    p.lightWidth = At<int16_t>(r, 0x118), p.lightHeight = At<int16_t>(r, 0x11a);
    p.paletteBitmap = Name(r, 0x11c);
    for (int i = 0; i < 7; ++i) p.rangeColours[i] = At<uint8_t>(r, 0x124 + i);
    p.smokePeriod = At<uint8_t>(r, 0x12b);
    for (int i = 0; i < 7; ++i) p.smokeColours[i] = At<uint8_t>(r, 0x12c + i);
    p.facings = At<uint8_t>(r, 0x133);
    p.smokeAnimation = At<uint16_t>(r, 0x134);
    // The three names come first, 8 bytes each from 0x136 to 0x14d, and the three periods follow
    // them from 0x14e, so name and period of one trail are not side by side.
    for (int i = 0; i < 3; ++i) {
      p.trails[i] = Name(r, 0x136 + 8 * i);
      p.trailPeriods[i] = At<uint16_t>(r, 0x14e + 2 * i);
    }
    p.trailWord = At<uint32_t>(r, 0x154);
  }
  if (p.kind == 3) {
    p.areaFlags = At<uint16_t>(r, 0x200);
    p.rayCount = At<uint16_t>(r, 0x202);
    p.triggerRadius = At<uint16_t>(r, 0x204), p.effectRadius = At<uint16_t>(r, 0x206);
    p.detonationSound = Name(r, 0x208);
    p.pulseInterval = At<uint16_t>(r, 0x210);
    p.puffAnimation = At<uint16_t>(r, 0x212);
    p.secondaryProjectile = At<uint16_t>(r, 0x214);
    p.triggerCount = At<uint8_t>(r, 0x216);
    p.burstKind = At<uint8_t>(r, 0x217);
    p.burstColour = At<uint8_t>(r, 0x218);
    p.childType = At<uint16_t>(r, 0x21a);
    p.secondaryAnimation = Name(r, 0x21c);
    p.coneAngle = At<uint16_t>(r, 0x224);
    // The file stores these in the order 2, 3, 1, so the offsets do not follow the numbers.
    p.detonation2 = Name(r, 0x228), p.detonation3 = Name(r, 0x230), p.detonation1 = Name(r, 0x238);
    p.areaFlags2 = At<uint32_t>(r, 0x240);
    p.budgetDice = At<uint16_t>(r, 0x244), p.budgetSides = At<uint16_t>(r, 0x246);
    p.burstNumerator = At<uint16_t>(r, 0x248), p.burstDivisor = At<uint16_t>(r, 0x24a);
  }
  return p;
}

std::optional<ProFileRecord> vortan::LoadProjectileFile(const CResRef& name) {
  // An invalid name gives no record and no log line, unlike a valid name whose file is missing.
  if (!name.IsValid()) return std::nullopt;
  CResourceHolder<ProFileRecord::kResourceType> holder;
  holder.SetResRef(name);
  const uint8_t* data = holder.GetData();
  const uint32_t size = holder.GetDataSize();
  if (data == nullptr) {
    LogError("Projectile file %s.PRO: missing", static_cast<const char*>(name.ToString()));
    return std::nullopt;
  }
  std::optional<ProFileRecord> record = ProFileRecord::Read(std::span<const uint8_t>(data, size));
  if (!record) {
    // Read does not say why it refused, so the kind is decoded again, low byte first: bytes 3 and
    // 0 make kind 3. Under ten bytes there is no kind to read, and the size test below sends such
    // a file to the length message rather than reporting kind 0.
    const uint16_t kind = size >= 0x0a ? uint16_t(data[8] | (data[9] << 8)) : 0;
    if (size >= 0x0a && ProFileRecord::SizeOfKind(kind) == 0)
      LogError("Projectile file %s.PRO: kind %u makes no projectile", static_cast<const char*>(name.ToString()), unsigned(kind));
    else
      LogError("Projectile file %s.PRO: %u bytes, too short for its kind", static_cast<const char*>(name.ToString()), unsigned(size));
  }
  return record;
}
