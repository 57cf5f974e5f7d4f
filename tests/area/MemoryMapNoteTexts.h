// Map-note texts kept in memory, for tests of the notes and of the actions that add and cut them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "area/MapNotes.h"

namespace vortan::testing {

// Texts by string reference; new ones from 3,000,000 up.
class MemoryTexts : public IMapNoteTexts {
 public:
  uint32_t Add(const CString& text) override {
    texts[next] = text.GetString();
    return next++;
  }
  bool Get(uint32_t strref, CString& text) override {
    auto it = texts.find(strref);
    if (it == texts.end()) return false;
    text = it->second.c_str();
    return true;
  }
  void Set(uint32_t strref, const CString& text) override { texts[strref] = text.GetString(); }
  void Remove(uint32_t strref) override { texts.erase(strref); }
  std::string Of(uint32_t strref) { return texts.count(strref) ? texts[strref] : "<none>"; }
  std::map<uint32_t, std::string> texts;
  uint32_t next = 3000000;
};

}  // namespace vortan::testing
