// CFileFind: enumerates the entries of one folder that fit a wildcard pattern.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CString.h"

// A search over one folder. The pattern is a folder path and a mask
// ("data/override/*.bmp"; '\' separates too, case is ignored). The loop is:
// FindFile, then FindNextFile before each entry, stopping after the entry for
// which FindNextFile answered false. Failures set errno (the last error) and
// answer false; nothing is shown to the player. Entries come in byte order of
// their names, so a search gives the same order on every file system.
class CFileFind {
 public:
  static constexpr uint32_t kAttrReadOnly = 0x01;
  static constexpr uint32_t kAttrHidden = 0x02;
  static constexpr uint32_t kAttrDirectory = 0x10;
  static constexpr uint32_t kAttrNormal = 0x80;

  CFileFind();
  virtual ~CFileFind();
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  virtual CString GetFileName() const;
  virtual CString GetFilePath() const;
  virtual CString GetFileTitle() const;
  virtual CString GetFileURL() const;
  virtual CString GetRoot() const;
  // Base name and extension (with its dot) of the current entry.
  virtual void GetFileNameAndExtension(CString& name, CString& extension) const;
  virtual bool MatchesMask(uint32_t attributes) const;
  virtual bool IsDots() const;
  // Null means "*.*" in the current folder.
  virtual bool FindFile(const char* pattern = nullptr);
  virtual bool FindNextFile();
  virtual void CloseContext();

  // Low 32 bits of the current entry's size; 0 when there is none.
  uint32_t GetLength() const;
  void Close();

 private:
  struct Entry {
    std::string name;
    uint8_t attributes = 0;
    uint64_t size = 0;
  };
  const Entry* Current() const;

  CString m_strRoot;
  std::vector<Entry> m_entries;
  // Index of the entry the next FindNextFile makes current.
  size_t m_next = 0;
  bool m_searching = false;
  bool m_bGotLast = false;
  char m_chDirSeparator = '/';
};
