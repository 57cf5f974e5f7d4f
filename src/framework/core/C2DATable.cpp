// Reading of 2DA text into a C2DATable and its look-ups.
#include "framework/core/C2DATable.h"

#include <charconv>
#include <cstring>
#include <string>

#include "framework/core/Log.h"
#include "framework/resources/TextResource.h"
#include "framework/core/C2DATable_local.h"

using vortan::table_text::IsWhite;
using vortan::table_text::NextWord;
using vortan::table_text::Trim;

namespace {

// Width and height are 16-bit fields that callers read directly: a table
// larger than that is cut rather than wrapping the counts negative.
constexpr size_t kMaxExtent = 32767;

CString MakeString(std::string_view s) { return CString(s.data(), int(s.size())); }

CString UpperString(std::string_view s) {
  CString out = MakeString(s);
  out.MakeUpper();
  return out;
}

// Cuts the text at its next line feed: answers the line, leaves the rest
// (after the line feed) in text; without a line feed the whole text is the
// line and nothing remains.
std::string_view CutLine(std::string_view& text) {
  size_t lf = text.find('\n');
  std::string_view line = text.substr(0, lf);
  text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  return line;
}

}  // namespace

void C2DATable::Clear() {
  m_pNamesX.clear();
  m_pNamesY.clear();
  m_pArray.clear();
  m_nSizeX = 0;
  m_nSizeY = 0;
}

bool C2DATable::ReadResourceText(const CResRef& name, std::string& text) {
  Clear();
  m_cResRef.SetResRef(name);
  return vortan::ReadResourceText(m_cResRef.GetResource(), text);
}

void C2DATable::Load(const CResRef& name) {
  std::string text;
  if (ReadResourceText(name, text)) LoadText(text);
}

void C2DATable::LoadLines(const CResRef& name) {
  std::string text;
  if (ReadResourceText(name, text)) LoadLinesText(text);
}

void C2DATable::LoadText(std::string_view source) {
  Clear();
  std::string copy(source);
  for (char& c : copy)
    if (c == '\t') c = ' ';
  std::string_view text(copy);
  CutLine(text);  // the signature line is never checked
  m_default = MakeString(Trim(CutLine(text)));
  std::string_view columns = Trim(CutLine(text));

  std::vector<std::string_view> names;
  for (std::string_view rest = columns, word; NextWord(rest, word);) names.push_back(word);
  size_t width = names.empty() ? 2 : names.size() + 1;
  if (width > kMaxExtent) {
    vortan::LogWarn("2DA %s: %zu columns, only the first %zu are kept", m_cResRef.GetResRef().ToString().GetString(),
                    width, kMaxExtent);
    width = kMaxExtent;
  }

  // Rows end at any carriage return or line feed, so empty lines vanish; a
  // line that begins with a blank is not a row.
  std::vector<std::string_view> rows;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start && text[start] != ' ') rows.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (rows.size() > kMaxExtent) {
    vortan::LogWarn("2DA %s: %zu rows, only the first %zu are kept", m_cResRef.GetResRef().ToString().GetString(),
                    rows.size(), kMaxExtent);
    rows.resize(kMaxExtent);
  }

  m_pNamesX.resize(width);
  for (size_t x = 0; x < names.size() && x < width; ++x) m_pNamesX[x] = UpperString(names[x]);
  m_pNamesY.resize(rows.size());
  m_pArray.resize(width * rows.size());
  for (size_t y = 0; y < rows.size(); ++y) {
    std::string_view rest = rows[y], word;
    if (NextWord(rest, word)) m_pNamesY[y] = UpperString(word);
    for (size_t x = 0; x < width && NextWord(rest, word); ++x) m_pArray[y * width + x] = MakeString(word);
  }
  m_nSizeX = int16_t(width);
  m_nSizeY = int16_t(rows.size());
}

void C2DATable::LoadLinesText(std::string_view source) {
  Clear();
  std::string copy(source);
  for (char& c : copy)
    if (c == '\t') c = ' ';
  std::string_view text(copy);
  CutLine(text);
  m_default = MakeString(Trim(CutLine(text)));
  std::string_view columns = Trim(CutLine(text));

  // Here each name is the text before the next blank and the walk goes on
  // with the trimmed rest, so any white space after a blank is skipped.
  std::vector<std::string_view> names;
  for (std::string_view rest = columns; !rest.empty();) {
    size_t blank = rest.find(' ');
    names.push_back(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view() : Trim(rest.substr(blank + 1));
  }
  size_t width = names.size() < kMaxExtent ? names.size() : kMaxExtent;

  // Every line feed ends a line, empty lines included; a carriage return stays
  // in its line until a value is trimmed.
  std::vector<std::string_view> lines;
  while (!text.empty()) lines.push_back(CutLine(text));
  if (lines.size() > kMaxExtent) {
    vortan::LogWarn("2DA %s: %zu lines, only the first %zu are kept", m_cResRef.GetResRef().ToString().GetString(),
                    lines.size(), kMaxExtent);
    lines.resize(kMaxExtent);
  }

  m_pNamesX.resize(width);
  for (size_t x = 0; x < width; ++x) m_pNamesX[x] = UpperString(names[x]);
  m_pNamesY.resize(lines.size());
  m_pArray.resize(width * lines.size());
  for (size_t y = 0; y < lines.size(); ++y) {
    std::string_view line = lines[y];
    size_t blank = line.find(' ');
    m_pNamesY[y] = UpperString(line.substr(0, blank));
    if (blank == std::string_view::npos || width == 0) continue;
    std::string_view remainder = Trim(line.substr(blank + 1));
    m_pArray[y * width] = MakeString(remainder);
    // The first word is skipped: it is already part of cell 0.
    std::string_view rest = remainder;
    for (size_t x = 0; x < width && !rest.empty(); ++x) {
      size_t b = rest.find(' ');
      if (x > 0) m_pArray[y * width + x] = MakeString(rest.substr(0, b));
      rest = b == std::string_view::npos ? std::string_view() : Trim(rest.substr(b + 1));
    }
  }
  m_nSizeX = int16_t(width);
  m_nSizeY = int16_t(lines.size());
}

const CString& C2DATable::GetAt(const CString& column, const CString& row) const {
  CString col = column, rw = row;
  col.MakeUpper();
  rw.MakeUpper();
  int x = -1, y = -1;
  for (int i = 0; i < m_nSizeX; ++i)
    if (m_pNamesX[i] == col) {
      x = i;
      break;
    }
  if (x < 0) return m_default;
  for (int i = 0; i < m_nSizeY; ++i)
    if (m_pNamesY[i] == rw) {
      y = i;
      break;
    }
  if (y < 0) return m_default;
  return m_pArray[size_t(y) * size_t(m_nSizeX) + size_t(x)];
}

const CString& C2DATable::GetAt(const CPoint& point) const {
  if (point.x < 0 || point.x >= m_nSizeX || point.y < 0 || point.y >= m_nSizeY) return m_default;
  return m_pArray[size_t(point.y) * size_t(m_nSizeX) + size_t(point.x)];
}

int32_t C2DATable::GetIntAt(const CPoint& point) const { return vortan::ParseCellInt(GetAt(point).GetString()); }

int32_t vortan::ParseCellInt(const char* p) {
  while (IsWhite(*p)) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) return int32_t(-value);
  return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

bool C2DATable::Find(const CString& text, CPoint& position, int mode) const {
  CString key = text;
  key.MakeUpper();
  for (int x = 0; x < m_nSizeX; ++x) {
    if (mode == 1 && m_pNamesX[x] == key) {
      position = CPoint(x, -1);
      return true;
    }
    for (int y = 0; y < m_nSizeY; ++y) {
      if (mode == 1 && x == 0 && m_pNamesY[y] == key) {
        position = CPoint(-1, y);
        return true;
      }
      if (m_pArray[size_t(y) * size_t(m_nSizeX) + size_t(x)] == key) {
        position = CPoint(x, y);
        return true;
      }
    }
  }
  return false;
}

bool C2DATable::FindHeaders(const CString& text, CString& column, CString& row, int mode) const {
  CPoint at;
  if (!Find(text, at, mode)) return false;
  column = at.x >= 0 ? m_pNamesX[at.x] : CString();
  row = at.y >= 0 ? m_pNamesY[at.y] : CString();
  return true;
}

bool C2DATable::CompareNames(const CString& a, const CString& b) {
  return a.GetLength() == b.GetLength() && std::memcmp(a.GetString(), b.GetString(), size_t(a.GetLength())) == 0;
}

namespace vortan {

double ParseDecimal(const char* text) {
  if (text == nullptr) return 0.0;
  while (table_text::IsWhite(*text)) ++text;
  if (*text == '+') ++text;
  double value = 0.0;
  // from_chars never consults the locale, so "1.5" reads the same under any
  // LC_NUMERIC the process was given.
  std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
  return value;
}

}  // namespace vortan
