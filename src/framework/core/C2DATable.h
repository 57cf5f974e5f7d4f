// C2DATable: a named grid of text cells read from a 2DA text resource.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

// A 2DA table: column names along the top, a row name heading each row and a
// default value that answers every look-up outside the grid. Names are kept
// upper-cased, cells as written; a row shorter than the column line leaves
// its last cells as empty texts, which are not the default value. Look-ups by
// name are linear, so callers that read a whole row find its indices once.
class C2DATable {
 public:
  C2DATable() = default;
  ~C2DATable();
  // A copy's cells are texts of their own; a move takes the cells' block.
  C2DATable(const C2DATable& other);
  C2DATable(C2DATable&& other) noexcept;
  C2DATable& operator=(const C2DATable& other);
  C2DATable& operator=(C2DATable&& other) noexcept;

  // Reads the table from a 2DA text (a resource's text: reading one by name
  // is framework/resources/TableResources.h).
  void LoadText(std::string_view text);
  // The line-oriented reading for tables whose rows carry a free text: cell 0
  // is the whole rest of the line, cells 1.. its words from the second on.
  void LoadLinesText(std::string_view text);
  // Empties the grid; the name and the default value stay.
  void Clear();

  const CString& GetAt(const CString& column, const CString& row) const;
  const CString& GetAt(const CPoint& point) const;
  // The decimal value of the cell (leading white space and a sign allowed;
  // text without digits gives 0; values beyond 32 bits saturate).
  int32_t GetIntAt(const CPoint& point) const;

  // Searches column by column for the upper-cased text: in mode 1 the column
  // name first and, in the first column, each row name before its cell; any
  // other mode searches cells only. A column name gives (x, -1), a row name
  // (-1, y), a cell (x, y).
  bool Find(const CString& text, CPoint& position, int mode) const;
  // The same search answering the names: a column name gives that name and an
  // empty row name, a row name the reverse, a cell both of its names.
  bool FindHeaders(const CString& text, CString& column, CString& row, int mode) const;
  static bool CompareNames(const CString& a, const CString& b);

  // The 2DA resource the table was read from (empty when none was found);
  // log lines name it.
  CResRef m_cResRef;
  std::vector<CString> m_pNamesX;
  std::vector<CString> m_pNamesY;
  std::vector<CString> m_pArray;
  CString m_default;
  int16_t m_nSizeX = 0;
  int16_t m_nSizeY = 0;

 private:
  // A text destined for a name or a cell, laid out once every piece is known.
  struct Piece {
    const char* text;
    uint32_t length;
    uint32_t slot;  // which vector (top two bits) and the index in it
  };
  void LayOut(const std::vector<Piece>& pieces);

  // One block holds every name and cell read (borrowed strings); empty
  // texts take no room.
  std::unique_ptr<uint32_t[]> m_block;
};

namespace vortan {

// A decimal number with an optional fraction and exponent, always with '.' as
// the decimal point whatever the C locale says; 0 when the text holds none.
double ParseDecimal(const char* text);
// A cell's leading decimal integer (white space and a sign allowed, no
// number gives 0), saturated to the 32-bit range.
int32_t ParseCellInt(const char* text);

}  // namespace vortan
