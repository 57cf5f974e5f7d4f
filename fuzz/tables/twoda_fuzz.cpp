// Fuzzes both 2DA readings and the look-ups over what they build.
// Oracle: the grid's arrays match its width and height, and no look-up answers
// a cell outside the grid: points outside it, and names the table lacks,
// answer the default value itself; names answer the cell of the first column
// and row of that name; a found text lies inside the grid and equals it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/C2DATable.h"

namespace {

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

int FirstIndex(const std::vector<CString>& names, int i) {
  for (int k = 0; k < i; ++k)
    if (names[size_t(k)] == names[size_t(i)]) return k;
  return i;
}

void CheckTable(const C2DATable& t) {
  const int w = t.m_nSizeX, h = t.m_nSizeY;
  Require(w >= 0 && h >= 0);
  Require(t.m_pNamesX.size() == size_t(w) && t.m_pNamesY.size() == size_t(h) &&
          t.m_pArray.size() == size_t(w) * size_t(h));
  for (int y = -1; y <= h && y < 6; ++y)
    for (int x = -1; x <= w && x < 6; ++x) {
      const CString* cell = &t.GetAt(CPoint(x, y));
      const bool inside = x >= 0 && x < w && y >= 0 && y < h;
      Require(cell == (inside ? &t.m_pArray[size_t(y) * size_t(w) + size_t(x)] : &t.m_default));
      t.GetIntAt(CPoint(x, y));
    }
  for (int y = 0; y < h && y < 4; ++y)
    for (int x = 0; x < w && x < 4; ++x) {
      const CString* cell = &t.GetAt(t.m_pNamesX[size_t(x)], t.m_pNamesY[size_t(y)]);
      const size_t fx = size_t(FirstIndex(t.m_pNamesX, x)), fy = size_t(FirstIndex(t.m_pNamesY, y));
      Require(cell == &t.m_pArray[fy * size_t(w) + fx]);
    }
  // A name no column or row has (names are upper-cased, so a lower-case
  // letter never is one).
  const CString absent("\x01not a name");
  if (w > 0) Require(&t.GetAt(t.m_pNamesX[0], absent) == &t.m_default);
  if (h > 0) Require(&t.GetAt(absent, t.m_pNamesY[0]) == &t.m_default);
  Require(&t.GetAt(absent, absent) == &t.m_default);
  if (w > 0 && h > 0) {
    CString text = t.GetAt(CPoint(0, 0));
    text.MakeUpper();
    for (int mode : {0, 1}) {
      CPoint at(-7, -7);
      if (!t.Find(text, at, mode)) continue;
      Require(at.x >= -1 && at.x < w && at.y >= -1 && at.y < h && (at.x >= 0 || at.y >= 0));
      if (at.x >= 0 && at.y >= 0)
        Require(t.GetAt(at) == text);
      else
        Require(mode == 1 && (at.y < 0 ? t.m_pNamesX[size_t(at.x)] : t.m_pNamesY[size_t(at.y)]) == text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int lines = 0; lines < 2; ++lines) {
    C2DATable t;
    if (lines)
      t.LoadLinesText(text);
    else
      t.LoadText(text);
    CheckTable(t);
    vortan::ParseDecimal(t.m_default);
  }
  return 0;
}
