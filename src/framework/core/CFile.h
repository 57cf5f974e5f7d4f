// CFile: the program's file handle, with its error record and status record.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

// Why an Open failed, filled when the caller passes one. The cause is the
// portable part; osError is this platform's errno.
struct CFileException {
  enum Cause : int32_t {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,  // folder in use or not empty
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  int32_t m_cause = none;
  int32_t m_lOsError = 0;
  CString m_strFileName;

  // The cause for an errno value; pathParentExists separates a missing file
  // (fileNotFound) from a missing folder on the way to it (badPath).
  static int32_t CauseFromErrno(int err, bool pathParentExists);
};

// What GetStatus reports. Times are seconds since 1970 as the local-time
// conversion gives them, 0 when unknown.
struct CFileStatus {
  int64_t m_ctime = 0;
  int64_t m_mtime = 0;
  int64_t m_atime = 0;
  uint32_t m_size = 0;
  uint8_t m_attribute = 0;
  CString m_szFullName;
};

// A file opened by mode flags; reads, writes and seeks with 32-bit counts and
// offsets, as the file formats use them. Paths are UTF-8 with '/' or '\'
// separators and are resolved ignoring case when the exact path is missing.
// Failures come back as values; nothing is shown to the player.
class CFile {
 public:
  enum OpenFlags : uint32_t {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    modeNoAccess = 0x0003,
    accessMask = 0x0003,
    shareExclusive = 0x0010,
    shareAllowRead = 0x0020,
    shareAllowWrite = 0x0030,
    shareAllowReadWrite = 0x0040,
    shareMask = 0x0070,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeBinary = 0x8000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };
  static constexpr uint32_t kSeekFailed = 0xFFFFFFFFu;

  CFile();
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  virtual uint32_t GetPosition() const;
  virtual CString GetFileName() const;
  virtual CString GetFileTitle() const;
  virtual CString GetFilePath() const;
  virtual void SetFilePath(const char* path);
  virtual bool Open(const char* path, uint32_t flags, CFileException* error = nullptr);
  // Answers the new offset, or kSeekFailed.
  virtual uint32_t Seek(int32_t offset, uint32_t origin);
  virtual void SetLength(uint32_t length);
  virtual uint32_t GetLength() const;
  virtual uint32_t Read(void* buffer, uint32_t count);
  virtual uint32_t Write(const void* buffer, uint32_t count);
  virtual void Abort();
  virtual void Flush();
  virtual void Close();
  // No direct buffer access on this platform: always 0.
  virtual uint32_t GetBufferPtr(uint32_t command, uint32_t count = 0, void** bufStart = nullptr,
                                void** bufMax = nullptr);

  bool GetStatus(CFileStatus& status) const;
  bool IsOpen() const { return m_hFile >= 0; }

  // Deletes a file; a failure is ignored.
  static void Remove(const char* path);

 private:
  int m_hFile = -1;
  bool m_bCloseOnDelete = false;
  CString m_strFileName;
};
