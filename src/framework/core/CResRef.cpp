// Resource names: building from texts and record fields, comparison and editing.
#include "framework/core/CResRef.h"

#include <cstring>

namespace {

uint8_t UpperAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c; }

// Compares a name with a zero-terminated text: at most 8 positions, letters
// folded, stopping where both end. Never reads past the text's terminator,
// because a mismatch or a shared zero ends the walk first.
bool EqualsText(const uint8_t* name, const char* text) {
  if (!text) text = "";
  for (int i = 0; i < CResRef::kSize; ++i) {
    uint8_t a = UpperAscii(name[i]);
    uint8_t b = UpperAscii(static_cast<uint8_t>(text[i]));
    if (a != b) return false;
    if (a == 0) return true;
  }
  return true;
}

}  // namespace

CResRef::CResRef() { std::memset(m_resRef, 0, sizeof(m_resRef)); }

CResRef::CResRef(const CString& name) { *this = name; }

CResRef::CResRef(const char* name) { *this = name; }

CResRef::CResRef(const uint8_t (&field)[kSize]) { *this = field; }

void CResRef::SetText(const char* text, int maxLength) {
  std::memset(m_resRef, 0, sizeof(m_resRef));
  if (!text) return;
  int n = maxLength < kSize ? maxLength : kSize;
  for (int i = 0; i < n; ++i) m_resRef[i] = UpperAscii(static_cast<uint8_t>(text[i]));
}

CResRef& CResRef::operator=(const CString& name) {
  // The string's bytes, embedded zeros included, as far as its length goes.
  SetText(name, name.GetLength());
  return *this;
}

CResRef& CResRef::operator=(const char* name) {
  SetText(name, name ? int(strnlen(name, kSize)) : 0);
  return *this;
}

CResRef& CResRef::operator=(const uint8_t (&field)[kSize]) {
  std::memcpy(m_resRef, field, sizeof(m_resRef));
  Normalize();
  return *this;
}

bool CResRef::operator==(const char* name) const { return EqualsText(m_resRef, name); }

bool CResRef::operator==(const CString& name) const { return EqualsText(m_resRef, name); }

bool CResRef::operator==(const CResRef& other) const {
  return std::memcmp(m_resRef, other.m_resRef, sizeof(m_resRef)) == 0;
}

bool CResRef::HasPrefix(const char* text) const {
  if (!text) return true;
  int n = int(strnlen(text, kSize));
  for (int i = 0; i < n; ++i)
    if (UpperAscii(m_resRef[i]) != UpperAscii(static_cast<uint8_t>(text[i]))) return false;
  return true;
}

CResRef CResRef::Append(const char* text) {
  int have = int(strnlen(reinterpret_cast<const char*>(m_resRef), kSize));
  if (text) {
    for (int i = have; i < kSize && *text; ++i, ++text)
      m_resRef[i] = UpperAscii(static_cast<uint8_t>(*text));
  }
  Normalize();
  return *this;
}

CString CResRef::ToString() const {
  const char* p = reinterpret_cast<const char*>(m_resRef);
  return CString(p, int(strnlen(p, kSize)));
}

void CResRef::CopyTo(uint8_t* field) const {
  if (field) std::memcpy(field, m_resRef, sizeof(m_resRef));
}

void CResRef::Normalize() {
  bool ended = false;
  for (uint8_t& c : m_resRef) {
    if (c == 0) ended = true;
    c = ended ? 0 : UpperAscii(c);
  }
}
