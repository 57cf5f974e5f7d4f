// CPlex: the chain of raw blocks under the lists, the map and the string pools.
#pragma once

#include <cstddef>

// One block is one heap allocation: an 8-byte header linking to the next
// block, then room for nMax elements of cbElement bytes. Blocks are pushed at
// the head of a chain and freed only all at once, which keeps node and
// string allocation to one heap call per block.
struct CPlex {
  CPlex* pNext;

  void* data() { return this + 1; }

  // Pushes a new block at the head of the chain and returns it. An element
  // count whose size overflows stops the program (it is a caller error).
  static CPlex* Create(CPlex*& pHead, size_t nMax, size_t cbElement);
  // Frees this block and every block after it.
  void FreeDataChain();
};
static_assert(sizeof(CPlex) == 8, "block header is one pointer");
