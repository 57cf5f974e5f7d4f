// CResRef: the fixed 8-byte resource name by which every resource is found.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

// A resource name is exactly 8 bytes: upper-case ASCII padded with zero
// bytes, with no terminator when all 8 are used. It is stored by value inside
// file records, so it holds nothing else. Upper-casing is plain ASCII (a-z),
// independent of the locale, so names compare the same everywhere.
class CResRef {
 public:
  static constexpr int kSize = 8;

  CResRef();
  CResRef(const CString& name);
  CResRef(const char* name);
  // The 8 bytes of a file record's field: a zero byte ends the name and the
  // rest is zero-filled.
  explicit CResRef(const uint8_t (&field)[kSize]);
  CResRef(const CResRef&) = default;

  CResRef& operator=(const CResRef&) = default;
  CResRef& operator=(const CString& name);
  CResRef& operator=(const char* name);
  CResRef& operator=(const uint8_t (&field)[kSize]);

  // Case-folded comparison of at most 8 positions, stopping where both sides
  // end; a longer text whose first 8 bytes match compares equal. A null text
  // compares as empty.
  bool operator==(const char* name) const;
  bool operator==(const CString& name) const;
  // Two names compare all 8 bytes exactly.
  bool operator==(const CResRef& other) const;

  // True when the name begins with text (at most 8 bytes, letters folded);
  // an empty text gives true.
  bool HasPrefix(const char* text) const;
  // Upper-cased concatenation of the name and text, cut to 8 bytes; the name
  // changes and a copy is returned.
  CResRef Append(const char* text);

  // The characters up to the first zero (at most 8).
  CString ToString() const;
  // Writes the 8 bytes into a file record's field.
  void CopyTo(uint8_t* field) const;
  // The raw 8 bytes.
  const uint8_t* GetResRef() const { return m_resRef; }
  bool IsValid() const { return m_resRef[0] != 0; }
  // Upper-cases a-z and zero-fills after the first zero byte.
  void Normalize();

 private:
  void SetText(const char* text, int maxLength);

  uint8_t m_resRef[kSize];
};
static_assert(sizeof(CResRef) == 8, "a resource name is 8 bytes in records");
