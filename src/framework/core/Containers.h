// The shared containers: pointer and string lists, the pointer array, the string map, record arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "framework/core/CPlex.h"
#include "framework/core/CString.h"

// A place in a list or map handed to callers; null means none.
struct CPosition;
using POSITION = CPosition*;

namespace vortan::detail {

// The node bookkeeping that both lists share: nodes come from blocks of
// nBlockSize, are reused through a free chain, and every block goes back to
// the heap at once when the list becomes empty, so a list costs one heap
// call per block while it lives and nothing once it is emptied.
template <typename T>
class ListCore {
 public:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    T data;
  };

  explicit ListCore(int nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
  ListCore(const ListCore&) = delete;
  ListCore& operator=(const ListCore&) = delete;
  ~ListCore() { RemoveAll(); }

  // Nodes taken from the allocator together from the next new block on: a
  // caller about to add a known number asks for them in one block, then
  // sets the usual size back.
  void SetBlockSize(int nBlockSize) { m_nBlockSize = nBlockSize > 0 ? nBlockSize : 10; }
  int GetBlockSize() const { return m_nBlockSize; }

  int GetCount() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }

  POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
  POSITION GetTailPosition() const { return Pos(m_pNodeTail); }
  // The element at pos; pos moves to the next (resp. previous) node.
  T& GetNext(POSITION& pos) {
    CNode* node = Node(pos);
    pos = Pos(node->pNext);
    return node->data;
  }
  const T& GetNext(POSITION& pos) const {
    CNode* node = Node(pos);
    pos = Pos(node->pNext);
    return node->data;
  }
  T& GetPrev(POSITION& pos) {
    CNode* node = Node(pos);
    pos = Pos(node->pPrev);
    return node->data;
  }
  T& GetAt(POSITION pos) { return Node(pos)->data; }
  const T& GetAt(POSITION pos) const { return Node(pos)->data; }
  void SetAt(POSITION pos, const T& value) { Node(pos)->data = value; }
  // The end elements; the list must not be empty.
  T& GetHead() { return m_pNodeHead->data; }
  const T& GetHead() const { return m_pNodeHead->data; }
  T& GetTail() { return m_pNodeTail->data; }
  const T& GetTail() const { return m_pNodeTail->data; }

  POSITION AddHead(const T& value) {
    CNode* node = NewNode(nullptr, m_pNodeHead);
    node->data = value;
    if (m_pNodeHead)
      m_pNodeHead->pPrev = node;
    else
      m_pNodeTail = node;
    m_pNodeHead = node;
    return Pos(node);
  }
  POSITION AddTail(const T& value) {
    CNode* node = NewNode(m_pNodeTail, nullptr);
    node->data = value;
    if (m_pNodeTail)
      m_pNodeTail->pNext = node;
    else
      m_pNodeHead = node;
    m_pNodeTail = node;
    return Pos(node);
  }
  // The counts are taken first, so a list may be added to itself.
  void AddHeadList(const ListCore& other) {
    CNode* node = other.m_pNodeTail;
    for (int n = other.m_nCount; n > 0 && node; --n, node = node->pPrev) AddHead(node->data);
  }
  void AddTailList(const ListCore& other) {
    CNode* node = other.m_pNodeHead;
    for (int n = other.m_nCount; n > 0 && node; --n, node = node->pNext) AddTail(node->data);
  }
  POSITION InsertBefore(POSITION pos, const T& value) {
    if (!pos) return AddHead(value);
    CNode* old = Node(pos);
    CNode* node = NewNode(old->pPrev, old);
    node->data = value;
    if (old->pPrev)
      old->pPrev->pNext = node;
    else
      m_pNodeHead = node;
    old->pPrev = node;
    return Pos(node);
  }
  POSITION InsertAfter(POSITION pos, const T& value) {
    if (!pos) return AddTail(value);
    CNode* old = Node(pos);
    CNode* node = NewNode(old, old->pNext);
    node->data = value;
    if (old->pNext)
      old->pNext->pPrev = node;
    else
      m_pNodeTail = node;
    old->pNext = node;
    return Pos(node);
  }
  // Removing from an empty list is a caller error; it answers a cleared
  // element rather than touching memory that is not there.
  T RemoveHead() {
    if (!m_pNodeHead) return T();
    CNode* node = m_pNodeHead;
    T value = node->data;
    m_pNodeHead = node->pNext;
    if (m_pNodeHead)
      m_pNodeHead->pPrev = nullptr;
    else
      m_pNodeTail = nullptr;
    FreeNode(node);
    return value;
  }
  T RemoveTail() {
    if (!m_pNodeTail) return T();
    CNode* node = m_pNodeTail;
    T value = node->data;
    m_pNodeTail = node->pPrev;
    if (m_pNodeTail)
      m_pNodeTail->pNext = nullptr;
    else
      m_pNodeHead = nullptr;
    FreeNode(node);
    return value;
  }
  void RemoveAt(POSITION pos) {
    if (!pos) return;
    CNode* node = Node(pos);
    if (node == m_pNodeHead)
      m_pNodeHead = node->pNext;
    else
      node->pPrev->pNext = node->pNext;
    if (node == m_pNodeTail)
      m_pNodeTail = node->pPrev;
    else
      node->pNext->pPrev = node->pPrev;
    FreeNode(node);
  }
  void RemoveAll() {
    for (CNode* node = m_pNodeHead; node; node = node->pNext) node->data.~T();
    m_nCount = 0;
    m_pNodeHead = m_pNodeTail = m_pNodeFree = m_pFresh = nullptr;
    m_nFreshLeft = 0;
    if (m_pBlocks) m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
  }
  // The node at index i from the head; null outside 0 .. count - 1. The
  // walk starts from the nearer end.
  POSITION FindIndex(int i) const {
    if (i < 0 || i >= m_nCount) return nullptr;
    CNode* node;
    if (i <= (m_nCount - 1) / 2) {
      node = m_pNodeHead;
      while (i-- > 0) node = node->pNext;
    } else {
      node = m_pNodeTail;
      for (int back = m_nCount - 1 - i; back > 0; --back) node = node->pPrev;
    }
    return Pos(node);
  }

  // Blocks taken from the heap and not yet given back.
  int GetBlockCount() const {
    int n = 0;
    for (CPlex* p = m_pBlocks; p; p = p->pNext) ++n;
    return n;
  }

 protected:
  // A node at hand for the next addition: a freed one or one of the newest
  // block's untouched ones.
  bool HasNodeAtHand() const { return m_pNodeFree || m_nFreshLeft > 0; }
  // A new block of exactly n nodes (n > 0), outside the list until
  // SpliceTail takes it.
  CNode* NewNodeBlock(int n) {
    return static_cast<CNode*>(CPlex::Create(m_pBlocks, size_t(n), sizeof(CNode))->data());
  }
  // Appends the n nodes of a block whose data is set and whose inner links
  // run from nodes[0] to nodes[n - 1] in order; the outer two links are set
  // here.
  void SpliceTail(CNode* nodes, int n) {
    nodes[0].pPrev = m_pNodeTail;
    nodes[n - 1].pNext = nullptr;
    if (m_pNodeTail)
      m_pNodeTail->pNext = nodes;
    else
      m_pNodeHead = nodes;
    m_pNodeTail = nodes + (n - 1);
    m_nCount += n;
  }
  static CNode* Node(POSITION pos) { return reinterpret_cast<CNode*>(pos); }
  static POSITION Pos(CNode* node) { return reinterpret_cast<POSITION>(node); }
  CNode* HeadNode() const { return m_pNodeHead; }

 private:
  CNode* NewNode(CNode* pPrev, CNode* pNext) {
    // Freed nodes first, then the newest block's untouched ones in address
    // order (handed out by counting, so a long run of additions does not
    // walk a chain of free links first).
    CNode* node = m_pNodeFree;
    if (node) {
      m_pNodeFree = node->pNext;
    } else {
      if (m_nFreshLeft == 0) {
        CPlex* block = CPlex::Create(m_pBlocks, size_t(m_nBlockSize), sizeof(CNode));
        m_pFresh = static_cast<CNode*>(block->data());
        m_nFreshLeft = m_nBlockSize;
      }
      node = m_pFresh++;
      --m_nFreshLeft;
    }
    node->pPrev = pPrev;
    node->pNext = pNext;
    ++m_nCount;
    new (&node->data) T();
    return node;
  }
  void FreeNode(CNode* node) {
    node->data.~T();
    node->pNext = m_pNodeFree;
    m_pNodeFree = node;
    if (--m_nCount == 0) RemoveAll();
  }

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  int m_nCount = 0;
  CNode* m_pNodeFree = nullptr;
  CNode* m_pFresh = nullptr;  // the newest block's first node not yet handed out
  int m_nFreshLeft = 0;
  CPlex* m_pBlocks = nullptr;
  int m_nBlockSize;
};

}  // namespace vortan::detail

// A doubly linked list of untyped pointers; it never owns what they point
// at. Game code derives its typed lists from it, hence the virtual
// destructor.
class CPtrList : public vortan::detail::ListCore<void*> {
 public:
  explicit CPtrList(int nBlockSize = 10) : ListCore(nBlockSize) {}
  virtual ~CPtrList() = default;

  // The first node holding exactly p after startAfter (from the head when
  // startAfter is null); null when there is none.
  POSITION Find(void* p, POSITION startAfter = nullptr) const;

  // Appends pointers to the count elements of elementSize bytes each from
  // first on, in order, as count AddTail calls would. Nodes at hand (freed
  // ones, then the newest block's untouched ones) are taken first, as
  // AddTail takes them; the rest come from one new block of exactly their
  // number, written in one pass. A count of 0 or less adds nothing.
  void AddTailElements(void* first, size_t elementSize, int count);
};

// The same list holding strings, which it owns.
class CStringList : public vortan::detail::ListCore<CString> {
 public:
  explicit CStringList(int nBlockSize = 10) : ListCore(nBlockSize) {}
  virtual ~CStringList() = default;
};

// A growable array of pointer-sized values (pointers or IDs). The automatic
// growth step is size / 8 kept within 4 and 1024, so arrays grow in small
// steps while short and in large ones once long.
class CPtrArray {
 public:
  CPtrArray() = default;
  CPtrArray(const CPtrArray&) = delete;
  CPtrArray& operator=(const CPtrArray&) = delete;
  virtual ~CPtrArray();

  int GetSize() const { return m_nSize; }
  int GetUpperBound() const { return m_nSize - 1; }
  // Elements allocated.
  int GetMaxSize() const { return m_nMaxSize; }
  void** GetData() { return m_pData; }
  void* const* GetData() const { return m_pData; }
  // Direct element access; i must lie inside the array.
  void* GetAt(int i) const { return m_pData[i]; }
  void SetAt(int i, void* p) { m_pData[i] = p; }
  void*& operator[](int i) { return m_pData[i]; }
  void* operator[](int i) const { return m_pData[i]; }

  // A grow-by of -1 keeps the stored step; 0 selects the automatic one. A
  // negative size counts as 0.
  void SetSize(int nNewSize, int nGrowBy = -1);
  void RemoveAll() { SetSize(0); }
  void SetAtGrow(int i, void* p);
  // Appends p and answers its index.
  int Add(void* p);
  // count copies of p from index i; i at or beyond the end grows the array
  // to i + count first.
  void InsertAt(int i, void* p, int nCount = 1);
  // Removes count elements at i; a range outside the array is cut to it.
  void RemoveAt(int i, int nCount = 1);

 private:
  void** m_pData = nullptr;
  int m_nSize = 0;
  int m_nMaxSize = 0;
  int m_nGrowBy = 0;
};

// A chained hash map from string to string. Keys compare exactly (case
// matters); the bucket is h = h * 33 + byte (bytes signed) modulo the bucket
// count. Iteration runs by bucket, and within a bucket the latest key comes
// first, which callers that print maps rely on.
class CMapStringToString {
 public:
  struct CAssoc {
    CAssoc* pNext;
    uint32_t nHashValue;  // the bucket index
    CString key;
    CString value;
  };

  explicit CMapStringToString(int nBlockSize = 10)
      : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
  CMapStringToString(const CMapStringToString&) = delete;
  CMapStringToString& operator=(const CMapStringToString&) = delete;
  virtual ~CMapStringToString();

  int GetCount() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  int GetHashTableSize() const { return int(m_nHashTableSize); }
  // Sets the bucket count; only while the map is empty (the default is 17).
  void InitHashTable(int nHashSize);

  // The value slot of key, created empty when absent.
  CString& operator[](const char* key);
  void SetAt(const char* key, const char* value) { (*this)[key] = value; }
  // True, with a copy of the value, when key is present.
  bool Lookup(const char* key, CString& rValue) const;
  // The value of key in place, or null when absent (valid until the map
  // changes); `hash` is HashKey(key), for a caller that keeps it.
  const CString* PLookup(const char* key) const { return PLookup(key, HashKey(key)); }
  const CString* PLookup(const char* key, uint32_t hash) const;
  bool RemoveKey(const char* key);
  void RemoveAll();

  // Null for an empty map, otherwise the place before the first association.
  POSITION GetStartPosition() const;
  // Gives the association at pos and moves pos to the next one (null after
  // the last).
  void GetNextAssoc(POSITION& pos, CString& rKey, CString& rValue) const;

  static uint32_t HashKey(const char* key);

 private:
  CAssoc* GetAssocAt(const char* key, uint32_t& nHash) const;
  CAssoc* NewAssoc();
  void FreeAssoc(CAssoc* pAssoc);

  CAssoc** m_pHashTable = nullptr;
  uint32_t m_nHashTableSize = 17;
  int m_nCount = 0;
  CAssoc* m_pFreeList = nullptr;
  CPlex* m_pBlocks = nullptr;
  int m_nBlockSize;
};

namespace vortan {

// Records of the resource manager's plain arrays, which hold strings beside
// plain words. The arrays are raw memory grown like CPtrArray, so their
// records are built and torn down explicitly.
struct StringTripleRecord {
  CString first;
  CString second;
  CString third;
};
struct StringWordRecord {
  CString text;
  int32_t word;
};

// Builds n records in raw memory: zero-filled, then every string empty.
void ConstructStringTripleRecords(void* records, int n);
void ConstructStringWordRecords(void* records, int n);
// Destroys the strings of n records built by ConstructStringTripleRecords.
void DestroyStringTripleRecords(StringTripleRecord* records, int n);

}  // namespace vortan
