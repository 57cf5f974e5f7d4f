// Animation description files: key codes, the per-section key tables and the writer's text helpers.
#pragma once

#include <cstdint>
#include <span>

#include "framework/core/CIniFile.h"
#include "framework/core/CString.h"

class CCreatureAnimation;
class CIniSection;

namespace vortan {

// The first four characters packed little-endian, masked with 0xDFDFDFDF.
constexpr uint32_t KeyCode(const char (&t)[5]) {
  return (uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
          uint32_t(uint8_t(t[3])) << 24) &
         0xDFDFDFDFu;
}
uint32_t KeyCodeOf(const char* text);

// One row of a section's key table: a key code, and either null (any key of
// that code) or the exact lower-case name the key must be. Rows are tried in
// order; a key that no row takes is ignored. Kinds keep one table per
// section, so a new key is one more row.
template <class T>
struct AnimationKeyRow {
  uint32_t code;
  const char* exact;
  void (*apply)(T& target, const CString& key, const CString& value);
};

// The row that takes a lower-cased key, or null.
template <class T>
const AnimationKeyRow<T>* FindKeyRow(std::span<const AnimationKeyRow<T>> rows, const CString& lowerKey) {
  uint32_t code = KeyCodeOf(lowerKey);
  for (const AnimationKeyRow<T>& r : rows) {
    if (r.code != code) continue;
    if (r.exact && lowerKey.Compare(r.exact) != 0) continue;
    return &r;
  }
  return nullptr;
}

// Applies every entry of the section in file order through the table.
CString LowerKey(const CString& key);
template <class T>
void ApplyKeyTable(T& target, const CIniSection& section, std::span<const AnimationKeyRow<T>> rows) {
  for (const auto& entry : section.m_entries) {
    CString key = LowerKey(entry->m_key);
    if (const AnimationKeyRow<T>* row = FindKeyRow(rows, key)) row->apply(target, key, entry->m_value);
  }
}

// The [general] table.
std::span<const AnimationKeyRow<CCreatureAnimation>> GeneralKeyTable();

// The [sounds] table: key -> list number (-1: not a sound key).
int32_t SoundListOfKey(const CString& lowerKey);


// A text buffer that never passes its bound: lines are appended whole or not
// at all, so a section cut short ends at a line end.
class IniTextWriter {
 public:
  IniTextWriter(char* buffer, int32_t capacity) : m_buffer(buffer), m_capacity(capacity) {
    if (capacity > 0) buffer[0] = 0;
  }
  // False (and nothing written) when the line would not fit.
  bool Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int32_t Length() const { return m_length; }
  const char* Text() const { return m_buffer; }

 private:
  char* m_buffer;
  int32_t m_capacity;
  int32_t m_length = 0;
};

// Bounds of the text: [general] and the whole description.
constexpr int32_t kIniGeneralLimit = 1024;
constexpr int32_t kIniTotalLimit = 2048;

// Writes the [general] lines of the base (and the blank line after them).
void WriteGeneralSection(CCreatureAnimation& a, IniTextWriter& out);
// Joins the [general] text and a kind's section text into a new text of
// at most the whole bound; the caller owns it (delete[]).
void FinishIniText(const IniTextWriter& general, const IniTextWriter* kind, char*& text, int32_t& length);

// The description's resource name of an ID: "%04x".
CString DescriptionName(uint16_t animationId);

}  // namespace vortan
