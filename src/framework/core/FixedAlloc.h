// CFixedAlloc: a pool of equal-sized blocks, the home of short string buffers.
#pragma once

#include <cstddef>

#include "framework/core/CPlex.h"

// Hands out blocks of one size from chunks of many; freed blocks go back to
// the pool's free chain and chunks stay until the process ends, so a string
// of a common size costs no heap call after the first chunk. Constant-built
// and never destroyed, so strings built and freed during static construction
// and destruction always find their pool.
class CFixedAlloc {
 public:
  constexpr CFixedAlloc(size_t nAllocSize, size_t nBlockSize)
      : m_nAllocSize(nAllocSize), m_nBlockSize(nBlockSize) {}

  void* Alloc();
  void Free(void* p);

  size_t GetAllocSize() const { return m_nAllocSize; }
  // Chunks taken from the heap so far.
  size_t GetChunkCount() const { return m_nChunks; }

 private:
  size_t m_nAllocSize;  // bytes per block
  size_t m_nBlockSize;  // blocks per chunk
  void* m_pNodeFree = nullptr;
  CPlex* m_pBlocks = nullptr;
  size_t m_nChunks = 0;
};
