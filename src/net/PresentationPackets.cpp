// Building and reading the chapter, text-screen and world-map-reveal packets field by field.
#include "net/PresentationPackets.h"

#include <algorithm>
#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"

namespace vortan {
namespace {

// A name of 10 characters is written as the length 8 and its first 8 bytes, so a packet built here
// always passes TakeName's length check.
void PutName(ByteWriter& w, const std::string& name) {
  const size_t n = std::min(name.size(), kPacketNameMax);
  w.u8(uint8_t(n));
  w.bytes(name.data(), n);
}

// A u8 length and that many bytes: at most a resource name, no NUL inside.
bool TakeName(ByteReader& r, const char* packet, std::string& out) {
  uint8_t n = 0;
  if (!r.u8(n)) return false;
  // This must come before the bytes are read, as the buffer below has room for only kPacketNameMax
  // of them.
  if (n > kPacketNameMax) {
    LogWarn("%s packet: a name of %d bytes is longer than a resource name; dropped", packet, int(n));
    return false;
  }
  char text[kPacketNameMax] = {};
  if (!r.bytes(text, n)) return false;
  if (std::memchr(text, 0, n) != nullptr) {
    LogWarn("%s packet: the name holds a NUL; dropped", packet);
    return false;
  }
  // The buffer has no terminator when the name fills all 8 bytes, so the length is given.
  out.assign(text, n);
  return true;
}

// Bytes left over are refused as much as missing ones. A reveal of "AR0100" takes 1 + 6 + 1 = 8
// bytes, so a payload of 9 is dropped here.
bool Finished(const ByteReader& r, std::span<const uint8_t> payload, const char* packet) {
  if (r.ok() && r.remaining() == 0) return true;
  LogWarn("%s packet: %zu bytes do not match its fields; dropped", packet, payload.size());
  return false;
}

}  // namespace

std::vector<uint8_t> BuildChapterPacket(const ChapterPacket& p) {
  ByteWriter w;
  w.u8(p.chapter);
  PutName(w, p.textScreen);
  return w.take();
}

std::vector<uint8_t> BuildTextScreenPacket(const TextScreenPacket& p) {
  ByteWriter w;
  PutName(w, p.name);
  return w.take();
}

std::vector<uint8_t> BuildMapRevealPacket(const MapRevealPacket& p) {
  ByteWriter w;
  PutName(w, p.area);
  w.u8(p.canTravel);
  return w.take();
}

// Reads the fields in the order BuildChapterPacket writes them; a change to one needs the same
// change to the other.
bool ParseChapterPacket(std::span<const uint8_t> payload, ChapterPacket& out) {
  ByteReader r(payload);
  ChapterPacket p;
  const bool read = r.u8(p.chapter) && TakeName(r, "chapter", p.textScreen);
  if (!read || !Finished(r, payload, "chapter")) return false;
  // Fields are read into a local first, so a payload that fails halfway leaves `out` as it was.
  out = p;
  return true;
}

bool ParseTextScreenPacket(std::span<const uint8_t> payload, TextScreenPacket& out) {
  ByteReader r(payload);
  TextScreenPacket p;
  if (!TakeName(r, "text screen", p.name) || !Finished(r, payload, "text screen")) return false;
  out = p;
  return true;
}

// The flag is taken as it arrives, with no check that it is 0 or 1.
bool ParseMapRevealPacket(std::span<const uint8_t> payload, MapRevealPacket& out) {
  ByteReader r(payload);
  MapRevealPacket p;
  const bool read = TakeName(r, "world map reveal", p.area) && r.u8(p.canTravel);
  if (!read || !Finished(r, payload, "world map reveal")) return false;
  out = p;
  return true;
}

}  // namespace vortan
