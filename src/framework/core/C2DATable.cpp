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

// Where a piece goes: the top two bits of its slot name the vector.
constexpr uint32_t kColumnName = 0u << 30;
constexpr uint32_t kRowName = 1u << 30;
constexpr uint32_t kCell = 2u << 30;
constexpr uint32_t kIndexMask = (1u << 30) - 1;
static_assert(kMaxExtent * kMaxExtent <= kIndexMask, "every cell index fits a slot");

C2DATable::~C2DATable() { Clear(); }

C2DATable::C2DATable(const C2DATable& other)
    : m_cResRef(other.m_cResRef),
      m_pNamesX(other.m_pNamesX),
      m_pNamesY(other.m_pNamesY),
      m_pArray(other.m_pArray),
      m_default(other.m_default),
      m_nSizeX(other.m_nSizeX),
      m_nSizeY(other.m_nSizeY) {}

C2DATable::C2DATable(C2DATable&& other) noexcept
    : m_cResRef(other.m_cResRef),
      m_pNamesX(std::move(other.m_pNamesX)),
      m_pNamesY(std::move(other.m_pNamesY)),
      m_pArray(std::move(other.m_pArray)),
      m_default(other.m_default),
      m_nSizeX(other.m_nSizeX),
      m_nSizeY(other.m_nSizeY),
      m_block(std::move(other.m_block)) {
  other.Clear();
}

C2DATable& C2DATable::operator=(const C2DATable& other) {
  if (this == &other) return *this;
  // Emptied first, so the copies are made afresh rather than written into
  // this table's block.
  Clear();
  m_cResRef = other.m_cResRef;
  m_pNamesX = other.m_pNamesX;
  m_pNamesY = other.m_pNamesY;
  m_pArray = other.m_pArray;
  m_default = other.m_default;
  m_nSizeX = other.m_nSizeX;
  m_nSizeY = other.m_nSizeY;
  return *this;
}

C2DATable& C2DATable::operator=(C2DATable&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  m_cResRef = other.m_cResRef;
  m_pNamesX = std::move(other.m_pNamesX);
  m_pNamesY = std::move(other.m_pNamesY);
  m_pArray = std::move(other.m_pArray);
  m_default = other.m_default;
  m_nSizeX = other.m_nSizeX;
  m_nSizeY = other.m_nSizeY;
  m_block = std::move(other.m_block);
  other.Clear();
  return *this;
}

void C2DATable::Clear() {
  // The strings first: they refer into the block.
  m_pNamesX.clear();
  m_pNamesY.clear();
  m_pArray.clear();
  m_block.reset();
  m_nSizeX = 0;
  m_nSizeY = 0;
}

void C2DATable::LayOut(const std::vector<Piece>& pieces) {
  size_t words = 0;
  for (const Piece& p : pieces)
    if (p.length) words += CString::BorrowedSize(int(p.length)) / 4;
  if (words == 0) return;
  // Not value-initialised: every record is written before it is read.
  m_block.reset(new uint32_t[words]);
  uint32_t* at = m_block.get();
  for (const Piece& p : pieces) {
    if (!p.length) continue;
    uint32_t index = p.slot & kIndexMask;
    CString& target = (p.slot & ~kIndexMask) == kCell      ? m_pArray[index]
                      : (p.slot & ~kIndexMask) == kRowName ? m_pNamesY[index]
                                                            : m_pNamesX[index];
    target.SetBorrowed(at, p.text, int(p.length));
    if ((p.slot & ~kIndexMask) != kCell) target.MakeUpper();
    at += CString::BorrowedSize(int(p.length)) / 4;
  }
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

void C2DATable::LoadText(std::string_view text) {
  Clear();
  // A tab is read as a space everywhere, in the default value too.
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  CutLine(text);  // the signature line is never checked
  m_default = MakeString(Trim(CutLine(text)));
  m_default.Replace('\t', ' ');
  std::string_view columns = Trim(CutLine(text));

  const char* const all = text.data();
  const size_t size = text.size();
  // One counting pass first: the rows exactly (a line that begins with
  // neither a blank nor a line end) and the words at most, so the cells and
  // their one block are allocated once and filled by the one tokenizing pass.
  size_t rows = 0, words = 0;
  auto separates = [](char c) { return (c == ' ') | (c == '\t') | (c == '\r') | (c == '\n'); };
  if (size) {
    rows = words = !separates(all[0]);
    // Each byte against the one before it, so the loop has no carried state
    // and runs many bytes a step; 32-bit sums over bounded stretches.
    const auto* u = reinterpret_cast<const unsigned char*>(all);
    for (size_t from = 1; from < size;) {
      const size_t to = size - from > (size_t(1) << 30) ? from + (size_t(1) << 30) : size;
      uint32_t r = 0, n = 0;
      for (size_t i = from; i < to; ++i) {
        const unsigned c = u[i], b = u[i - 1];
        const unsigned word = (c != ' ') & (c != '\t') & (c != '\r') & (c != '\n');
        const unsigned afterLine = (b == '\r') | (b == '\n');
        const unsigned afterSep = afterLine | (b == ' ') | (b == '\t');
        r += afterLine & word;
        n += afterSep & word;
      }
      rows += r;
      words += n;
      from = to;
    }
  }
  const char* p = nullptr;
  const char* end = nullptr;
  auto nextWord = [&](const char*& word) {
    while (p < end && blank(*p)) ++p;
    if (p == end) return false;
    word = p;
    while (p < end && !blank(*p)) ++p;
    return true;
  };

  std::vector<std::string_view> names;
  p = columns.data();
  end = p + columns.size();
  for (const char* w; nextWord(w);) names.emplace_back(w, size_t(p - w));
  size_t width = names.empty() ? 2 : names.size() + 1;
  if (width > kMaxExtent) {
    vortan::LogWarn("2DA %s: %zu columns, only the first %zu are kept", m_cResRef.GetResRef().ToString().GetString(),
                    width, kMaxExtent);
    width = kMaxExtent;
  }
  if (rows > kMaxExtent) {
    vortan::LogWarn("2DA %s: %zu rows, only the first %zu are kept", m_cResRef.GetResRef().ToString().GetString(),
                    rows, kMaxExtent);
    rows = kMaxExtent;
  }

  m_pNamesX.resize(width);
  m_pNamesY.resize(rows);
  m_pArray.resize(width * rows);
  // Each record takes at most its bytes and 16 (header, zero byte, padding).
  size_t bound = 0;
  for (size_t x = 0; x < names.size() && x < width; ++x) bound += CString::BorrowedSize(int(names[x].size()));
  bound += size + 16 * words;
  m_block.reset(new uint32_t[bound / 4 + 1]);
  uint32_t* at = m_block.get();
  auto place = [&](CString& target, const char* bytes, size_t length) {
    target.SetBorrowed(at, bytes, int(length));
    at += CString::BorrowedSize(int(length)) / 4;
  };
  for (size_t x = 0; x < names.size() && x < width; ++x) {
    place(m_pNamesX[x], names[x].data(), names[x].size());
    m_pNamesX[x].MakeUpper();
  }

  // Rows end at any carriage return or line feed, so empty lines vanish; a
  // line that begins with a blank is not a row. One walk over the bytes cuts
  // rows and words alike.
  const char* q = all;
  const char* const stop = all + size;
  auto eol = [](char c) { return (c == '\r') | (c == '\n'); };
  auto toLineEnd = [&] {
    while (q < stop && !eol(*q)) ++q;
  };
  for (size_t y = 0; q < stop && y < rows;) {
    if (eol(*q)) {
      ++q;
      continue;
    }
    if (blank(*q)) {
      toLineEnd();
      continue;
    }
    const char* w = q;
    while (q < stop && !separates(*q)) ++q;
    place(m_pNamesY[y], w, size_t(q - w));
    m_pNamesY[y].MakeUpper();
    CString* row = m_pArray.data() + y * width;
    for (size_t x = 0;;) {
      while (q < stop && blank(*q)) ++q;
      if (q == stop || eol(*q)) break;
      if (x == width) {
        toLineEnd();
        break;
      }
      w = q;
      while (q < stop && !separates(*q)) ++q;
      place(row[x++], w, size_t(q - w));
    }
    ++y;
  }
  m_nSizeX = int16_t(width);
  m_nSizeY = int16_t(rows);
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

  std::vector<Piece> pieces;
  auto add = [&](std::string_view s, uint32_t slot) { pieces.push_back({s.data(), uint32_t(s.size()), slot}); };
  for (size_t x = 0; x < width; ++x) add(names[x], kColumnName | uint32_t(x));
  for (size_t y = 0; y < lines.size(); ++y) {
    std::string_view line = lines[y];
    size_t blank = line.find(' ');
    add(line.substr(0, blank), kRowName | uint32_t(y));
    if (blank == std::string_view::npos || width == 0) continue;
    std::string_view remainder = Trim(line.substr(blank + 1));
    add(remainder, kCell | uint32_t(y * width));
    // The first word is skipped: it is already part of cell 0.
    std::string_view rest = remainder;
    for (size_t x = 0; x < width && !rest.empty(); ++x) {
      size_t b = rest.find(' ');
      if (x > 0) add(rest.substr(0, b), kCell | uint32_t(y * width + x));
      rest = b == std::string_view::npos ? std::string_view() : Trim(rest.substr(b + 1));
    }
  }
  m_pNamesX.resize(width);
  m_pNamesY.resize(lines.size());
  m_pArray.resize(width * lines.size());
  LayOut(pieces);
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
