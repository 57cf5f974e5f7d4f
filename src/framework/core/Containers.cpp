// Pointer list search, the pointer array's growth, the string map and the record arrays.
#include "framework/core/Containers.h"

#include <cstdlib>
#include <cstring>

#include "framework/core/ByteReader.h"
#include "framework/core/Exit.h"
#include "framework/core/Log.h"

namespace {

// An element count whose memory cannot exist is a caller error that would
// otherwise corrupt memory; it stops the program.
void* AllocElements(size_t count, size_t size, const char* what) {
  size_t bytes = 0;
  void* p = nullptr;
  if (vortan::CheckedMul(count, size, bytes)) p = std::malloc(bytes ? bytes : 1);
  if (!p) {
    vortan::LogError("%s: out of memory for %zu elements", what, count);
    vortan::ExitProgram(1);
  }
  return p;
}

}  // namespace

// ---- CPtrList ----

POSITION CPtrList::Find(void* p, POSITION startAfter) const {
  CNode* node = startAfter ? Node(startAfter)->pNext : HeadNode();
  for (; node; node = node->pNext)
    if (node->data == p) return Pos(node);
  return nullptr;
}

namespace {

using PtrNode = vortan::detail::ListCore<void*>::CNode;
static_assert(sizeof(PtrNode) == 3 * sizeof(uintptr_t), "a node is three words");

// Two words as one vector, written with one store.
using WordPair = uintptr_t __attribute__((vector_size(2 * sizeof(uintptr_t))));

// Fills a block of n nodes at a = nodes: node k sits at a + k * w (w the
// node's size) and holds {next a + (k + 1) * w, previous a + (k - 1) * w,
// data d + k * step}, so every word follows from k alone. Two nodes are six
// words, three pairs of them, and each pair grows by a fixed amount from
// pair of nodes to the next: the block goes out in stores of two words with
// nothing carried from node to node but three additions. This is the bulk of
// building a long list of array elements; written node by node (three word
// stores each) it took about one and a half times as long. The first node's previous and
// the last node's next link are left for SpliceTail.
void FillElementNodes(PtrNode* nodes, int n, uintptr_t d, uintptr_t step) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(nodes), w = sizeof(PtrNode);
  WordPair first = {a + w, a - w}, second = {d, a + 2 * w}, third = {a, d + step};
  const WordPair growFirst = {2 * w, 2 * w}, growSecond = {2 * step, 2 * w}, growThird = {2 * w, 2 * step};
  auto* out = reinterpret_cast<unsigned char*>(nodes);
  int k = 0;
  for (; k + 1 < n; k += 2, out += 2 * w) {
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + sizeof first, &second, sizeof second);
    std::memcpy(out + 2 * sizeof first, &third, sizeof third);
    first += growFirst;
    second += growSecond;
    third += growThird;
  }
  if (k < n) {  // an odd count: the last node alone
    if (k > 0) nodes[k].pPrev = &nodes[k - 1];
    nodes[k].data = reinterpret_cast<void*>(d + uintptr_t(k) * step);
  }
}

}  // namespace

void CPtrList::AddTailElements(void* first, size_t elementSize, int count) {
  const uintptr_t base = reinterpret_cast<uintptr_t>(first);
  int i = 0;
  for (; i < count && HasNodeAtHand(); ++i) AddTail(reinterpret_cast<void*>(base + uintptr_t(i) * elementSize));
  if (i >= count) return;
  const int n = count - i;
  CNode* nodes = NewNodeBlock(n);
  FillElementNodes(nodes, n, base + uintptr_t(i) * elementSize, elementSize);
  SpliceTail(nodes, n);
}

// ---- CPtrArray ----

CPtrArray::~CPtrArray() { std::free(m_pData); }

void CPtrArray::SetSize(int nNewSize, int nGrowBy) {
  if (nGrowBy != -1) m_nGrowBy = nGrowBy;
  if (nNewSize < 0) nNewSize = 0;
  if (nNewSize == 0) {
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = m_nMaxSize = 0;
  } else if (!m_pData) {
    m_pData = static_cast<void**>(AllocElements(size_t(nNewSize), sizeof(void*), "CPtrArray"));
    std::memset(m_pData, 0, size_t(nNewSize) * sizeof(void*));
    m_nSize = m_nMaxSize = nNewSize;
  } else if (nNewSize <= m_nMaxSize) {
    if (nNewSize > m_nSize)
      std::memset(m_pData + m_nSize, 0, size_t(nNewSize - m_nSize) * sizeof(void*));
    m_nSize = nNewSize;
  } else {
    int64_t step = m_nGrowBy;
    if (step <= 0) {
      step = m_nSize / 8;
      step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
    }
    int64_t newMax = int64_t(m_nMaxSize) + step;
    if (newMax < nNewSize) newMax = nNewSize;
    if (newMax > INT32_MAX) newMax = INT32_MAX;
    void** pNewData =
        static_cast<void**>(AllocElements(size_t(newMax), sizeof(void*), "CPtrArray"));
    std::memcpy(pNewData, m_pData, size_t(m_nSize) * sizeof(void*));
    std::memset(pNewData + m_nSize, 0, size_t(nNewSize - m_nSize) * sizeof(void*));
    std::free(m_pData);
    m_pData = pNewData;
    m_nSize = nNewSize;
    m_nMaxSize = int(newMax);
  }
}

void CPtrArray::SetAtGrow(int i, void* p) {
  if (i < 0) return;
  if (i >= m_nSize) SetSize(i + 1);
  m_pData[i] = p;
}

int CPtrArray::Add(void* p) {
  int i = m_nSize;
  SetAtGrow(i, p);
  return i;
}

void CPtrArray::InsertAt(int i, void* p, int nCount) {
  if (i < 0 || nCount <= 0) return;
  if (int64_t(i) + nCount > INT32_MAX || int64_t(m_nSize) + nCount > INT32_MAX) {
    vortan::LogError("CPtrArray: inserting %d elements at %d passes the largest size", nCount, i);
    return;
  }
  if (i >= m_nSize) {
    SetSize(i + nCount);
  } else {
    int nOldSize = m_nSize;
    SetSize(m_nSize + nCount);
    std::memmove(m_pData + i + nCount, m_pData + i, size_t(nOldSize - i) * sizeof(void*));
    std::memset(m_pData + i, 0, size_t(nCount) * sizeof(void*));
  }
  for (int k = 0; k < nCount; ++k) m_pData[i + k] = p;
}

void CPtrArray::RemoveAt(int i, int nCount) {
  if (i < 0 || i >= m_nSize || nCount <= 0) return;
  if (nCount > m_nSize - i) nCount = m_nSize - i;
  int nMoveCount = m_nSize - (i + nCount);
  if (nMoveCount)
    std::memmove(m_pData + i, m_pData + i + nCount, size_t(nMoveCount) * sizeof(void*));
  m_nSize -= nCount;
}

// ---- CMapStringToString ----

namespace {
// The position before the first association; never dereferenced.
const POSITION kBeforeStart = reinterpret_cast<POSITION>(intptr_t(-1));
}  // namespace

CMapStringToString::~CMapStringToString() { RemoveAll(); }

uint32_t CMapStringToString::HashKey(const char* key) {
  uint32_t h = 0;
  if (key)
    for (; *key; ++key) h = h * 33u + uint32_t(int32_t(static_cast<int8_t>(*key)));
  return h;
}

void CMapStringToString::InitHashTable(int nHashSize) {
  if (m_nCount != 0 || nHashSize < 1) return;
  std::free(m_pHashTable);
  m_pHashTable = nullptr;
  m_nHashTableSize = uint32_t(nHashSize);
}

CMapStringToString::CAssoc* CMapStringToString::GetAssocAt(const char* key,
                                                           uint32_t& nHash) const {
  nHash = HashKey(key) % m_nHashTableSize;
  if (!m_pHashTable) return nullptr;
  if (!key) key = "";
  for (CAssoc* a = m_pHashTable[nHash]; a; a = a->pNext)
    if (std::strcmp(a->key, key) == 0) return a;
  return nullptr;
}

CMapStringToString::CAssoc* CMapStringToString::NewAssoc() {
  if (!m_pFreeList) {
    CPlex* block = CPlex::Create(m_pBlocks, size_t(m_nBlockSize), sizeof(CAssoc));
    CAssoc* assocs = static_cast<CAssoc*>(block->data());
    for (int i = m_nBlockSize; i-- > 0;) {
      assocs[i].pNext = m_pFreeList;
      m_pFreeList = &assocs[i];
    }
  }
  CAssoc* a = m_pFreeList;
  m_pFreeList = m_pFreeList->pNext;
  ++m_nCount;
  new (&a->key) CString();
  new (&a->value) CString();
  return a;
}

void CMapStringToString::FreeAssoc(CAssoc* a) {
  a->key.~CString();
  a->value.~CString();
  a->pNext = m_pFreeList;
  m_pFreeList = a;
  if (--m_nCount == 0) RemoveAll();
}

CString& CMapStringToString::operator[](const char* key) {
  uint32_t nHash;
  CAssoc* a = GetAssocAt(key, nHash);
  if (!a) {
    if (!m_pHashTable) {
      m_pHashTable = static_cast<CAssoc**>(
          AllocElements(m_nHashTableSize, sizeof(CAssoc*), "CMapStringToString"));
      std::memset(m_pHashTable, 0, sizeof(CAssoc*) * m_nHashTableSize);
    }
    a = NewAssoc();
    a->nHashValue = nHash;
    a->key = key;
    a->pNext = m_pHashTable[nHash];
    m_pHashTable[nHash] = a;
  }
  return a->value;
}

bool CMapStringToString::Lookup(const char* key, CString& rValue) const {
  uint32_t nHash;
  CAssoc* a = GetAssocAt(key, nHash);
  if (!a) return false;
  rValue = a->value;
  return true;
}

const CString* CMapStringToString::PLookup(const char* key, uint32_t hash) const {
  if (!m_pHashTable) return nullptr;
  if (!key) key = "";
  for (CAssoc* a = m_pHashTable[hash % m_nHashTableSize]; a; a = a->pNext)
    if (std::strcmp(a->key, key) == 0) return &a->value;
  return nullptr;
}

bool CMapStringToString::RemoveKey(const char* key) {
  if (!m_pHashTable) return false;
  if (!key) key = "";
  CAssoc** link = &m_pHashTable[HashKey(key) % m_nHashTableSize];
  for (CAssoc* a = *link; a; link = &a->pNext, a = a->pNext) {
    if (std::strcmp(a->key, key) == 0) {
      *link = a->pNext;
      FreeAssoc(a);
      return true;
    }
  }
  return false;
}

void CMapStringToString::RemoveAll() {
  if (m_pHashTable) {
    for (uint32_t b = 0; b < m_nHashTableSize; ++b) {
      for (CAssoc* a = m_pHashTable[b]; a; a = a->pNext) {
        a->key.~CString();
        a->value.~CString();
      }
    }
    std::free(m_pHashTable);
    m_pHashTable = nullptr;
  }
  m_nCount = 0;
  m_pFreeList = nullptr;
  if (m_pBlocks) m_pBlocks->FreeDataChain();
  m_pBlocks = nullptr;
}

POSITION CMapStringToString::GetStartPosition() const {
  return m_nCount == 0 ? nullptr : kBeforeStart;
}

void CMapStringToString::GetNextAssoc(POSITION& pos, CString& rKey, CString& rValue) const {
  if (!pos || !m_pHashTable) {
    pos = nullptr;
    return;
  }
  CAssoc* a = reinterpret_cast<CAssoc*>(pos);
  if (pos == kBeforeStart) {
    a = nullptr;
    for (uint32_t b = 0; b < m_nHashTableSize && !a; ++b) a = m_pHashTable[b];
    if (!a) {
      pos = nullptr;
      return;
    }
  }
  CAssoc* next = a->pNext;
  for (uint32_t b = a->nHashValue + 1; !next && b < m_nHashTableSize; ++b) next = m_pHashTable[b];
  pos = reinterpret_cast<POSITION>(next);
  rKey = a->key;
  rValue = a->value;
}

// ---- record arrays ----

namespace vortan {

void ConstructStringTripleRecords(void* records, int n) {
  if (!records || n <= 0) return;
  std::memset(records, 0, sizeof(StringTripleRecord) * size_t(n));
  auto* r = static_cast<StringTripleRecord*>(records);
  for (int i = 0; i < n; ++i) new (&r[i]) StringTripleRecord();
}

void ConstructStringWordRecords(void* records, int n) {
  if (!records || n <= 0) return;
  std::memset(records, 0, sizeof(StringWordRecord) * size_t(n));
  auto* r = static_cast<StringWordRecord*>(records);
  for (int i = 0; i < n; ++i) new (&r[i]) StringWordRecord{CString(), 0};
}

void DestroyStringTripleRecords(StringTripleRecord* records, int n) {
  if (!records) return;
  for (int i = 0; i < n; ++i) records[i].~StringTripleRecord();
}

}  // namespace vortan
