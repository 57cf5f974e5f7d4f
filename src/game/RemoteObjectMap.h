// CRemoteObjectMap: the translation between other machines' object IDs and this machine's.
#pragma once

#include <cstdint>

// In a session every machine issues its own IDs; the map pairs (player,
// that player's ID) with the local ID. Nothing is kept outside a session,
// and the multiplayer object map that fills it in is a later piece of work:
// this form takes the registry's calls and keeps nothing, so every Find
// answers -1.
class CRemoteObjectMap {
 public:
  explicit CRemoteObjectMap(int32_t chains = 100) : m_nChains(chains) {}

  // (player, remote ID) -> local ID.
  void Insert(int32_t player, int32_t remoteId, int32_t localId) { (void)player, (void)remoteId, (void)localId; }
  // The same for an object this machine made.
  void AddLocal(int32_t player, int32_t remoteId, int32_t localId) { (void)player, (void)remoteId, (void)localId; }
  // Every pairing that maps to the local ID goes.
  void Remove(int32_t localId) { (void)localId; }
  int32_t Find(int32_t player, int32_t remoteId) const { return (void)player, (void)remoteId, -1; }
  void Clear() {}

  int32_t m_nChains;
};
