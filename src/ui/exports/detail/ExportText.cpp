// Private helpers of the character exports.
#include "ui/exports/detail/ExportText.h"

#include <cctype>
#include <cstdio>

#include "framework/core/CTalkTable.h"
#include "game/MerGame.h"

namespace vortan::exports_detail {

std::string Fmt(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) return {};
  // n leaves out the terminator, so 255 characters still fit the small buffer and 256 need the
  // second pass.
  if (size_t(n) < sizeof small) return std::string(small, size_t(n));
  std::string out(size_t(n) + 1, '\0');
  // The first vsnprintf used up args, so the list must be started again.
  va_start(args, format);
  std::vsnprintf(out.data(), out.size(), format, args);
  va_end(args);
  out.resize(size_t(n));
  return out;
}

std::string Label(uint32_t strref) {
  CString text = GetStrrefText(strref);
  return std::string(text.GetString(), size_t(text.GetLength()));
}

const CGameRules* Rules() {
  // The running game's rules come first. Without a game the active rules are returned, so callers
  // test for null.
  if (const CMerGame* game = GetGame()) return &game->m_rules;
  return GetActiveRules();
}

int32_t Cell(RuleTable table, int32_t column, int32_t row) {
  const CGameRules* rules = Rules();
  // CPoint takes the column first. Without rules the result is 0, which the line builders turn
  // into no line.
  return rules != nullptr ? rules->Table(table).GetIntAt(CPoint(column, row)) : 0;
}

int32_t ReadNumber(const CString& text) {
  const char* p = text.GetString();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    // Held one past INT32_MAX, so more digits cannot overflow v while -2147483648 can still be
    // read.
    if (v > INT32_MAX) v = int64_t(INT32_MAX) + 1;
    ++p;
  }
  v = negative ? -v : v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

CItemInstance* SlotItem(const CGameSprite& c, int32_t slot) {
  if (slot < 0 || slot >= CGameSpriteEquipment::kSlotCount) return nullptr;
  // The equipment keeps ownership; an empty slot gives null, as does one out of range.
  return c.m_equipment[slot].get();
}

std::string Trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

}  // namespace vortan::exports_detail
