// Reading of 2DA text into a C2DATable and its look-ups.
#include "framework/core/C2DATable.h"

#include <emmintrin.h>

#include <charconv>
#include <cstring>
#include <string>

#include "framework/core/Log.h"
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

// A word of the grid ends at a blank or a line end.
constexpr bool Separates(unsigned char c) { return (c == ' ') | (c == '\t') | (c == '\r') | (c == '\n'); }

// The separator bytes of 16 (all bits of a byte set where it separates),
// and in `eol` those that end a line.
inline __m128i SeparatorBytes(__m128i v, __m128i& eol) {
  eol = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
  return _mm_or_si128(eol, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
}

struct WordCounts {
  size_t rows = 0;   // words right after a line end or at the start
  size_t words = 0;  // words right after any separator or at the start
};

// Counts where words begin: a byte that does not separate, after one that
// does (or at the start of the text, which counts as after a line end).
// Sixteen bytes a step with SSE2, which every x86-64 processor has: each
// byte's class against its predecessor's (the vector shifted by one byte, the
// previous step's last byte shifted in), the starts summed in byte counters
// that are folded into the totals before they can wrap.
WordCounts CountRowsAndWords(const unsigned char* u, size_t size) {
  WordCounts n;
  size_t i = 0;
  // The class of the byte before position i, as the top byte of a vector.
  __m128i lastSep = _mm_set1_epi8(-1), lastEol = _mm_set1_epi8(-1);
  while (size - i >= 16) {
    const size_t steps = (size - i) / 16 < 255 ? (size - i) / 16 : 255;
    const size_t batchEnd = i + 16 * steps;
    __m128i rowStarts = _mm_setzero_si128(), wordStarts = _mm_setzero_si128();
    for (; i < batchEnd; i += 16) {
      __m128i eol;
      const __m128i sep = SeparatorBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i)), eol);
      const __m128i afterSep = _mm_or_si128(_mm_slli_si128(sep, 1), _mm_srli_si128(lastSep, 15));
      const __m128i afterEol = _mm_or_si128(_mm_slli_si128(eol, 1), _mm_srli_si128(lastEol, 15));
      // A start byte is -1, so subtracting counts it.
      wordStarts = _mm_sub_epi8(wordStarts, _mm_andnot_si128(sep, afterSep));
      rowStarts = _mm_sub_epi8(rowStarts, _mm_andnot_si128(sep, afterEol));
      lastSep = sep;
      lastEol = eol;
    }
    const __m128i w = _mm_sad_epu8(wordStarts, _mm_setzero_si128());
    const __m128i r = _mm_sad_epu8(rowStarts, _mm_setzero_si128());
    n.words += size_t(_mm_cvtsi128_si64(w)) + size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(w, w)));
    n.rows += size_t(_mm_cvtsi128_si64(r)) + size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(r, r)));
  }
  bool afterSep = i == 0 || Separates(u[i - 1]);
  bool afterEol = i == 0 || u[i - 1] == '\r' || u[i - 1] == '\n';
  for (; i < size; ++i) {
    const unsigned char c = u[i];
    const bool word = !Separates(c);
    n.words += afterSep & word;
    n.rows += afterEol & word;
    afterSep = !word;
    afterEol = c == '\r' || c == '\n';
  }
  return n;
}

// The end of the word that begins at q: its first separator, or stop. Words
// are short and of every length, so a byte loop would mispredict its exit
// once a word; sixteen bytes are classed at once where they can be read.
inline const char* WordEnd(const char* q, const char* stop) {
  for (; stop - q >= 16; q += 16) {
    __m128i eol;
    const __m128i sep = SeparatorBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), eol);
    if (const unsigned mask = unsigned(_mm_movemask_epi8(sep))) return q + __builtin_ctz(mask);
  }
  while (q < stop && !Separates(static_cast<unsigned char>(*q))) ++q;
  return q;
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
  const WordCounts counts = CountRowsAndWords(reinterpret_cast<const unsigned char*>(all), size);
  size_t rows = counts.rows, words = counts.words;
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
    vortan::LogWarn("2DA %s: %zu columns, only the first %zu are kept", m_cResRef.ToString().GetString(),
                    width, kMaxExtent);
    width = kMaxExtent;
  }
  if (rows > kMaxExtent) {
    vortan::LogWarn("2DA %s: %zu rows, only the first %zu are kept", m_cResRef.ToString().GetString(),
                    rows, kMaxExtent);
    rows = kMaxExtent;
  }

  m_pNamesX.resize(width);
  m_pNamesY.resize(rows);
  m_pArray.resize(width * rows);
  // Each record takes at most its bytes and 16 (header, zero byte, padding);
  // the slack at the end lets the last record be written as a whole block.
  size_t bound = 0;
  for (size_t x = 0; x < names.size() && x < width; ++x) bound += CString::BorrowedSize(int(names[x].size()));
  bound += size + 16 * words + CString::BorrowedSize(CString::kBorrowedBlock);
  m_block.reset(new uint32_t[bound / 4 + 1]);
  uint32_t* at = m_block.get();
  const char* const stop = all + size;
  // Every handle placed is fresh (the vectors were just made), so a short
  // word whose block of bytes lies inside the text takes the inline copy.
  auto place = [&](CString& target, const char* bytes, size_t length) {
    if (length <= size_t(CString::kBorrowedBlock) && stop - bytes >= CString::kBorrowedBlock)
      target.SetBorrowedFresh(at, bytes, int(length));
    else
      target.SetBorrowed(at, bytes, int(length));
    at += CString::BorrowedSize(int(length)) / 4;
  };
  for (size_t x = 0; x < names.size() && x < width; ++x) {
    m_pNamesX[x].SetBorrowed(at, names[x].data(), int(names[x].size()));
    at += CString::BorrowedSize(int(names[x].size())) / 4;
    m_pNamesX[x].MakeUpper();
  }

  // Rows end at any carriage return or line feed, so empty lines vanish; a
  // line that begins with a blank is not a row. One walk over the bytes cuts
  // rows and words alike.
  const char* q = all;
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
    q = WordEnd(q, stop);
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
      q = WordEnd(q, stop);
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
    vortan::LogWarn("2DA %s: %zu lines, only the first %zu are kept", m_cResRef.ToString().GetString(),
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
