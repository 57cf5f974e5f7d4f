// CString: the reference-counted, copy-on-write byte string of the whole program.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>

// The header in front of every string's characters. The characters follow it
// directly and are always terminated by a zero byte at index nDataLength.
// A negative count marks a buffer that is never shared: the one static empty
// buffer, a buffer its owner has locked, or (far below zero) a borrowed
// record inside a block that another object owns.
struct CStringData {
  std::atomic<int32_t> nRefs;
  int32_t nDataLength;
  int32_t nAllocLength;

  char* data() { return reinterpret_cast<char*>(this + 1); }
};
static_assert(sizeof(CStringData) == 12, "string header is three 32-bit words");

// CString is one pointer to the first character of a shared buffer. Copies
// share the buffer (one atomic increment) and every write first makes the
// buffer private, so a copy never sees another handle's change. Short texts
// come from fixed-size pools whose capacity classes (4, 8, 16 ... 768) decide
// when an append fits in place. Text is bytes: case changes and searches touch
// only ASCII, except the two explicit UTF-8 case operations.
class CString {
 public:
  // The empty string. Inline, so that making many empty strings at once (a
  // table's grid of cells) is a run of stores rather than a call each.
  CString() : m_pchData(s_emptyBuffer.header.data()) {}
  CString(const CString& src);
  // Null, an empty text and a resource-id value (below 0x10000; no string
  // table ships) give the empty string.
  CString(const char* psz);
  // nRepeat copies of ch; nRepeat below 1 gives the empty string.
  CString(char ch, int nRepeat);
  // Exactly nLength bytes (zero bytes included); nLength 0 or below gives the
  // empty string.
  CString(const char* bytes, int nLength);
  // Inline, so dropping an empty string or a borrowed record costs a test.
  ~CString() {
    CStringData* pData = GetData();
    const int32_t refs = pData->nRefs.load(std::memory_order_relaxed);
    if (pData->nAllocLength != 0 && refs >= kBorrowedRefs / 2 && refs <= kSharedRefs / 2) Release(pData);
  }

  CString& operator=(const CString& src);
  CString& operator=(const char* psz);
  CString& operator=(char ch);

  // Appends in place while the buffer is private and the bytes fit its
  // capacity; otherwise a new buffer of exactly the new length takes both.
  CString& operator+=(const CString& src) {
    Append(src.m_pchData, size_t(src.GetLength()));
    return *this;
  }
  CString& operator+=(const char* psz) {
    if (psz) Append(psz, std::strlen(psz));
    return *this;
  }
  CString& operator+=(char ch) {
    Append(&ch, 1);
    return *this;
  }

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, const char* b);
  friend CString operator+(const char* a, const CString& b);
  friend CString operator+(const CString& a, char b);
  friend CString operator+(char a, const CString& b);

  int GetLength() const { return GetData()->nDataLength; }
  // Bytes that fit without a new buffer (the buffer's capacity class).
  int GetAllocLength() const { return GetData()->nAllocLength; }
  bool IsEmpty() const { return GetData()->nDataLength == 0; }
  // Byte i, or 0 when i lies outside the string.
  char GetAt(int i) const;
  char operator[](int i) const { return GetAt(i); }
  operator const char*() const { return m_pchData; }
  const char* GetString() const { return m_pchData; }

  // Byte comparison up to the terminating zero; CompareNoCase folds only
  // ASCII letters. A null text compares as empty.
  int Compare(const char* psz) const;
  int CompareNoCase(const char* psz) const;

  void Empty();
  // Writable characters for at least nMinBufLength bytes; the length is set
  // again by ReleaseBuffer.
  char* GetBuffer(int nMinBufLength);
  char* GetBufferSetLength(int nNewLength);
  // -1 takes the length up to the first zero byte.
  void ReleaseBuffer(int nNewLength = -1);
  // A locked buffer is never shared: copies and assignments copy its bytes.
  char* LockBuffer();
  void UnlockBuffer();

  // A string whose record lies in a block its owner allocated (a table's
  // cells share one block instead of a buffer each). `record` is 4-byte
  // aligned and BorrowedSize(nLength) bytes long; the bytes are copied there.
  // Handles never free a borrowed record and copies of it copy the bytes, so
  // the block must outlive only this handle; writes through this handle change
  // the record in place while they fit, like a private buffer. nLength 0 or
  // below gives the empty string and leaves the record untouched.
  static size_t BorrowedSize(int nLength) { return (sizeof(CStringData) + size_t(nLength) + 1 + 3) & ~size_t(3); }
  void SetBorrowed(void* record, const char* bytes, int nLength) {
    // Only the one static empty buffer has no capacity: the common case of a
    // fresh handle and a short text stays inline.
    if (GetData()->nAllocLength != 0 || nLength <= 0 || nLength > kMaxBorrowed) {
      SetBorrowedSlow(record, bytes, nLength);
      return;
    }
    CStringData* pData = new (record) CStringData{{kBorrowedRefs}, nLength, nLength};
    std::memcpy(pData->data(), bytes, size_t(nLength));
    pData->data()[nLength] = '\0';
    m_pchData = pData->data();
  }
  // SetBorrowed for a text of 1 to kBorrowedBlock bytes given to a handle
  // that holds the empty string (a fresh one), so the handle's old record is
  // never read: the bytes go over as one fixed-size block copy instead of a
  // call. kBorrowedBlock bytes must be readable at `bytes` and
  // BorrowedSize(kBorrowedBlock) bytes writable at `record`; the bytes past
  // the text's zero byte are left as they come (the next record, or slack at
  // the end of the owner's block, takes them).
  static constexpr int kBorrowedBlock = 16;
  void SetBorrowedFresh(void* record, const char* bytes, int nLength) {
    CStringData* pData = new (record) CStringData{{kBorrowedRefs}, nLength, nLength};
    std::memcpy(pData->data(), bytes, kBorrowedBlock);
    pData->data()[nLength] = '\0';
    m_pchData = pData->data();
  }

  // A string whose record lives for the rest of the run in memory its maker
  // never frees (texts a table hands out again and again). Handles share it
  // without counting, every write first makes a private copy, and nothing
  // ever frees it: it behaves as a buffer whose other holder never lets go.
  // `record` as for SetBorrowed; nLength 0 or below gives the empty string.
  void SetShared(void* record, const char* bytes, int nLength);
  // Assignment from a string the caller knows holds a shared record (or is
  // empty): the same result as operator=, without reading the source's record.
  void AssignShared(const CString& shared) {
    CStringData* own = GetData();
    if (own->nAllocLength != 0 && own->nRefs.load(std::memory_order_relaxed) < 0) {
      *this = shared;  // a locked or borrowed buffer keeps its own bytes
      return;
    }
    Release(own);
    m_pchData = shared.m_pchData;
    // The next write or assignment reads this record's header: start loading
    // it now rather than stall on it then.
    __builtin_prefetch(shared.m_pchData - sizeof(CStringData));
  }

  // The same as AssignShared, from the characters of a record SetShared
  // made; the record itself is not read.
  void AssignSharedChars(const char* chars) {
    // Only the empty buffer has no capacity: nothing to let go of.
    if (CStringData* own = GetData(); own->nAllocLength != 0) {
      if (own->nRefs.load(std::memory_order_relaxed) < 0) {
        AssignCopy(reinterpret_cast<const CStringData*>(chars)[-1].nDataLength, chars);
        return;
      }
      Release(own);
    }
    m_pchData = const_cast<char*>(chars);
  }
  // Takes the record whose characters are given (one SetShared made) in
  // place of the one this handle holds, which the caller knows is shared or
  // the empty buffer: neither record is read.
  void ReplaceSharedChars(const char* chars) { m_pchData = const_cast<char*>(chars); }
  // Exchanges the buffers of two handles; neither buffer is read.
  void Swap(CString& other) noexcept {
    char* const p = m_pchData;
    m_pchData = other.m_pchData;
    other.m_pchData = p;
  }
  // True when the buffer is a heap buffer that only this handle holds (not
  // empty, shared, borrowed or locked), so a write changes it in place.
  bool IsSoleOwner() const { return GetData()->nRefs.load(std::memory_order_relaxed) == 1; }

  // Writes byte i; an index outside the string changes nothing.
  void SetAt(int i, char ch);

  int Find(char ch) const;
  int Find(char ch, int nStart) const;
  int Find(const char* pszSub) const;
  int Find(const char* pszSub, int nStart) const;
  int FindOneOf(const char* pszCharSet) const;
  int ReverseFind(char ch) const;

  CString Left(int nCount) const;
  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(const char* pszCharSet) const;
  CString SpanExcluding(const char* pszCharSet) const;

  void MakeUpper();
  void MakeLower();
  void MakeUpperUtf8();
  void MakeLowerUtf8();

  int Replace(char chOld, char chNew);
  int Replace(const char* pszOld, const char* pszNew);
  int Delete(int nIndex, int nCount);

  void TrimLeft();
  void TrimRight();
  void TrimRight(char chTarget);
  void TrimRight(const char* pszTargets);

  // printf-style formatting into this string; the output is measured first,
  // so it is never cut, and the arguments may point into this string.
  void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* pszFormat, va_list args);

 private:
  // The one empty buffer: count -1 so it is never shared or freed, length
  // and capacity 0, then the zero byte. Constant-built, so strings made
  // during static construction already find it.
  struct EmptyBuffer {
    CStringData header;
    char zero;
  };
  static EmptyBuffer s_emptyBuffer;
  static CStringData* EmptyData();
  // A borrowed record's count: far below zero, so the counts a lock or a
  // passing keep-alive add never bring it near an owned buffer's.
  static constexpr int32_t kBorrowedRefs = INT32_MIN / 2;
  // A shared record's count: far above any real count, never changed.
  static constexpr int32_t kSharedRefs = INT32_MAX / 2;
  static bool IsShared(const CStringData* pData) {
    return pData->nRefs.load(std::memory_order_relaxed) > kSharedRefs / 2;
  }
  static constexpr int kMaxBorrowed = 1 << 20;
  void SetBorrowedSlow(void* record, const char* bytes, int nLength);
  static bool IsBorrowed(const CStringData* pData);
  CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }
  void Init();
  void AllocBuffer(int nLen);
  void Release();
  static void Release(CStringData* pData);
  static void FreeData(CStringData* pData);
  void CopyBeforeWrite();
  void AllocBeforeWrite(int nLen);
  void AssignCopy(int nSrcLen, const char* pszSrcData);
  void ConcatCopy(int nSrc1Len, const char* pszSrc1, int nSrc2Len, const char* pszSrc2);
  // The in-place case stays inline: appending short pieces is the common
  // way texts are built. A source inside this string never overlaps the
  // bytes past its end, so memcpy suffices.
  void Append(const char* src, size_t n) {
    CStringData* pData = GetData();
    if (n == 0) return;
    if (pData->nRefs.load(std::memory_order_relaxed) <= 1 &&
        n <= size_t(pData->nAllocLength - pData->nDataLength)) {
      std::memcpy(m_pchData + pData->nDataLength, src, n);
      pData->nDataLength += int32_t(n);
      m_pchData[pData->nDataLength] = '\0';
    } else {
      AppendSlow(src, n);
    }
  }
  void AppendSlow(const char* src, size_t n);
  void AllocCopy(CString& dest, int nCopyLen, int nCopyIndex) const;

  char* m_pchData;
};
static_assert(sizeof(CString) == sizeof(void*), "a string is one pointer");

// != follows from == (C++20 rewrites it). < orders by bytes, for sorted
// containers.
bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator<(const CString& a, const CString& b);
