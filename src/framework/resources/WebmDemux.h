// The WebM demux adapter: tracks and an index of every packet, built once over an in-memory file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vortan {

// One track of the container, with what the movie needs of its parameters.
struct WebmTrack {
  enum Kind : uint8_t { kOther = 0, kVideo = 1, kAudio = 2 };
  uint64_t number = 0;
  Kind kind = kOther;
  std::string codec;  // "V_VP8", "A_VORBIS"...
  std::vector<uint8_t> codecPrivate;
  // Video.
  uint32_t width = 0, height = 0;                // coded
  uint32_t displayWidth = 0, displayHeight = 0;  // the coded size when the file names none
  uint32_t cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
  uint32_t alphaMode = 0;
  // Audio.
  double rate = 0;
  uint32_t channels = 0;
};

// A byte range of the file: one frame of a block.
struct WebmChunk {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// One block of one track: its frames (more than one when laced), its time
// and, for a video block of a movie with an alpha channel, the alpha frame
// carried as the block's additional data of id 1.
struct WebmPacket {
  uint64_t track = 0;
  uint64_t timestampNs = 0;
  uint32_t firstChunk = 0, chunkCount = 0;  // into WebmDemux::Chunks()
  bool hasAlpha = false;
  WebmChunk alpha;  // into WebmDemux::AlphaBytes()
};

// Parses a WebM file held in memory (not copied: the bytes must outlive the
// object) and indexes every packet in file order, so that playing and
// looping are walks over a table rather than repeated parsing. Every chunk
// lies inside the file. A file the parser rejects anywhere is refused as a
// whole: a half-indexed movie would play as if it were complete.
class WebmDemux {
 public:
  // False (logged with `name`) when the bytes are no WebM file with tracks.
  bool Open(const uint8_t* data, uint64_t size, const char* name);
  void Close();

  const std::vector<WebmTrack>& Tracks() const { return m_tracks; }
  // The last track of the kind, or null.
  const WebmTrack* LastTrack(WebmTrack::Kind kind) const;
  const std::vector<WebmPacket>& Packets() const { return m_packets; }
  const std::vector<WebmChunk>& Chunks() const { return m_chunks; }
  const uint8_t* Data() const { return m_data; }
  // The bytes of a chunk (always inside the file).
  const uint8_t* ChunkData(const WebmChunk& c) const { return m_data + c.offset; }
  // The alpha frames, which the parser hands over as copies.
  const uint8_t* AlphaData(const WebmPacket& p) const { return m_alphaBytes.data() + p.alpha.offset; }

  // Splits the Xiph-laced codec private data of a Vorbis track into its
  // three headers; false when the lacing does not describe the bytes.
  static bool SplitXiphHeaders(const std::vector<uint8_t>& codecPrivate, std::vector<WebmChunk>& headers);

 private:
  friend class WebmIndexer;
  const uint8_t* m_data = nullptr;
  uint64_t m_size = 0;
  std::vector<WebmTrack> m_tracks;
  std::vector<WebmPacket> m_packets;
  std::vector<WebmChunk> m_chunks;
  std::vector<uint8_t> m_alphaBytes;
};

}  // namespace vortan
