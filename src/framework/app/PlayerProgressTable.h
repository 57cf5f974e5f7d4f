// The load and save progress of this machine and of the other players of a session.
#pragma once

#include <cstdint>

// The record through which the machines of a session exchange their load and
// save progress. The network code fills it; field meanings are the progress
// message's (A, B, C, D, E, F). One byte marks the progress display shown.
struct CPlayerProgressTable {
  struct Slot {
    int32_t a = 0;
    int32_t b = 0;
    uint8_t c = 0;
    int32_t d = 0;
  };

  int32_t ownF = 255;
  int32_t ownA = 0;
  int32_t ownB = 0;
  uint8_t ownC = 0;
  int32_t ownD = 0;
  uint8_t ownE = 0;
  Slot players[6];
  uint8_t displayShown = 0;

  // Store a received value into the slot of player index 0..5; other
  // indices are ignored (they come from the network).
  void SetA(int32_t player, int32_t v) { if (Valid(player)) players[player].a = v; }
  void SetB(int32_t player, int32_t v) { if (Valid(player)) players[player].b = v; }
  void SetC(int32_t player, uint8_t v) { if (Valid(player)) players[player].c = v; }
  void SetD(int32_t player, int32_t v) { if (Valid(player)) players[player].d = v; }

 private:
  static bool Valid(int32_t player) { return player >= 0 && player < 6; }
};
