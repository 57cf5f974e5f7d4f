// Fixed-size block pools.
#include "framework/core/FixedAlloc.h"

#include <cstring>

// Block sizes such as 20 leave links unaligned, so they are moved with memcpy.
static void* LoadLink(void* block) {
  void* next;
  std::memcpy(&next, block, sizeof(next));
  return next;
}

static void StoreLink(void* block, void* next) { std::memcpy(block, &next, sizeof(next)); }

void* CFixedAlloc::Alloc() {
  if (!m_pNodeFree) {
    CPlex* chunk = CPlex::Create(m_pBlocks, m_nBlockSize, m_nAllocSize);
    ++m_nChunks;
    // Pushed last to first, so the lowest block is handed out first.
    char* base = static_cast<char*>(chunk->data());
    for (size_t i = m_nBlockSize; i-- > 0;) {
      char* block = base + i * m_nAllocSize;
      StoreLink(block, m_pNodeFree);
      m_pNodeFree = block;
    }
  }
  void* p = m_pNodeFree;
  m_pNodeFree = LoadLink(p);
  return p;
}

void CFixedAlloc::Free(void* p) {
  if (!p) return;
  StoreLink(p, m_pNodeFree);
  m_pNodeFree = p;
}
