// The WebM demux adapter over libwebm's callback parser: one pass at open fills the track list and packet index.
#include "framework/resources/WebmDemux.h"

#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/status.h>
#include <webm/webm_parser.h>

#include <cstring>
#include <limits>

#include "framework/core/Log.h"

namespace vortan {

namespace {

// The parser's reader over the bytes in memory. A read past the end is short
// and then fails, so the parser reports the truncation instead of reading
// on.
class MemoryReader : public webm::Reader {
 public:
  MemoryReader(const uint8_t* data, uint64_t size) : m_data(data), m_size(size) {}

  // A short read still reports its bytes through done: with 10 bytes left, a request for 20 copies
  // 10 and answers kOkPartial, and the next request gets 0 and kEndOfFile.
  webm::Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* done) override {
    uint64_t n = Available(count);
    if (n) std::memcpy(buffer, m_data + m_pos, n);
    m_pos += n;
    *done = n;
    return Result(count, n);
  }
  webm::Status Skip(std::uint64_t count, std::uint64_t* done) override {
    uint64_t n = Available(count);
    m_pos += n;
    *done = n;
    return Result(count, n);
  }
  std::uint64_t Position() const override { return m_pos; }

 private:
  // Subtracts instead of adding want to m_pos, so a huge request cannot wrap. m_pos never passes
  // m_size, which keeps the difference from underflowing.
  uint64_t Available(uint64_t want) const { return want < m_size - m_pos ? want : m_size - m_pos; }
  // The equality test comes first, so a request for zero bytes counts as completed even at the end
  // of the data.
  static webm::Status Result(uint64_t want, uint64_t got) {
    if (got == want) return webm::Status(webm::Status::kOkCompleted);
    return webm::Status(got ? webm::Status::kOkPartial : webm::Status::kEndOfFile);
  }
  const uint8_t* m_data;
  uint64_t m_size;
  uint64_t m_pos = 0;
};

}  // namespace

// Receives the parser's events and turns them into the demuxer's tables.
class WebmIndexer : public webm::Callback {
 public:
  explicit WebmIndexer(WebmDemux& demux) : m_demux(demux) {}

  // Every element must fit inside the file: the parser sizes its buffers by
  // what a header claims, and a claim beyond the file is a fault in any case.
  webm::Status OnElementBegin(const webm::ElementMetadata& m, webm::Action* action) override {
    *action = webm::Action::kRead;
    // An element of unknown size claims no length to check; the elements inside it still come
    // through here with their own sizes.
    if (m.size == webm::kUnknownElementSize) return Ok();
    uint64_t size = m_demux.m_size;
    // Each test subtracts only what the earlier ones proved to fit, so no sum can overflow. In a
    // 1000-byte file, an element at 900 with a 10-byte header may claim at most 90 bytes.
    if (m.position > size || m.header_size > size - m.position || m.size > size - m.position - m.header_size)
      return webm::Status(webm::Status::kInvalidElementSize);
    return Ok();
  }

  webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override {
    // Start multiplies by the scale in force when a block begins, so blocks seen before this event
    // use the member's default.
    m_timecodeScale = info.timecode_scale.value();
    return Ok();
  }

  webm::Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster& cluster,
                              webm::Action* action) override {
    *action = webm::Action::kRead;
    // Blocks store only an offset from this time, so it must be set before the cluster's first
    // block reaches Start.
    m_clusterTimecode = cluster.timecode.value();
    return Ok();
  }

  webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                  webm::Action* action) override {
    *action = webm::Action::kRead;
    Start(block);
    return Ok();
  }
  // A simple block has no group around it and so no additions to wait for; the packet is complete
  // here.
  webm::Status OnSimpleBlockEnd(const webm::ElementMetadata&, const webm::SimpleBlock&) override {
    return Commit();
  }
  // Only opens the packet. The alpha data arrives as an addition of the enclosing group, so
  // OnBlockGroupEnd does the commit.
  webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override {
    *action = webm::Action::kRead;
    Start(block);
    return Ok();
  }
  webm::Status OnBlockGroupEnd(const webm::ElementMetadata&, const webm::BlockGroup& group) override {
    if (!m_open) return Ok();
    for (const auto& more : group.additions.value().block_mores) {
      if (more.value().id.value() != 1) continue;
      const std::vector<uint8_t>& bytes = more.value().data.value();
      m_pending.hasAlpha = true;
      // The offset is taken before the append, so it marks where the new bytes will begin: with
      // 300 bytes stored, a 50-byte alpha frame becomes offset 300, size 50. An offset stays valid
      // when the vector reallocates, where a pointer would not.
      m_pending.alpha.offset = m_demux.m_alphaBytes.size();
      m_pending.alpha.size = bytes.size();
      m_demux.m_alphaBytes.insert(m_demux.m_alphaBytes.end(), bytes.begin(), bytes.end());
      break;
    }
    return Commit();
  }

  webm::Status OnFrame(const webm::FrameMetadata& m, webm::Reader* reader, std::uint64_t* remaining) override {
    uint64_t size = m_demux.m_size;
    // A frame is accepted only within an open block and inside the file; ChunkData adds offsets to
    // the base pointer without checking again.
    if (!m_open || m.position > size || m.size > size - m.position)
      return webm::Status(webm::Status::kInvalidElementSize);
    // Frames of a block are appended back to back, so firstChunk and chunkCount describe them all:
    // three laced frames starting at chunk 10 occupy 10, 11 and 12.
    m_demux.m_chunks.push_back({m.position, m.size});
    // The parser needs the frame's bytes consumed before it can go on, but only their position
    // matters here, so they are skipped. A partial skip tries again; one without progress ends
    // with an error, or the loop would never finish.
    while (*remaining > 0) {
      uint64_t skipped = 0;
      webm::Status s = reader->Skip(*remaining, &skipped);
      *remaining -= skipped;
      if (!s.completed_ok() && s.code != webm::Status::kOkPartial) return s;
      if (skipped == 0) return webm::Status(webm::Status::kEndOfFile);
    }
    ++m_pending.chunkCount;
    return Ok();
  }

  webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& e) override {
    WebmTrack t;
    t.number = e.track_number.value();
    if (e.track_type.value() == webm::TrackType::kVideo) t.kind = WebmTrack::kVideo;
    if (e.track_type.value() == webm::TrackType::kAudio) t.kind = WebmTrack::kAudio;
    t.codec = e.codec_id.value();
    t.codecPrivate = e.codec_private.value();
    // Tracks without video parameters keep zero for these fields, as do those without audio
    // parameters for rate and channels.
    if (e.video.is_present()) {
      const webm::Video& v = e.video.value();
      t.width = Clamp32(v.pixel_width.value());
      t.height = Clamp32(v.pixel_height.value());
      t.displayWidth = v.display_width.is_present() ? Clamp32(v.display_width.value()) : t.width;
      t.displayHeight = v.display_height.is_present() ? Clamp32(v.display_height.value()) : t.height;
      t.cropTop = Clamp32(v.pixel_crop_top.value());
      t.cropBottom = Clamp32(v.pixel_crop_bottom.value());
      t.cropLeft = Clamp32(v.pixel_crop_left.value());
      t.cropRight = Clamp32(v.pixel_crop_right.value());
      t.alphaMode = Clamp32(v.alpha_mode.value());
    }
    if (e.audio.is_present()) {
      t.rate = e.audio.value().sampling_frequency.value();
      t.channels = Clamp32(e.audio.value().channels.value());
    }
    m_demux.m_tracks.push_back(std::move(t));
    return Ok();
  }

 private:
  static webm::Status Ok() { return webm::Status(webm::Status::kOkCompleted); }
  // Saturates rather than truncates: a plain cast would turn a width of 0x100000001 into a
  // plausible 1.
  static uint32_t Clamp32(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

  // Begins a fresh packet. firstChunk is the chunk count before any of the block's frames are
  // added, so this must run before OnFrame.
  void Start(const webm::Block& block) {
    m_open = true;
    m_pending = WebmPacket();
    m_pending.track = block.track_number;
    m_pending.firstChunk = static_cast<uint32_t>(m_demux.m_chunks.size());
    // Cluster time plus the block's signed offset, in timecode units; a
    // time before the start is the start.
    int64_t offset = block.timecode;
    uint64_t units = m_clusterTimecode;
    // With the cluster at 1000, an offset of -40 gives 960; with the cluster at 20 it gives 0
    // instead of wrapping to a huge time. The offset was widened to 64 bits, so negating it cannot
    // overflow.
    if (offset < 0) {
      units = static_cast<uint64_t>(-offset) > units ? 0 : units - static_cast<uint64_t>(-offset);
    } else {
      units = units > std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(offset)
                  ? std::numeric_limits<uint64_t>::max()
                  : units + static_cast<uint64_t>(offset);
    }
    uint64_t scale = m_timecodeScale;
    // 960 units at a scale of 1000000 give 960000000 ns. The zero test guards the division; a
    // product too large for 64 bits becomes the maximum.
    m_pending.timestampNs =
        (scale && units > std::numeric_limits<uint64_t>::max() / scale) ? std::numeric_limits<uint64_t>::max()
                                                                         : units * scale;
  }

  // Clearing m_open makes a second call harmless. A block that delivered no frames leaves no
  // packet, so every indexed packet has at least one chunk.
  webm::Status Commit() {
    if (!m_open) return Ok();
    m_open = false;
    if (m_pending.chunkCount) m_demux.m_packets.push_back(m_pending);
    return Ok();
  }

  WebmDemux& m_demux;
  uint64_t m_timecodeScale = 1000000;
  uint64_t m_clusterTimecode = 0;
  // True from Start to Commit, the span in which m_pending is being filled.
  bool m_open = false;
  WebmPacket m_pending;
};

// Closes first so that a second Open does not append to the old tables, and sets m_size before
// parsing because the indexer's range checks read it. Each failure leaves the object empty.
bool WebmDemux::Open(const uint8_t* data, uint64_t size, const char* name) {
  Close();
  if (!data || size == 0) {
    LogError("Movie %s: no data", name);
    return false;
  }
  m_data = data;
  m_size = size;
  MemoryReader reader(data, size);
  WebmIndexer indexer(*this);
  webm::WebmParser parser;
  webm::Status status = parser.Feed(&indexer, &reader);
  if (!status.completed_ok()) {
    LogError("Movie %s: not a readable WebM file (parser status %d at byte %llu)", name,
             static_cast<int>(status.code), static_cast<unsigned long long>(reader.Position()));
    Close();
    return false;
  }
  if (m_tracks.empty()) {
    LogError("Movie %s: the file has no tracks", name);
    Close();
    return false;
  }
  return true;
}

// Drops the borrowed pointer without freeing it. Pointers from LastTrack and AlphaData are invalid
// afterwards.
void WebmDemux::Close() {
  m_data = nullptr;
  m_size = 0;
  m_tracks.clear();
  m_packets.clear();
  m_chunks.clear();
  m_alphaBytes.clear();
}

const WebmTrack* WebmDemux::LastTrack(WebmTrack::Kind kind) const {
  const WebmTrack* found = nullptr;
  for (const WebmTrack& t : m_tracks)
    if (t.kind == kind) found = &t;
  return found;
}

// The first byte is the number of headers less one, hence 2. Two sizes follow and the third header
// takes what remains. The ranges are offsets into `bytes`, not into the file, so they must not go
// to ChunkData.
bool WebmDemux::SplitXiphHeaders(const std::vector<uint8_t>& bytes, std::vector<WebmChunk>& headers) {
  headers.clear();
  if (bytes.empty() || bytes[0] != 2) return false;
  size_t pos = 1;
  uint64_t sizes[2] = {0, 0};
  for (uint64_t& s : sizes) {
    // A size is the sum of its bytes up to and including the first that is not 255: 255, 45 means
    // 300, and 255, 0 means 255.
    for (;;) {
      if (pos >= bytes.size()) return false;
      uint8_t b = bytes[pos++];
      s += b;
      if (b != 255) break;
    }
  }
  uint64_t rest = bytes.size() - pos;
  if (sizes[0] > rest || sizes[1] > rest - sizes[0]) return false;
  // For 4000 bytes starting 2, 30, 255, 10, pos is 4 and the sizes are 30 and 265, giving ranges
  // (4, 30), (34, 265) and (299, 3701).
  headers.push_back({pos, sizes[0]});
  headers.push_back({pos + sizes[0], sizes[1]});
  headers.push_back({pos + sizes[0] + sizes[1], rest - sizes[0] - sizes[1]});
  return true;
}

}  // namespace vortan
