// File-handle and view records, memory-mapped copy-on-write views, the mapped stream object and the resource manager's folder and file operations.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// An open file that views are mapped from. A loose file has base offset 0 and
// length 0 (the whole file). An entry of a mounted archive shares the
// archive's descriptor and carries the entry's data offset and stored size;
// such a record never closes the descriptor. A record may instead hold its
// bytes in memory (an archive entry that had to be inflated): views are then
// private copies of that memory, so callers see the same copy-on-write
// behaviour either way.
struct CResFileHandle {
  int fd = -1;
  uint64_t fileLength = 0;  // bytes of the file (or of the memory block)
  uint32_t baseOffset = 0;
  uint32_t length = 0;
  std::shared_ptr<const std::vector<uint8_t>> memory;
  const char* name = "";  // the path it was opened by, for log lines

  bool IsOpen() const { return fd >= 0 || memory != nullptr; }
  // True when the descriptor belongs to someone else (a mounted archive).
  bool IsShared() const { return baseOffset != 0 || length != 0; }
};

// A mapped range. The wanted bytes start at base + offset; mapped is what the
// system mapped (page-aligned), requested is what the caller asked for.
struct CResView {
  uint8_t* base = nullptr;
  uint32_t offset = 0;
  uint32_t mapped = 0;
  uint32_t requested = 0;
  bool heap = false;  // base is a malloc'd copy (a read range or a memory-backed record)

  uint8_t* Data() const { return base ? base + offset : nullptr; }
};

// Opens an existing file read-only (path resolved through the roots and
// matched case-insensitively). On failure logs and answers false with the
// record cleared.
bool dimmOpenMappedFile(const char* path, CResFileHandle& out);

// Gives [baseOffset + offset, + length) of the record as private, writable
// bytes: small ranges are read into a heap block, large ones mapped
// copy-on-write. Length 0 means the record's length, or the whole file when
// that is 0 too. A range that does not lie inside the record (or the file)
// is refused with a log line; a parser may change the bytes without changing
// the file.
bool dimmMapView(const CResFileHandle& file, uint32_t offset, uint32_t length, CResView& out);

// As dimmMapView, but a length of 0 is an empty view (a valid pointer to no
// bytes) rather than the rest of the record.
bool dimmMapRange(const CResFileHandle& file, uint32_t offset, uint32_t length, CResView& out);

// Unmaps (or frees) the view and clears it; nothing for an empty view.
void dimmUnmapView(CResView& view);

// Closes the descriptor and clears the record, unless the record belongs to a
// mounted archive (then only the record is cleared).
void dimmCloseFile(CResFileHandle& file);

// A whole installation file mapped into memory and read like a stdio stream
// (talk table, engine settings, the music player's song files).
class CMappedFile {
 public:
  CMappedFile() = default;
  ~CMappedFile() { Close(); }
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  // Finds the file through the installation-file opener (archives and
  // language folders first) and maps it whole; position 0.
  bool Open(const char* path);
  void Close();
  // whence 0: offset, 1: position + offset, 2: length + offset. The position
  // is not limited; reads past the end copy nothing.
  int Seek(int32_t offset, int whence);
  // Copies up to size - 1 bytes, stopping after a line feed; always
  // terminates the buffer (when size > 0).
  char* ReadLine(char* buffer, int size);
  // Copies up to `bytes` bytes from the position; answers the count copied.
  int32_t Read(void* buffer, int32_t bytes);

  const uint8_t* GetData() const { return m_view.Data(); }
  uint32_t GetLength() const { return m_view.requested; }
  int32_t GetPosition() const { return m_position; }

 private:
  CResFileHandle m_file;
  CResView m_view;
  int32_t m_position = 0;
};

// stdio-shaped stream functions for the music player (and the Ogg library).
CMappedFile* dimmStreamOpen(const char* path);
int dimmStreamClose(CMappedFile* stream);
// size × count bytes (fewer at the end); a product below 1 is answered as it
// is and nothing is copied.
int64_t dimmStreamRead(void* buffer, int64_t size, int64_t count, CMappedFile* stream);
int MemFileSeek(CMappedFile* stream, int32_t offset, int whence);
int32_t dimmStreamTell(CMappedFile* stream);
char* dimmStreamReadLine(char* buffer, int size, CMappedFile* stream);

// Folder and file operations; paths may use "home:/" and "install:/".
// Creates every folder along the path ('/' or '\' separated).
bool dimmCreateDirectories(const char* path);
// True when the file was deleted or did not exist.
bool dimmDeleteFile(const char* path);
// True when the pattern ("folder/mask" or a plain path) matches at least one
// file (not a folder).
bool dimmFolderHasFiles(const char* pattern);
// True when the pattern matches at least one folder ("." and ".." count, so a
// plain folder path tests that the folder exists).
bool dimmFolderHasSubfolders(const char* pattern);
// Deletes the folder's files, then the folder; false when a file cannot be
// deleted or sub-folders remain.
bool dimmDeleteFolder(const char* path);
