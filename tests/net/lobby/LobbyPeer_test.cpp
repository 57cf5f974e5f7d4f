// The lobby peer's framing and queues over a scripted stream.
#include "net/lobby/LobbyPeer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

using namespace vortan::lobby;

namespace {

// A stream that hands out its bytes in the given read sizes, then would
// block; and accepts at most `accept` bytes per write until refilled.
class ScriptStream : public ILobbyStream {
 public:
  std::vector<uint8_t> in;
  size_t pos = 0;
  std::deque<size_t> chunks;  // the size of each successful read
  std::vector<uint8_t> out;
  size_t budget = SIZE_MAX;   // bytes the stream takes before it blocks
  size_t perCall = SIZE_MAX;  // bytes one write takes (a partial write blocks)
  bool ended = false;

  StreamResult Read(uint8_t* buffer, size_t size, size_t& read) override {
    read = 0;
    if (pos == in.size() || chunks.empty()) return ended && pos == in.size() ? kStreamEnd : kStreamBlock;
    size_t n = std::min({size, chunks.front(), in.size() - pos});
    chunks.front() -= n;
    if (chunks.front() == 0) chunks.pop_front();
    std::memcpy(buffer, in.data() + pos, n);
    pos += n;
    read = n;
    return kStreamSuccess;
  }
  StreamResult Write(const uint8_t* bytes, size_t size, size_t& written) override {
    written = std::min({size, budget, perCall});
    budget -= written;
    out.insert(out.end(), bytes, bytes + written);
    return written < size ? kStreamBlock : kStreamSuccess;
  }
};

std::vector<uint8_t> Frame(uint8_t channel, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f(kFrameHeaderSize);
  WriteFrameHeader(f.data(), uint32_t(payload.size()), channel);
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

class RecordingPoster : public IStreamEventPoster {
 public:
  void PostStreamEvent(uint32_t stream, int32_t events, int32_t) override { posted.push_back({stream, events}); }
  std::vector<std::pair<uint32_t, int32_t>> posted;
};

}  // namespace

TEST(LobbyPeer, FramesAssembleAcrossReads) {
  // A 0-length channel-1 frame, then a channel-0 frame whose header comes
  // 3 + 5 bytes and whose payload comes in two reads.
  ScriptStream s;
  auto a = Frame(1, {});
  auto b = Frame(0, {1, 2, 3, 4, 5});
  s.in = a;
  s.in.insert(s.in.end(), b.begin(), b.end());
  CLobbyPeer peer(7, nullptr, "room@muc/host");
  s.chunks = {8, 3};
  EXPECT_EQ(peer.ReadFrames(s), ReadOutcome::kDrained);
  auto empty = peer.TakeReceived1();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Size(), 0u);
  EXPECT_EQ(peer.PeekSize(), 0u);
  s.chunks = {5, 2};
  EXPECT_EQ(peer.ReadFrames(s), ReadOutcome::kDrained);
  EXPECT_EQ(peer.PeekSize(), 0u);  // payload still incomplete
  s.chunks = {3};
  EXPECT_EQ(peer.ReadFrames(s), ReadOutcome::kDrained);
  EXPECT_EQ(peer.PeekSize(), 5u);
  auto p = peer.TakeReceived0();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->m_bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST(LobbyPeer, DroppedAndRefusedFrames) {
  struct Case {
    std::vector<uint8_t> bytes;
    ReadOutcome outcome;
    size_t queued0, queued1;
  };
  std::vector<uint8_t> oversized(kFrameHeaderSize);
  WriteFrameHeader(oversized.data(), kMaxFramePayload + 1, 0);
  std::vector<uint8_t> atCap(kFrameHeaderSize);
  WriteFrameHeader(atCap.data(), kMaxFramePayload, 0);  // allowed: waits for its payload
  const Case cases[] = {
      {Frame(0, {}), ReadOutcome::kDrained, 0, 0},        // an empty channel-0 frame is dropped
      {Frame(2, {9}), ReadOutcome::kDrained, 0, 0},       // another channel is dropped
      {Frame(1, {9}), ReadOutcome::kDrained, 0, 1},
      {oversized, ReadOutcome::kOversized, 0, 0},
      {atCap, ReadOutcome::kDrained, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptStream s;
    s.in = c.bytes;
    s.chunks = {c.bytes.size()};
    CLobbyPeer peer(1, nullptr, "j");
    EXPECT_EQ(peer.ReadFrames(s), c.outcome);
    size_t n0 = 0, n1 = 0;
    while (peer.TakeReceived0()) ++n0;
    while (peer.TakeReceived1()) ++n1;
    EXPECT_EQ(n0, c.queued0);
    EXPECT_EQ(n1, c.queued1);
  }
  ScriptStream ended;
  ended.ended = true;
  CLobbyPeer peer(1, nullptr, "j");
  EXPECT_EQ(peer.ReadFrames(ended), ReadOutcome::kEnded);
}

TEST(LobbyPeer, SendQueuesPostWritesAndPartialWritesStayInOrder) {
  RecordingPoster poster;
  CLobbyPeer peer(5, &poster, "j");
  const uint8_t a[] = {1, 2, 3}, b[] = {4, 5}, c[] = {6};
  peer.Send(std::make_unique<CTransportPacket>(a, 3, 0x200), 0);
  peer.Send(std::make_unique<CTransportPacket>(b, 2, 0x200), 1);
  peer.Send(std::make_unique<CTransportPacket>(c, 1, 0x200), 3);  // no such channel
  ASSERT_EQ(poster.posted.size(), 2u);
  EXPECT_EQ(poster.posted[0], std::make_pair(5u, int32_t(kEventWrite)));
  ScriptStream s;
  s.budget = 11;  // the channel-1 frame (10 bytes) and one byte of the next header
  CPendingWrites pending;
  pending.Write(5, s, &peer);
  EXPECT_TRUE(pending.HasPending(5));
  peer.Send(std::make_unique<CTransportPacket>(c, 1, 0x200), 0);
  s.budget = SIZE_MAX;
  s.perCall = 4;  // one partial write of what waits, then nothing new may pass it
  pending.Write(5, s, &peer);
  s.perCall = SIZE_MAX;
  pending.Write(5, s, &peer);
  EXPECT_FALSE(pending.HasPending(5));
  std::vector<uint8_t> expected = Frame(1, {4, 5});
  for (auto f : {Frame(0, {1, 2, 3}), Frame(0, {6})}) expected.insert(expected.end(), f.begin(), f.end());
  EXPECT_EQ(s.out, expected);
}

TEST(LobbyPeer, GetNameWritesExactlySizeLessOne) {
  CLobbyPeer peer(1, nullptr, "j");
  char four[5];
  std::memset(four, 'X', sizeof four);
  peer.GetName(four, 4);
  EXPECT_EQ(std::string(four, 4), "jinX");
  char ten[11];
  std::memset(ten, 'X', sizeof ten);
  peer.GetName(ten, 10);
  EXPECT_EQ(std::string(ten, 10), std::string("jingle\0\0\0X", 10));
}
