// Fuzzes both 2DA readings and the look-ups over what they build.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/C2DATable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int lines = 0; lines < 2; ++lines) {
    C2DATable t;
    if (lines)
      t.LoadLinesText(text);
    else
      t.LoadText(text);
    for (int y = -1; y <= t.m_nSizeY; ++y)
      for (int x = -1; x <= t.m_nSizeX && x < 4; ++x) t.GetIntAt(CPoint(x, y));
    if (t.m_nSizeX > 0 && t.m_nSizeY > 0) {
      t.GetAt(t.m_pNamesX[0], t.m_pNamesY[0]);
      CPoint at;
      t.Find(t.GetAt(CPoint(0, 0)), at, 1);
    }
    vortan::ParseDecimal(t.m_default);
  }
  return 0;
}
