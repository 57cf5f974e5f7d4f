// 2DA tables: reading, look-ups by name and index, searches, the line-oriented reading and resource loads.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/core/C2DATable.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/TableResources.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using vortan::testing::TempDir;

// Tabs, a short row, a row with one word too many, a line that begins with
// a blank between two rows, a CRLF line end and a last row without one.
const char kTable[] =
    "2DA V1.0\n"
    "  dflt value \n"
    "A\tB\n"
    "R1 1 2 3 4\r\n"
    "R2 7\n"
    "  IGNORED x y\n"
    "\n"
    "r3\tx  y";

TEST(Tables2DA, LooksUpByNameAndIndex) {
  C2DATable t;
  t.LoadText(kTable);
  ASSERT_EQ(t.m_nSizeX, 3);  // two names plus the unnamed last column
  ASSERT_EQ(t.m_nSizeY, 3);
  EXPECT_EQ(std::string(t.m_default), "dflt value");
  struct Case {
    const char* column;
    const char* row;
    const char* want;
  } cases[] = {
      {"A", "R1", "1"},   {"b", "r1", "2"},   {"", "R1", "3"},  // 4 is beyond the width
      {"A", "R2", "7"},   {"B", "R2", ""},    {"", "R2", ""},   // short row: empty, not the default
      {"A", "R3", "x"},   {"B", "r3", "y"},   {"C", "R1", "dflt value"},
      {"A", "R9", "dflt value"}, {"A", "IGNORED", "dflt value"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(t.GetAt(CString(c.column), CString(c.row))), c.want) << c.column << "/" << c.row;

  // Rows keep their order across the skipped line.
  EXPECT_EQ(std::string(t.m_pNamesY[2]), "R3");
  struct PointCase {
    int x, y;
    const char* want;
  } points[] = {{0, 0, "1"}, {2, 0, "3"}, {0, 2, "x"}, {3, 0, "dflt value"}, {-1, 0, "dflt value"},
                {0, 3, "dflt value"}, {0, -1, "dflt value"}};
  for (const PointCase& p : points)
    EXPECT_EQ(std::string(t.GetAt(CPoint(p.x, p.y))), p.want) << p.x << "," << p.y;
}

TEST(Tables2DA, EmptyColumnLineAndEmptyTable) {
  C2DATable t;
  EXPECT_EQ(std::string(t.GetAt(CString("A"), CString("R1"))), "");  // never loaded
  t.LoadText("sig\nd\n\nROW a b c\n");
  EXPECT_EQ(t.m_nSizeX, 2);
  EXPECT_EQ(std::string(t.GetAt(CPoint(1, 0))), "b");
  t.LoadText("");
  EXPECT_EQ(t.m_nSizeY, 0);
  EXPECT_EQ(std::string(t.GetAt(CPoint(0, 0))), "");
}

TEST(Tables2DA, IntegerCells) {
  C2DATable t;
  t.LoadText("2DA\n0\nV\nA -12\nB +7\nC abc\nD 12x\nE 99999999999\nF -99999999999\nG 109\n");
  const int32_t want[] = {-12, 7, 0, 12, INT32_MAX, INT32_MIN, 109};
  for (int y = 0; y < 7; ++y) EXPECT_EQ(t.GetIntAt(CPoint(0, y)), want[y]) << y;
  EXPECT_EQ(t.GetIntAt(CPoint(5, 5)), 0);  // the default "0"
}

TEST(Tables2DA, FindAndFindHeaders) {
  C2DATable t;
  t.LoadText("2DA\n*\nCOLA COLB\nROWA rowb COLA\nROWB x ROWA\n");
  CPoint at;
  ASSERT_TRUE(t.Find(CString("cola"), at, 1));
  EXPECT_EQ(at, CPoint(0, -1));
  ASSERT_TRUE(t.Find(CString("rowb"), at, 1));  // the row name comes before the cell "rowb"
  EXPECT_EQ(at, CPoint(-1, 1));
  // Cells only: the upper-cased text is compared with cells as stored.
  EXPECT_FALSE(t.Find(CString("rowb"), at, 0));
  ASSERT_TRUE(t.Find(CString("cola"), at, 0));
  EXPECT_EQ(at, CPoint(1, 0));
  CString column, row;
  ASSERT_TRUE(t.FindHeaders(CString("rowa"), column, row, 0));
  EXPECT_EQ(std::string(column), "COLB");
  EXPECT_EQ(std::string(row), "ROWB");
  C2DATable first;
  first.LoadText("2DA\n*\nC1 C2\nR1 FIRST second\n");
  ASSERT_TRUE(first.FindHeaders(CString("first"), column, row, 0));  // the first cell has names too
  EXPECT_EQ(std::string(column), "C1");
  EXPECT_EQ(std::string(row), "R1");
  ASSERT_TRUE(t.FindHeaders(CString("COLB"), column, row, 1));
  EXPECT_EQ(std::string(column), "COLB");
  EXPECT_EQ(std::string(row), "");
  EXPECT_FALSE(t.FindHeaders(CString("nowhere"), column, row, 1));
  EXPECT_TRUE(C2DATable::CompareNames(CString("AB"), CString("AB")));
  EXPECT_FALSE(C2DATable::CompareNames(CString("AB"), CString("ab")));
}

TEST(Tables2DA, LineOrientedReading) {
  C2DATable t;
  t.LoadLinesText("2DA\n-\nTEXT W1 W2\nSND1 a b c\r\nsnd2\n\nSND3   spaced   out  \nSND4 w x y z");
  ASSERT_EQ(t.m_nSizeX, 3);
  ASSERT_EQ(t.m_nSizeY, 5);  // the empty line counts, and so does a last line without a line feed
  EXPECT_EQ(std::string(t.GetAt(CPoint(0, 4))), "w x y z");
  EXPECT_EQ(std::string(t.GetAt(CPoint(2, 4))), "y");  // words beyond the columns are dropped
  EXPECT_EQ(std::string(t.GetAt(CPoint(0, 0))), "a b c");
  EXPECT_EQ(std::string(t.GetAt(CPoint(1, 0))), "b");
  EXPECT_EQ(std::string(t.GetAt(CPoint(2, 0))), "c");
  EXPECT_EQ(std::string(t.m_pNamesY[1]), "SND2");
  EXPECT_EQ(std::string(t.GetAt(CPoint(0, 1))), "");
  EXPECT_EQ(std::string(t.GetAt(CPoint(0, 3))), "spaced   out");
  EXPECT_EQ(std::string(t.GetAt(CPoint(1, 3))), "out");
}

TEST(Tables2DA, LoadsScrambledResourceAndKeepsDefaultWhenMissing) {
  dimmShutdownResources();
  TempDir dir;
  ASSERT_EQ(vortan::testing::RunFixtureGen(
                {"text", dir / "t.2da", "--scramble", "--content", "2DA V1.0\\nNONE\\nVALUE\\nFIRST 11\\n"}),
            0);
  auto bytes = vortan::testing::ReadFile(dir / "t.2da");
  ASSERT_TRUE(bytes);
  CResource* r = dimmFindResource(CResRef("SCRAMBLD"), 1012, true);
  ASSERT_NE(r, nullptr);
  dimmAttachData(r, bytes->data(), uint32_t(bytes->size()), false, true);
  C2DATable t;
  EXPECT_TRUE(vortan::Load2DA(t, CResRef("scrambld")));
  EXPECT_EQ(std::string(t.GetAt(CString("VALUE"), CString("FIRST"))), "11");
  EXPECT_EQ(t.m_cResRef, CResRef("SCRAMBLD"));  // named after the resource it was read from
  EXPECT_FALSE(vortan::Load2DA(t, CResRef("MISSING")));
  EXPECT_FALSE(t.m_cResRef.IsValid());
  EXPECT_EQ(t.m_nSizeY, 0);
  EXPECT_EQ(std::string(t.GetAt(CString("VALUE"), CString("FIRST"))), "NONE");
  // The line-oriented reading by name: cell 0 is the rest of the line.
  const char lines[] = "2DA V1.0\n-\nTEXT\nSND1 a b  c\n";
  r = dimmFindResource(CResRef("LINES"), 1012, true);
  ASSERT_NE(r, nullptr);
  dimmAttachData(r, reinterpret_cast<uint8_t*>(const_cast<char*>(lines)), sizeof lines - 1, false, true);
  EXPECT_TRUE(vortan::Load2DALines(t, CResRef("LINES")));
  EXPECT_EQ(std::string(t.GetAt(CPoint(0, 0))), "a b  c");
  EXPECT_FALSE(vortan::Load2DALines(t, CResRef("MISSING")));
  EXPECT_EQ(t.m_nSizeY, 0);
  dimmShutdownResources();
}

// Decimal fractions read with '.' even when the C locale writes ','.
TEST(Tables2DA, DecimalPointIgnoresLocale) {
  TempDir dir;
  std::string cmd = "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8") + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE here";
  vortan::testing::ScopedEnv locpath("LOCPATH", dir.str());
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  EXPECT_EQ(std::strtod("1.5", nullptr), 1.0);  // the locale really is in force
  EXPECT_EQ(vortan::ParseDecimal(" 1.5"), 1.5);
  EXPECT_EQ(vortan::ParseDecimal("-0.25e1"), -2.5);
  EXPECT_EQ(vortan::ParseDecimal("+3"), 3.0);
  EXPECT_EQ(vortan::ParseDecimal("x"), 0.0);
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace

// Cells live in one block per table: copies taken from them, a copied or
// moved table and cells written through the table must all stay sound after
// the table reloads or goes away (ASan sees any read of a freed block).
TEST(Tables2DA, CellsOutliveTheirTableOnlyAsCopies) {
  CString kept, locked;
  C2DATable copied, moved;
  {
    C2DATable t;
    t.LoadText("2DA\nd\tx\nA B\nR1 one two\nR2 three four\n");
    EXPECT_EQ(std::string(t.m_default), "d x") << "a tab inside the default reads as a space";
    kept = t.GetAt(CPoint(0, 0));
    CString shared(t.GetAt(CPoint(1, 1)));
    copied = t;
    // Writes through the table: shorter in place, longer into a new buffer.
    t.m_pArray[0] = "1";
    t.m_pArray[1] = "a longer text than the cell had";
    t.m_pArray[4].MakeUpper();
    EXPECT_EQ(std::string(t.GetAt(CPoint(0, 0))), "1");
    EXPECT_EQ(std::string(t.GetAt(CPoint(1, 0))), "a longer text than the cell had");
    EXPECT_EQ(std::string(t.GetAt(CPoint(1, 1))), "FOUR");
    EXPECT_EQ(std::string(shared), "four") << "a copy does not see the table's writes";
    locked = t.m_pArray[3];
    t.m_pArray[3].LockBuffer()[0] = 'T';
    t.m_pArray[3].UnlockBuffer();
    EXPECT_EQ(std::string(t.GetAt(CPoint(0, 1))), "Three");
    moved = std::move(t);
    EXPECT_EQ(t.m_nSizeY, 0);
    t.LoadText("2DA\n0\nC\nR9 nine\n");  // the moved-from table loads again
    EXPECT_EQ(std::string(t.GetAt(CPoint(0, 0))), "nine");
  }
  EXPECT_EQ(std::string(kept), "one");
  EXPECT_EQ(std::string(locked), "three");
  EXPECT_EQ(std::string(copied.GetAt(CString("b"), CString("r2"))), "four");
  EXPECT_EQ(std::string(copied.m_pNamesX[1]), "B");
  EXPECT_EQ(std::string(moved.GetAt(CPoint(1, 0))), "a longer text than the cell had");
  EXPECT_EQ(std::string(moved.GetAt(CPoint(0, 1))), "Three");
  moved.LoadText("2DA\n0\nA\nR1 again\n");
  EXPECT_EQ(std::string(moved.GetAt(CPoint(0, 0))), "again");
}

// Words of every length from 1 to 40 bytes after every kind of separator,
// so that words end before, at and past each 16 bytes the reader classes at
// once, and the text's last word ends where the text does. The text is over
// 4 KB, longer than one stretch of the row and word counts.
TEST(Tables2DA, WordsOfEveryLengthAtEveryOffset) {
  const char* const gaps[] = {" ", "\t", " \t  ", "\t\t"};
  const char* const ends[] = {"\n", "\r\n", "\r", "\n\n", "\n \tnot a row x\n"};
  for (int lead = 0; lead < 16; ++lead) {
    std::string text = "2DA V1.0\n0\nA B C\n" + std::string(size_t(lead), '\n');
    std::vector<std::vector<std::string>> want;
    for (int y = 0; y < 70; ++y) {
      std::vector<std::string>& row = want.emplace_back();
      text += "row" + std::to_string(y);
      // Up to five words: four columns (the last one unnamed) and one too many.
      const int count = 1 + (y + lead) % 5;
      for (int x = 0; x < count; ++x) {
        std::string word(size_t((y * 5 + x * 3 + lead) % 40 + 1), char('a' + x));
        word[0] = char('0' + y % 10);
        text += gaps[(y + x) % 4];
        text += word;
        if (x < 4) row.push_back(word);
      }
      if (y < 69) text += ends[y % 5];
    }
    C2DATable t;
    t.LoadText(text);
    ASSERT_EQ(t.m_nSizeX, 4);
    ASSERT_EQ(t.m_nSizeY, 70);
    for (int y = 0; y < 70; ++y) {
      EXPECT_EQ(std::string(t.m_pNamesY[size_t(y)]), "ROW" + std::to_string(y));
      for (int x = 0; x < 4; ++x) {
        const std::string cell(t.GetAt(CPoint(x, y)));
        EXPECT_EQ(cell, size_t(x) < want[size_t(y)].size() ? want[size_t(y)][size_t(x)] : "")
            << "lead " << lead << " cell " << x << "," << y;
        EXPECT_EQ(size_t(t.GetAt(CPoint(x, y)).GetLength()), cell.size());
      }
    }
  }
}
