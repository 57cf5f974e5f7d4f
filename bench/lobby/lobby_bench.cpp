// 1 MiB packets through the lobby peer's framing over a reliable libnice pair, against the bare pair in the same run.
#include <benchmark/benchmark.h>
#include <nice/agent.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "net/lobby/LobbyPeer.h"

namespace {

using namespace vortan::lobby;

// Two reliable agents on 127.0.0.1 in one main context, their session
// descriptions swapped directly; received bytes are kept per side.
struct Pair {
  // All libnice callbacks below run inside iterations of this private context, on the thread that
  // polls it, so the flags and queues need no lock.
  GMainContext* ctx = g_main_context_new();
  NiceAgent* agent[2] = {};
  guint stream[2] = {};
  bool gathered[2] = {}, ready[2] = {};
  std::deque<uint8_t> in[2];
  bool ok = false;

  static void OnGathered(NiceAgent* a, guint, gpointer self) {
    auto* p = static_cast<Pair*>(self);
    // The comparison gives the side's index: false is 0 for the first agent, true is 1 for the
    // second. While agent[1] is still null, the first agent still maps to 0.
    p->gathered[a == p->agent[1]] = true;
  }
  static void OnState(NiceAgent* a, guint, guint, guint state, gpointer self) {
    auto* p = static_cast<Pair*>(self);
    // The flag is only ever set, so a later change of state does not take it back.
    if (state == NICE_COMPONENT_STATE_READY) p->ready[a == p->agent[1]] = true;
  }
  static void OnReceive(NiceAgent* a, guint, guint, guint len, gchar* buf, gpointer self) {
    auto* p = static_cast<Pair*>(self);
    auto& q = p->in[a == p->agent[1]];
    // The bytes are copied because libnice's buffer is valid only during the callback.
    q.insert(q.end(), reinterpret_cast<uint8_t*>(buf), reinterpret_cast<uint8_t*>(buf) + len);
  }
  void Iterate() {
    for (int i = 0; i < 64 && g_main_context_iteration(ctx, FALSE); ++i) {
    }
  }
  // Polls without blocking until `done` answers true or `ms` runs out. `done` is called before
  // every context iteration, so it may itself carry the work forward, as the transfers below do by
  // sending in it. It is tested ahead of the clock, so a condition met just at the deadline still
  // counts as success.
  template <typename F>
  bool Until(F done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      g_main_context_iteration(ctx, FALSE);
    }
    return true;
  }
  // Gathering, description swap and connection must follow in this order. A timeout while
  // gathering returns early and leaves `ok` false, which the benchmark checks before using the
  // pair.
  Pair() {
    for (int i = 0; i < 2; ++i) {
      agent[i] = nice_agent_new_reliable(ctx, NICE_COMPATIBILITY_RFC5245);
      // ICE needs one controlling and one controlled agent: side 0 controls and side 1 does not.
      g_object_set(agent[i], "controlling-mode", i == 0, "upnp", FALSE, "ice-tcp", FALSE, nullptr);
      NiceAddress a;
      nice_address_init(&a);
      nice_address_set_from_string(&a, "127.0.0.1");
      // Naming a local address keeps the agent from gathering on the machine's other interfaces.
      nice_agent_add_local_address(agent[i], &a);
      stream[i] = nice_agent_add_stream(agent[i], 1);
      // The handlers and the receive callback are in place before gathering starts, so no event
      // can be missed.
      g_signal_connect(agent[i], "candidate-gathering-done", G_CALLBACK(&Pair::OnGathered), this);
      g_signal_connect(agent[i], "component-state-changed", G_CALLBACK(&Pair::OnState), this);
      nice_agent_attach_recv(agent[i], stream[i], 1, ctx, &Pair::OnReceive, this);
      nice_agent_gather_candidates(agent[i], stream[i]);
    }
    // The descriptions carry the candidates found so far, so both sides must have finished
    // gathering before they are generated.
    if (!Until([&] { return gathered[0] && gathered[1]; })) return;
    for (int i = 0; i < 2; ++i) {
      gchar* sdp = nice_agent_generate_local_sdp(agent[i]);
      // Index 1 - i crosses the descriptions: side 0's goes to agent 1 and side 1's to agent 0.
      nice_agent_parse_remote_sdp(agent[1 - i], sdp);
      g_free(sdp);
    }
    ok = Until([&] { return ready[0] && ready[1]; });
  }
  ~Pair() {
    for (NiceAgent* a : agent)
      if (a) g_object_unref(a);
    // Sources still pending after the agents are released run here, while the members they may
    // reach still exist.
    while (g_main_context_iteration(ctx, FALSE)) {
    }
    g_main_context_unref(ctx);
  }
};

// Side i of the pair as the framing's stream.
struct Side : ILobbyStream {
  Pair& p;
  int i;
  Side(Pair& pair, int side) : p(pair), i(side) {}
  // Hands over what has arrived, up to `size`. With 5 bytes queued and room for 3, it reads 3 and
  // reports success, leaving 2. An empty queue gives 0 bytes and kStreamBlock.
  StreamResult Read(uint8_t* buffer, size_t size, size_t& read) override {
    auto& q = p.in[i];
    read = std::min(size, q.size());
    std::copy_n(q.begin(), read, buffer);
    q.erase(q.begin(), q.begin() + std::ptrdiff_t(read));
    return read ? kStreamSuccess : kStreamBlock;
  }
  // One call offers at most 1 MiB. A partial send also reports kStreamBlock, so the caller must go
  // by `written`: of 1,500,000 bytes at most 1,048,576 go, and the result is kStreamBlock. A
  // negative return from libnice counts as 0 written.
  StreamResult Write(const uint8_t* bytes, size_t size, size_t& written) override {
    const gint n = nice_agent_send(p.agent[i], p.stream[i], 1, guint(std::min<size_t>(size, 1 << 20)),
                                   reinterpret_cast<const gchar*>(bytes));
    written = n > 0 ? size_t(n) : 0;
    return written == size ? kStreamSuccess : kStreamBlock;
  }
};

constexpr size_t kPacket = 1 << 20;

// One packet over the bare pair: written as the stream takes it.
bool Bare(Pair& p, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  return p.Until([&] {
    // Each poll offers the unsent tail again. A full send buffer takes nothing and leaves `sent`
    // as it is, and the context iteration between polls lets the buffer drain.
    if (sent < bytes.size()) {
      const gint n = nice_agent_send(p.agent[0], p.stream[0], 1, guint(bytes.size() - sent),
                                     reinterpret_cast<const gchar*>(bytes.data() + sent));
      if (n > 0) sent += size_t(n);
    }
    if (p.in[1].size() < bytes.size()) return false;
    // Completion is judged by queue size, so the queue must be empty again before the next
    // transfer.
    p.in[1].clear();
    return true;
  });
}

// One packet through the peer's send queue, its frame and the assembler.
bool Framed(Pair& p, const std::vector<uint8_t>& bytes, CLobbyPeer& sender, CLobbyPeer& receiver,
            CPendingWrites& pending) {
  Side out(p, 0), in(p, 1);
  sender.Send(std::make_unique<CTransportPacket>(bytes.data(), bytes.size(), 0x200), 0);
  return p.Until([&] {
    // Sending and receiving share each poll, because a packet larger than the stream takes at once
    // needs many rounds of both.
    pending.Write(1, out, &sender);
    receiver.ReadFrames(in);
    if (receiver.PeekSize() == 0) return false;
    // Only the length is compared, not the contents. A different length does not end the wait.
    return receiver.TakeReceived0()->Size() == bytes.size();
  });
}

struct NoPoster : IStreamEventPoster {
  void PostStreamEvent(uint32_t, int32_t, int32_t) override {}
};

void BM_LobbyFramingAgainstBareNice(benchmark::State& state) {
  Pair pair;
  if (!pair.ok) {
    state.SkipWithError("the libnice pair did not connect");
    return;
  }
  std::vector<uint8_t> bytes(kPacket);
  // The pattern wraps at 256: byte 8 is 248, and byte 9 is 279 - 256 = 23.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31);
  NoPoster poster;
  // Both peers and the pending writes live across all iterations, so their construction is not
  // timed.
  CLobbyPeer sender(1, &poster, "a"), receiver(2, &poster, "b");
  CPendingWrites pending;
  double bare = 0, framed = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!Bare(pair, bytes)) state.SkipWithError("bare transfer stalled");
    const auto t1 = std::chrono::steady_clock::now();
    if (!Framed(pair, bytes, sender, receiver, pending)) state.SkipWithError("framed transfer stalled");
    const auto t2 = std::chrono::steady_clock::now();
    bare += std::chrono::duration<double>(t1 - t0).count();
    framed += std::chrono::duration<double>(t2 - t1).count();
    // Only the framed transfer becomes the benchmark's time. The bare one runs in the same
    // iteration but shows up only in the counters.
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPacket));
  // Total seconds become mean milliseconds: 0.08 s over 8 iterations gives 10.
  state.counters["bare_ms"] = 1000 * bare / double(state.iterations());
  state.counters["framed_ms"] = 1000 * framed / double(state.iterations());
  // Above 1: the framing costs more than the bare stream.
  state.counters["framed_over_bare"] = bare > 0 ? framed / bare : 0;
}
BENCHMARK(BM_LobbyFramingAgainstBareNice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
