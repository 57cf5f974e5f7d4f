// Reading of IDS text into a CIdsList and its look-ups.
#include "framework/core/CIdsList.h"

#include <string>

#include "framework/core/C2DATable_local.h"

using vortan::table_text::IsWhite;
using vortan::table_text::Trim;

namespace {

constexpr size_t kMaxWord = 255;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The "%i %s" reading of one line: a number with base detection (0x hex,
// leading 0 octal, else decimal) and the word after it. The number is taken
// as a long, saturating, then cut to 32 bits, as the C library's scanner
// stores it into an int. False when the line does not begin with a number.
bool ScanLine(std::string_view line, int32_t& number, std::string_view& word) {
  size_t i = 0;
  while (i < line.size() && IsWhite(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  int base = 10;
  if (i < line.size() && line[i] == '0') {
    base = 8;
    if (i + 2 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X') && DigitValue(line[i + 2]) < 16) {
      base = 16;
      i += 2;
    }
  }
  size_t first = i;
  constexpr uint64_t kLimit = uint64_t(1) << 63;
  uint64_t value = 0;
  for (; i < line.size() && DigitValue(line[i]) < base; ++i) {
    uint64_t next = 0;
    if (__builtin_mul_overflow(value, uint64_t(base), &next) ||
        __builtin_add_overflow(next, uint64_t(DigitValue(line[i])), &next) || next > kLimit)
      next = kLimit;
    value = next;
  }
  if (i == first) return false;
  int64_t wide = negative ? (value >= kLimit ? INT64_MIN : -int64_t(value))
                          : (value >= kLimit ? INT64_MAX : int64_t(value));
  number = int32_t(uint32_t(uint64_t(wide)));
  while (i < line.size() && IsWhite(line[i])) ++i;
  size_t end = i;
  while (end < line.size() && !IsWhite(line[end])) ++end;
  word = line.substr(i, end - i);
  if (word.size() > kMaxWord) word = word.substr(0, kMaxWord);
  return true;
}

}  // namespace

CIdsList::CIdsList() = default;

CIdsList::~CIdsList() = default;

void CIdsList::LoadText(std::string_view text, bool withIndex) {
  int64_t largest = 0;
  bool anyNegative = false;
  size_t lf = text.find('\n');  // the header line is never checked
  text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  while (!text.empty()) {
    lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    int32_t number = 0;
    std::string_view word;
    if (!ScanLine(line, number, word)) continue;
    auto entry = std::make_unique<CIdsEntry>();
    entry->m_id = number;
    entry->m_line = CString(word.data(), int(word.size()));
    size_t paren = word.find('(');
    if (paren != std::string_view::npos) {
      std::string_view params = Trim(word.substr(paren + 1));
      entry->m_parameters = CString(params.data(), int(params.size()));
    }
    if (number < 0) anyNegative = true;
    if (number > largest) largest = number;
    m_entries.push_back(std::move(entry));
  }
  m_bIndexed = false;
  m_index.clear();
  m_nIndexSize = 0;
  if (!withIndex || anyNegative) return;
  m_nIndexSize = int32_t(largest < kMaxIndexSize ? largest + 1 : kMaxIndexSize);
  m_index.assign(size_t(m_nIndexSize), nullptr);
  for (const auto& e : m_entries)
    if (e->m_id >= 0 && e->m_id < m_nIndexSize) m_index[size_t(e->m_id)] = e.get();
  m_bIndexed = true;
}

const CIdsEntry* CIdsList::Find(int32_t number) const {
  if (m_bIndexed) {
    // Slot 0 is never answered from the index: callers use 0 as "none".
    if (number < 1) return nullptr;
    if (number < m_nIndexSize) return m_index[size_t(number)];
    if (m_nIndexSize < kMaxIndexSize) return nullptr;
    // Past the capped index only a search can tell; it runs from the end, so
    // the later of two lines wins as it does inside the index.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
      if ((*it)->m_id == number) return it->get();
    return nullptr;
  }
  for (const auto& e : m_entries)
    if (e->m_id == number) return e.get();
  return nullptr;
}

const CIdsEntry* CIdsList::Find(const CString& name, bool exact) const {
  std::string_view trimmed = Trim(std::string_view(name.GetString(), size_t(name.GetLength())));
  CString key(trimmed.data(), int(trimmed.size()));
  if (!exact) key.MakeUpper();
  for (const auto& e : m_entries) {
    if (exact) {
      if (e->m_line == key) return e.get();
    } else {
      CString upper = e->m_line;
      upper.MakeUpper();
      if (upper == key) return e.get();
    }
  }
  return nullptr;
}
