// Block chain of the containers and string pools.
#include "framework/core/CPlex.h"

#include <cstdlib>

#include "framework/core/ByteReader.h"
#include "framework/core/Exit.h"
#include "framework/core/Log.h"

// Keeps raw blocks in a chain whose head the caller holds: Create puts an uninitialised block in
// front of pHead, and FreeDataChain frees from the block it is called on to the end, leaving the
// caller's head pointer to be reset by the caller.
CPlex* CPlex::Create(CPlex*& pHead, size_t nMax, size_t cbElement) {
  size_t bytes = 0;
  if (!vortan::CheckedMul(nMax, cbElement, bytes) || bytes > SIZE_MAX - sizeof(CPlex)) {
    vortan::LogError("CPlex: a block of %zu elements of %zu bytes does not fit in memory", nMax,
                     cbElement);
    vortan::ExitProgram(1);
  }
  CPlex* p = static_cast<CPlex*>(std::malloc(sizeof(CPlex) + bytes));
  if (!p) {
    vortan::LogError("CPlex: out of memory for a block of %zu bytes", sizeof(CPlex) + bytes);
    vortan::ExitProgram(1);
  }
  p->pNext = pHead;
  pHead = p;
  return p;
}

void CPlex::FreeDataChain() {
  CPlex* p = this;
  while (p) {
    // The link lies in the block itself, so it is read before the free.
    CPlex* next = p->pNext;
    std::free(p);
    p = next;
  }
}
