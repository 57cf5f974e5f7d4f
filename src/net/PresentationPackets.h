// The session packets of the chapter, text-screen and world-map-reveal requests: 'J' 'r' (and the host's 'J' 'a'), 't' 'r' and 'm' 'R'.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vortan {

inline constexpr uint8_t kChapterKind = 'J';
inline constexpr uint8_t kChapterAnnounceSubtype = 'a';
inline constexpr uint8_t kChapterRequestSubtype = 'r';
inline constexpr uint8_t kTextScreenKind = 't';
inline constexpr uint8_t kTextScreenRequestSubtype = 'r';
inline constexpr uint8_t kWorldMapKind = 'm';
inline constexpr uint8_t kMapRevealSubtype = 'R';
// Names are resource names: a u8 length and at most this many bytes.
inline constexpr size_t kPacketNameMax = 8;

// u8 chapter, u8 length, the text screen's resource name.
struct ChapterPacket {
  uint8_t chapter = 0;
  std::string textScreen;
};
// u8 length, the text screen's resource name.
struct TextScreenPacket {
  std::string name;
};
// u8 length, the area's resource name, u8 flag (1: revealed for travel too).
struct MapRevealPacket {
  std::string area;
  uint8_t canTravel = 0;
};

// Names longer than a resource name are cut to its eight characters.
std::vector<uint8_t> BuildChapterPacket(const ChapterPacket& p);
std::vector<uint8_t> BuildTextScreenPacket(const TextScreenPacket& p);
std::vector<uint8_t> BuildMapRevealPacket(const MapRevealPacket& p);
// False (and a logged line) for a payload whose size is not the one its
// fields give, or whose name is longer than a resource name or holds a NUL;
// nothing is filled then.
bool ParseChapterPacket(std::span<const uint8_t> payload, ChapterPacket& out);
bool ParseTextScreenPacket(std::span<const uint8_t> payload, TextScreenPacket& out);
bool ParseMapRevealPacket(std::span<const uint8_t> payload, MapRevealPacket& out);

}  // namespace vortan
