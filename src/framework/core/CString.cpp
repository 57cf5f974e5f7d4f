// Reference-counted strings: buffers, sharing, copy-on-write and the text operations.
#include "framework/core/CString.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/core/Exit.h"
#include "framework/core/FixedAlloc.h"
#include "framework/core/Log.h"
#include "render/font/text/TextUtf8.h"

// Holds each text in a buffer behind a small header, with the handle pointing at the bytes. The
// count in the header steers everything: 1 or more is the number of handles, -1 marks a locked
// buffer, and special values mark shared and borrowed records, which are never freed here. Copies
// share a counted buffer; writers first call CopyBeforeWrite, AllocBeforeWrite or GetBuffer to get
// one of their own. Empty strings without a buffer all point at this one static record, so code
// must compare with EmptyData() before it writes a length or a zero byte.
constinit CString::EmptyBuffer CString::s_emptyBuffer = {{{-1}, 0, 0}, 0};

CStringData* CString::EmptyData() { return &s_emptyBuffer.header; }

// A threshold and not an exact match: the -1 of a locked buffer or of the empty record stays
// outside it.
bool CString::IsBorrowed(const CStringData* pData) {
  return pData->nRefs.load(std::memory_order_relaxed) < kBorrowedRefs / 2;
}

namespace {

// Capacity classes and their pools: a block holds the header, the capacity
// and the zero byte, rounded up to 4.
constexpr int kPoolCount = 9;
constexpr int kClassCapacity[kPoolCount] = {4, 8, 16, 32, 64, 128, 256, 512, 768};
// For a capacity of 8 this is 12 + 8 + 1 = 21 bytes, rounded up to 24.
constexpr size_t BlockBytes(int capacity) {
  return (sizeof(CStringData) + size_t(capacity) + 1 + 3) & ~size_t(3);
}
constinit CFixedAlloc g_pools[kPoolCount] = {
    {BlockBytes(4), 1024},  {BlockBytes(8), 512},   {BlockBytes(16), 256},
    {BlockBytes(32), 256},  {BlockBytes(64), 256},  {BlockBytes(128), 128},
    {BlockBytes(256), 64},  {BlockBytes(512), 32},  {BlockBytes(768), 32},
};
static_assert(BlockBytes(4) == 20 && BlockBytes(768) == 784);

// Picks the smallest class that holds the capacity: 20 gives the class of 32. Above 768 the answer
// is -1, and the buffer comes from malloc.
int PoolIndex(int capacity) {
  for (int i = 0; i < kPoolCount; ++i)
    if (capacity <= kClassCapacity[i]) return i;
  return -1;
}

// The largest length whose heap buffer size (length + 13) still fits an int.
constexpr int64_t kMaxLength = INT32_MAX - int64_t(sizeof(CStringData)) - 1;

// A string that would pass 2 GB cannot be represented in the 32-bit header;
// going on would corrupt memory, so this is a fatal stop.
int CheckedLength(int64_t length) {
  if (length < 0 || length > kMaxLength) {
    vortan::LogError("CString: a text of %lld bytes does not fit in a string",
                     static_cast<long long>(length));
    vortan::ExitProgram(1);
  }
  return static_cast<int>(length);
}

int SafeLength(const char* psz) {
  return psz ? CheckedLength(static_cast<int64_t>(std::strlen(psz))) : 0;
}

// Space and the control characters from tab to carriage return, whatever the locale. The parameter
// is unsigned so that bytes from 0x80 up do not turn negative.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// True when p points into [begin, begin + size].
bool PointsInto(const char* p, const char* begin, int size) {
  // The addresses are compared as integers, because ordering pointers into unrelated objects has
  // no defined result. The end is included, as the terminating zero may sit there.
  auto v = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(begin);
  return p && v >= b && v <= b + uintptr_t(size);
}

}  // namespace

// ---- buffers ----

void CString::Init() { m_pchData = EmptyData()->data(); }

// Points the handle at a new buffer with a count of 1 and the length already set to nLen; the
// bytes before the final zero are not initialised. The old buffer is not released, so a caller
// that had one must keep its header and release it afterwards.
void CString::AllocBuffer(int nLen) {
  if (nLen <= 0) {
    Init();
    return;
  }
  CheckedLength(nLen);
  int pool = PoolIndex(nLen);
  int capacity = pool >= 0 ? kClassCapacity[pool] : nLen;
  void* mem = pool >= 0 ? g_pools[pool].Alloc()
                        : std::malloc(sizeof(CStringData) + size_t(nLen) + 1);
  if (!mem) {
    vortan::LogError("CString: out of memory for a text of %d bytes", nLen);
    vortan::ExitProgram(1);
  }
  CStringData* pData = new (mem) CStringData{{1}, nLen, capacity};
  pData->data()[nLen] = '\0';
  m_pchData = pData->data();
}

void CString::FreeData(CStringData* pData) {
  // The capacity alone tells where the block came from: pooled buffers carry their exact class
  // capacity, and malloc'ed ones are always above 768. Changing nAllocLength on a live buffer
  // would send it back to the wrong place.
  int pool = PoolIndex(pData->nAllocLength);
  pData->~CStringData();
  if (pool >= 0)
    g_pools[pool].Free(pData);
  else
    std::free(pData);
}

void CString::Release(CStringData* pData) {
  // These records are not heap blocks. The empty one has the count -1, which the test below would
  // take for a buffer to free.
  if (pData == EmptyData() || IsBorrowed(pData) || IsShared(pData)) return;
  // A count of 1 is this handle's alone: no other can change it, so the
  // buffer goes without the locked decrement, which would also hold up every
  // load after it.
  if (pData->nRefs.load(std::memory_order_acquire) == 1 ||
      pData->nRefs.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0)
    FreeData(pData);
}

void CString::Release() {
  Release(GetData());
  Init();
}

// Gives the handle a buffer of its own when the count is above 1. The copy gets the capacity class
// of the text's length, not the capacity of the old buffer.
void CString::CopyBeforeWrite() {
  CStringData* pData = GetData();
  if (pData->nRefs.load(std::memory_order_acquire) > 1) {
    // Copy first, then give up the share, so the old bytes stay alive while
    // they are read even if another thread drops the last other handle.
    AllocBuffer(pData->nDataLength);
    std::memcpy(m_pchData, pData->data(), size_t(pData->nDataLength) + 1);
    Release(pData);
  }
}

// Makes room for nLen bytes that will replace the whole text, so unlike GetBuffer it does not
// carry the old bytes over. An unshared buffer that is large enough is kept.
void CString::AllocBeforeWrite(int nLen) {
  CStringData* pData = GetData();
  if (pData->nRefs.load(std::memory_order_acquire) > 1 || nLen > pData->nAllocLength) {
    Release();
    AllocBuffer(nLen);
  }
}

void CString::AssignCopy(int nSrcLen, const char* pszSrcData) {
  // The source may lie in this very buffer; keep it alive until copied.
  CStringData* pOld = GetData();
  bool keep = PointsInto(pszSrcData, m_pchData, pOld->nAllocLength);
  if (keep && pOld != EmptyData() && !IsBorrowed(pOld) && !IsShared(pOld))
    pOld->nRefs.fetch_add(1, std::memory_order_relaxed);
  // When the source lies in a buffer with a count of 1, the extra share has made it 2. This call
  // then takes a new buffer and drops the old count back to 1, and the release at the end frees
  // the old buffer after the copy.
  AllocBeforeWrite(nSrcLen);
  if (GetData() != EmptyData()) {
    if (nSrcLen) std::memmove(m_pchData, pszSrcData, size_t(nSrcLen));
    GetData()->nDataLength = nSrcLen;
    m_pchData[nSrcLen] = '\0';
  }
  if (keep) Release(pOld);
}

// Overwrites the handle without releasing what it held. It is meant for a fresh string, or for a
// caller such as AppendSlow that has kept the old header. The sources may lie in that old buffer,
// because it is still alive here.
void CString::ConcatCopy(int nSrc1Len, const char* pszSrc1, int nSrc2Len, const char* pszSrc2) {
  int total = CheckedLength(int64_t(nSrc1Len) + nSrc2Len);
  if (total == 0) {
    Init();
    return;
  }
  AllocBuffer(total);
  if (nSrc1Len) std::memcpy(m_pchData, pszSrc1, size_t(nSrc1Len));
  if (nSrc2Len) std::memcpy(m_pchData + nSrc1Len, pszSrc2, size_t(nSrc2Len));
}

void CString::AppendSlow(const char* src, size_t n) {
  // Shared, or the bytes do not fit: both parts go to a new buffer, and the
  // old one (which the appended bytes may belong to) is released after.
  CStringData* pData = GetData();
  // Tested before n is narrowed to int below, where a huge value could turn into a small or
  // negative one.
  if (n > size_t(kMaxLength)) CheckedLength(kMaxLength + 1);  // stops the program
  ConcatCopy(pData->nDataLength, pData->data(), int(n), src);
  Release(pData);
}

// The range must lie inside this text, which Left, Mid and Right see to by clamping. dest must be
// a fresh string, as its old buffer is not released.
void CString::AllocCopy(CString& dest, int nCopyLen, int nCopyIndex) const {
  if (nCopyLen <= 0) {
    dest.Init();
    return;
  }
  dest.AllocBuffer(nCopyLen);
  std::memcpy(dest.m_pchData, m_pchData + nCopyIndex, size_t(nCopyLen));
}

// ---- construction and assignment ----

CString::CString(const CString& src) {
  CStringData* pSrc = src.GetData();
  if (IsShared(pSrc)) {
    m_pchData = src.m_pchData;  // never counted, never freed
    return;
  }
  // Only a counted buffer can be joined. Locked, borrowed and empty sources have negative counts,
  // and their bytes are copied.
  if (pSrc->nRefs.load(std::memory_order_acquire) >= 0) {
    pSrc->nRefs.fetch_add(1, std::memory_order_relaxed);
    m_pchData = src.m_pchData;
  } else {
    // The assignment that follows reads the handle's current header, so the handle must be valid
    // first.
    Init();
    *this = src.m_pchData;
  }
}

CString::CString(const char* psz) {
  Init();
  // Values below 0x10000 are string-table ids; no table ships, so they are empty.
  if (reinterpret_cast<uintptr_t>(psz) < 0x10000) return;
  int nLen = SafeLength(psz);
  if (nLen) {
    AllocBuffer(nLen);
    std::memcpy(m_pchData, psz, size_t(nLen));
  }
}

CString::CString(char ch, int nRepeat) {
  Init();
  if (nRepeat >= 1) {
    AllocBuffer(nRepeat);
    std::memset(m_pchData, static_cast<unsigned char>(ch), size_t(nRepeat));
  }
}

// The length decides, not a terminator, so zero bytes inside the text are kept.
CString::CString(const char* bytes, int nLength) {
  Init();
  if (bytes && nLength > 0) {
    AllocBuffer(nLength);
    std::memcpy(m_pchData, bytes, size_t(nLength));
  }
}


CString& CString::operator=(const CString& src) {
  // Covers self-assignment and two handles that already share a buffer.
  if (m_pchData == src.m_pchData) return *this;
  CStringData* pData = GetData();
  CStringData* pSrc = src.GetData();
  // A locked or borrowed destination, or such a source, takes the bytes and not a share. An empty
  // source comes this way too: a destination with a count of 1 keeps its buffer and only gets
  // length 0.
  bool thisLocked = pData->nRefs.load(std::memory_order_acquire) < 0 && pData != EmptyData();
  if (thisLocked || pSrc->nRefs.load(std::memory_order_acquire) < 0) {
    AssignCopy(pSrc->nDataLength, src.m_pchData);
  } else if (IsShared(pSrc)) {
    Release();
    m_pchData = src.m_pchData;
  } else {
    pSrc->nRefs.fetch_add(1, std::memory_order_relaxed);
    Release();
    m_pchData = src.m_pchData;
  }
  return *this;
}

CString& CString::operator=(const char* psz) {
  AssignCopy(SafeLength(psz), psz);
  return *this;
}

CString& CString::operator=(char ch) {
  AssignCopy(1, &ch);
  return *this;
}

// The result starts empty, so ConcatCopy can set its handle without losing a buffer. The other
// forms work the same way, and a null text counts as empty.
CString operator+(const CString& a, const CString& b) {
  CString s;
  s.ConcatCopy(a.GetLength(), a.m_pchData, b.GetLength(), b.m_pchData);
  return s;
}

CString operator+(const CString& a, const char* b) {
  CString s;
  s.ConcatCopy(a.GetLength(), a.m_pchData, SafeLength(b), b);
  return s;
}

CString operator+(const char* a, const CString& b) {
  CString s;
  s.ConcatCopy(SafeLength(a), a, b.GetLength(), b.m_pchData);
  return s;
}

CString operator+(const CString& a, char b) {
  CString s;
  s.ConcatCopy(a.GetLength(), a.m_pchData, 1, &b);
  return s;
}

CString operator+(char a, const CString& b) {
  CString s;
  s.ConcatCopy(1, &a, b.GetLength(), b.m_pchData);
  return s;
}

// ---- access and comparison ----

char CString::GetAt(int i) const { return (i >= 0 && i < GetLength()) ? m_pchData[i] : '\0'; }

// The comparison ends at the first zero byte, so texts that differ only after an embedded zero are
// equal here and in the operators below.
int CString::Compare(const char* psz) const { return std::strcmp(m_pchData, psz ? psz : ""); }

int CString::CompareNoCase(const char* psz) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_pchData);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
  // The answer is the difference of the first unequal bytes, taken as unsigned: "ab" against "ABC"
  // gives 0 - 'c' = -99. Only ASCII letters are folded.
  for (;; ++a, ++b) {
    int ca = static_cast<unsigned char>(AsciiLower(char(*a)));
    int cb = static_cast<unsigned char>(AsciiLower(char(*b)));
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}

bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }

// ---- buffer access ----

void CString::Empty() {
  CStringData* pData = GetData();
  if (pData->nDataLength == 0) return;
  // A counted buffer is given up along with its capacity. A locked or borrowed one stays with the
  // handle and only gets length 0.
  if (pData->nRefs.load(std::memory_order_acquire) >= 0)
    Release();
  else
    AssignCopy(0, "");
}

// Returns a buffer no other handle counts on, with room for at least nMinBufLength bytes and the
// old text still in it. After writing, the caller sets the length with ReleaseBuffer. Asking for 0
// bytes of an empty string can return the static empty record, which must not be written to.
char* CString::GetBuffer(int nMinBufLength) {
  if (nMinBufLength < 0) nMinBufLength = 0;
  CStringData* pData = GetData();
  if (pData->nRefs.load(std::memory_order_acquire) > 1 || nMinBufLength > pData->nAllocLength) {
    int nOldLen = pData->nDataLength;
    // The old text must fit even when less is asked for: a shared text of 10 bytes asked for 4
    // gets a buffer for 10, in the class of 16.
    if (nMinBufLength < nOldLen) nMinBufLength = nOldLen;
    AllocBuffer(nMinBufLength);
    if (GetData() != EmptyData()) {
      std::memcpy(m_pchData, pData->data(), size_t(nOldLen) + 1);
      // AllocBuffer recorded the requested size as the length; the text itself is still only as
      // long as before.
      GetData()->nDataLength = nOldLen;
    }
    Release(pData);
  }
  return m_pchData;
}

char* CString::GetBufferSetLength(int nNewLength) {
  if (nNewLength < 0) nNewLength = 0;
  // Bytes gained by growing are not initialised; the caller has to fill them, since they already
  // count as text.
  GetBuffer(nNewLength);
  if (GetData() != EmptyData()) {
    GetData()->nDataLength = nNewLength;
    m_pchData[nNewLength] = '\0';
  }
  return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
  CopyBeforeWrite();
  CStringData* pData = GetData();
  if (pData == EmptyData()) return;
  // A length past the capacity would put the zero byte outside the buffer.
  if (nNewLength < 0 || nNewLength > pData->nAllocLength)
    nNewLength = int(strnlen(m_pchData, size_t(pData->nAllocLength)));
  pData->nDataLength = nNewLength;
  m_pchData[nNewLength] = '\0';
}

char* CString::LockBuffer() {
  // A locked buffer is freed by its handle, so a borrowed record is first
  // replaced by a buffer of this handle's own.
  if (CStringData* pData = GetData(); IsBorrowed(pData)) {
    int n = pData->nDataLength;
    AllocBuffer(n);
    if (n) std::memcpy(m_pchData, pData->data(), size_t(n) + 1);
  }
  // Splits off a buffer of this handle's own if the count is above 1. The -1 stored next makes
  // later copies of this string take the bytes and not a share.
  char* p = GetBuffer(0);
  // The empty record serves many handles and is never marked.
  if (GetData() != EmptyData()) GetData()->nRefs.store(-1, std::memory_order_release);
  return p;
}

// Belongs after LockBuffer: the count is set to 1 without looking at its old value, which is right
// only while a single handle owns the buffer.
void CString::UnlockBuffer() {
  if (GetData() != EmptyData() && !IsBorrowed(GetData()) && !IsShared(GetData()))
    GetData()->nRefs.store(1, std::memory_order_release);
}

// Builds header and text inside the caller's record, which must be aligned for the header and have
// room for it, nLength bytes and a zero. Copies of the handle point at the same record without
// being counted, so it must outlive them all. With nLength of 0 or less the record is not touched.
void CString::SetShared(void* record, const char* bytes, int nLength) {
  // The old buffer may be freed here, before bytes is read, so bytes must not point into this
  // string.
  Release(GetData());
  Init();
  if (nLength <= 0) return;
  CheckedLength(nLength);
  CStringData* pData = new (record) CStringData{{kSharedRefs}, nLength, nLength};
  std::memcpy(pData->data(), bytes, size_t(nLength));
  pData->data()[nLength] = '\0';
  m_pchData = pData->data();
}

void CString::SetBorrowedSlow(void* record, const char* bytes, int nLength) {
  Release(GetData());
  Init();
  if (nLength <= 0) return;
  CheckedLength(nLength);
  // The borrowed mark is negative, so copies of this string take the bytes. The record has to last
  // only as long as this handle points at it.
  CStringData* pData = new (record) CStringData{{kBorrowedRefs}, nLength, nLength};
  std::memcpy(pData->data(), bytes, size_t(nLength));
  pData->data()[nLength] = '\0';
  m_pchData = pData->data();
}

void CString::SetAt(int i, char ch) {
  // Checked before the copy, so an index out of range neither changes the text nor splits a shared
  // buffer.
  if (i < 0 || i >= GetLength()) return;
  CopyBeforeWrite();
  m_pchData[i] = ch;
}

// ---- searching ----

int CString::Find(char ch) const { return Find(ch, 0); }

int CString::Find(char ch, int nStart) const {
  if (nStart < 0) nStart = 0;
  if (nStart >= GetLength()) return -1;
  // The search ends at the first zero byte from nStart on, even if the text goes on after it.
  const char* p = std::strchr(m_pchData + nStart, ch);
  return p ? int(p - m_pchData) : -1;
}

int CString::Find(const char* pszSub) const { return Find(pszSub, 0); }

int CString::Find(const char* pszSub, int nStart) const {
  if (!pszSub) return -1;
  if (nStart < 0) nStart = 0;
  // A start equal to the length is allowed here, unlike in the search for a char: an empty pszSub
  // is found there, so "abc" searched from 3 gives 3.
  if (nStart > GetLength()) return -1;
  const char* p = std::strstr(m_pchData + nStart, pszSub);
  return p ? int(p - m_pchData) : -1;
}

int CString::FindOneOf(const char* pszCharSet) const {
  if (!pszCharSet) return -1;
  const char* p = std::strpbrk(m_pchData, pszCharSet);
  return p ? int(p - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const {
  const char* p = std::strrchr(m_pchData, ch);
  return p ? int(p - m_pchData) : -1;
}

// ---- extraction ----

CString CString::Left(int nCount) const {
  if (nCount < 0) nCount = 0;
  // The whole text is wanted, so the result can share this buffer where its count permits.
  if (nCount >= GetLength()) return *this;
  CString dest;
  AllocCopy(dest, nCount, 0);
  return dest;
}

CString CString::Mid(int nFirst) const {
  // Worked out in 64 bits, since a very negative nFirst would overflow an int. For a length of 5
  // and nFirst of -3 the count is 8, which the other Mid cuts to 5.
  int64_t count = int64_t(GetLength()) - nFirst;
  if (count > INT32_MAX) count = INT32_MAX;
  return Mid(nFirst, int(count));
}

CString CString::Mid(int nFirst, int nCount) const {
  int64_t first = nFirst < 0 ? 0 : nFirst;
  int64_t count = nCount < 0 ? 0 : nCount;
  int64_t length = GetLength();
  // With a length of 5, Mid(3, 10) gets a count of 2. Mid(7, 1) gets -2 here, and the next line
  // turns that into 0.
  if (first + count > length) count = length - first;
  if (first > length) count = 0;
  if (first == 0 && count == length) return *this;
  CString dest;
  AllocCopy(dest, int(count), int(first));
  return dest;
}

CString CString::Right(int nCount) const {
  if (nCount < 0) nCount = 0;
  if (nCount >= GetLength()) return *this;
  CString dest;
  AllocCopy(dest, nCount, GetLength() - nCount);
  return dest;
}

CString CString::SpanIncluding(const char* pszCharSet) const {
  // A null set matches nothing and gives an empty string; in SpanExcluding it stops nothing, so
  // the span runs to the first zero byte.
  return Left(int(std::strspn(m_pchData, pszCharSet ? pszCharSet : "")));
}

CString CString::SpanExcluding(const char* pszCharSet) const {
  return Left(int(std::strcspn(m_pchData, pszCharSet ? pszCharSet : "")));
}

// ---- case ----

void CString::MakeUpper() {
  CopyBeforeWrite();
  // Stops at the first zero byte. On the empty record the loop ends at once, so the static zero is
  // not written.
  for (char* p = m_pchData; *p; ++p) *p = AsciiUpper(*p);
}

void CString::MakeLower() {
  CopyBeforeWrite();
  for (char* p = m_pchData; *p; ++p) *p = AsciiLower(*p);
}

void CString::MakeUpperUtf8() {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  // The mapping never grows a text but may shorten it, so the length is
  // taken again afterwards.
  Utf8ToUpperInPlace(m_pchData);
  ReleaseBuffer(-1);
}

void CString::MakeLowerUtf8() {
  if (IsEmpty()) return;
  CopyBeforeWrite();
  Utf8ToLowerInPlace(m_pchData);
  // Takes the length again from the first zero byte.
  ReleaseBuffer(-1);
}

// ---- editing ----

int CString::Replace(char chOld, char chNew) {
  if (chOld == chNew) return 0;
  CopyBeforeWrite();
  int nCount = 0;
  int nLen = GetLength();
  // Runs over the stored length, so characters after an embedded zero are replaced too.
  for (int i = 0; i < nLen; ++i) {
    if (m_pchData[i] == chOld) {
      m_pchData[i] = chNew;
      ++nCount;
    }
  }
  return nCount;
}

// Replaces matches from left to right without overlap and returns their number: "aa" is found once
// in "aaa". A null pszNew deletes the matches. The count comes first, so that the final size is
// known before the buffer is edited.
int CString::Replace(const char* pszOld, const char* pszNew) {
  if (!pszOld || !*pszOld) return 0;
  // Either text may lie inside this buffer, which the edit below moves.
  CString oldCopy, newCopy;
  CStringData* pData = GetData();
  if (PointsInto(pszOld, m_pchData, pData->nAllocLength)) {
    oldCopy = CString(pszOld, SafeLength(pszOld));
    pszOld = oldCopy;
  }
  if (PointsInto(pszNew, m_pchData, pData->nAllocLength)) {
    newCopy = CString(pszNew, SafeLength(pszNew));
    pszNew = newCopy;
  }
  const int nSourceLen = SafeLength(pszOld);
  const int nReplacementLen = SafeLength(pszNew);

  // Count first; a zero byte inside the data ends one search and the next
  // one starts after it.
  int nCount = 0;
  {
    const char* start = m_pchData;
    const char* end = m_pchData + pData->nDataLength;
    while (start < end) {
      const char* target;
      while ((target = std::strstr(start, pszOld)) != nullptr) {
        ++nCount;
        start = target + nSourceLen;
      }
      start += std::strlen(start) + 1;
    }
  }
  if (nCount == 0) return 0;

  int nOldLength = pData->nDataLength;
  // For "a-b-c" with "-" replaced by "--" this is 5 + (2 - 1) * 2 = 7.
  int nNewLength =
      CheckedLength(int64_t(nOldLength) + int64_t(nReplacementLen - nSourceLen) * nCount);
  if (pData->nAllocLength < nNewLength || pData->nRefs.load(std::memory_order_acquire) > 1) {
    // The edit runs on the old length before it settles on the new one, so
    // the new buffer must hold the larger of the two.
    AllocBuffer(nNewLength > nOldLength ? nNewLength : nOldLength);
    std::memcpy(m_pchData, pData->data(), size_t(nOldLength) + 1);
    Release(pData);
  }
  char* start = m_pchData;
  char* end = m_pchData + nOldLength;
  while (start < end) {
    char* target;
    while ((target = std::strstr(start, pszOld)) != nullptr) {
      // The number of bytes behind the match. In "a-b-c" the first match is at 1, so 5 - 2 = 3
      // bytes move from 2 to 3, the text becomes "a--b-c" and the search goes on at 3.
      int nBalance = nOldLength - int(target - m_pchData + nSourceLen);
      // The tail moves before the new text is written, because a longer replacement would
      // overwrite its first bytes. Old and new place can overlap, hence memmove.
      std::memmove(target + nReplacementLen, target + nSourceLen, size_t(nBalance));
      if (nReplacementLen) std::memcpy(target, pszNew, size_t(nReplacementLen));
      // Going on behind the inserted text keeps it from being searched; otherwise replacing "-" by
      // "--" would never end.
      start = target + nReplacementLen;
      // The next strstr needs a terminator at the new end of the text.
      start[nBalance] = '\0';
      nOldLength += nReplacementLen - nSourceLen;
      end = m_pchData + nOldLength;
    }
    start += std::strlen(start) + 1;
  }
  // A new buffer still carries the larger of the two lengths, so the length is set here in every
  // case.
  GetData()->nDataLength = nNewLength;
  m_pchData[nNewLength] = '\0';
  return nCount;
}

int CString::Delete(int nIndex, int nCount) {
  if (nIndex < 0) nIndex = 0;
  int nLen = GetLength();
  if (nCount > 0 && nIndex < nLen) {
    CopyBeforeWrite();
    // Compared with the rest of the text and not as nIndex + nCount, which could overflow for a
    // large nCount.
    if (nCount > nLen - nIndex) nCount = nLen - nIndex;
    // Includes the terminating zero: deleting 3 bytes at 2 from "abcdef" moves 6 - 5 + 1 = 2
    // bytes, the "f" and the zero.
    int nBytesToCopy = nLen - (nIndex + nCount) + 1;
    std::memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, size_t(nBytesToCopy));
    GetData()->nDataLength = nLen - nCount;
  }
  return GetLength();
}

void CString::TrimLeft() {
  CopyBeforeWrite();
  int nLen = GetLength();
  int skip = 0;
  while (skip < nLen && IsBlank(static_cast<unsigned char>(m_pchData[skip]))) ++skip;
  // An empty string also leaves here, before anything is written to the static record. A text of
  // blanks only goes on and moves just its zero byte.
  if (skip == 0) return;
  std::memmove(m_pchData, m_pchData + skip, size_t(nLen - skip) + 1);
  GetData()->nDataLength = nLen - skip;
}

void CString::TrimRight() {
  CopyBeforeWrite();
  int nLen = GetLength();
  int keep = nLen;
  while (keep > 0 && IsBlank(static_cast<unsigned char>(m_pchData[keep - 1]))) --keep;
  // Nothing to cut; this return also keeps the empty record from being written, as in the two
  // forms below.
  if (keep == nLen) return;
  m_pchData[keep] = '\0';
  GetData()->nDataLength = keep;
}

void CString::TrimRight(char chTarget) {
  CopyBeforeWrite();
  int nLen = GetLength();
  int keep = nLen;
  while (keep > 0 && m_pchData[keep - 1] == chTarget) --keep;
  if (keep == nLen) return;
  m_pchData[keep] = '\0';
  GetData()->nDataLength = keep;
}

void CString::TrimRight(const char* pszTargets) {
  if (!pszTargets) return;
  CopyBeforeWrite();
  int nLen = GetLength();
  int keep = nLen;
  // strchr also finds the terminator of the set, so without the test for zero a zero byte at the
  // end of the text would count as a target and be trimmed.
  while (keep > 0 && m_pchData[keep - 1] != '\0' && std::strchr(pszTargets, m_pchData[keep - 1]))
    --keep;
  if (keep == nLen) return;
  m_pchData[keep] = '\0';
  GetData()->nDataLength = keep;
}

// ---- formatting ----

void CString::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args) {
  if (!pszFormat) {
    Empty();
    return;
  }
  va_list measure;
  // vsnprintf uses up the argument list it is given, so the measuring pass works on a copy and the
  // real pass on args.
  va_copy(measure, args);
  int needed = std::vsnprintf(nullptr, 0, pszFormat, measure);
  va_end(measure);
  if (needed < 0) {
    vortan::LogError("CString::Format: the format \"%s\" could not be formatted", pszFormat);
    Empty();
    return;
  }
  // Formatted into a fresh string, so arguments that point into this one
  // stay valid until the text is complete.
  CString result;
  // The measured length leaves out the terminating zero, for which a buffer always has one more
  // byte.
  char* p = result.GetBuffer(CheckedLength(needed));
  // For an empty result p can be the static empty record, so nothing is written.
  if (needed > 0) std::vsnprintf(p, size_t(needed) + 1, pszFormat, args);
  result.ReleaseBuffer(-1);
  *this = result;
}
