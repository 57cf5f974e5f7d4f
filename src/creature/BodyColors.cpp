// The body colour choice lists, their hue sort, the representative colour table and the name-colour table.
#include "creature/BodyColors.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "animation/CreatureAnimation.h"

namespace vortan {
namespace {

// Keeps one shared set of colour choice lists, orders them by hue and answers look-ups by
// position. The hues and the name colours both come from BodyColorTableEntry, so a test table
// changes both. The sort works in place on the shared lists, so a position means the same colour
// only among calls made after it. The counts here fix the array sizes and must change together
// with the lists.
constexpr int32_t kHairCount = 33, kSkinCount = 52, kClothingCount = 126;

// Too many numbers would not compile, but too few would silently fill the end with 0, which is
// itself a valid choice.
constexpr std::array<int32_t, kHairCount> kHairStored = {0,   1,   2,   3,   4,   5,   6,   7,   79,  80,  81,
                                                         82,  110, 111, 147, 148, 149, 150, 151, 160, 171, 177,
                                                         178, 179, 180, 181, 182, 193, 194, 98,  99,  107, 112};
// 11 and 89 stand here twice, so the list has fewer different colours than entries.
constexpr std::array<int32_t, kSkinCount> kSkinStored = {
    8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  83,  84,  85,  86,  87,
    88,  89,  90,  105, 106, 107, 108, 109, 112, 113, 114, 152, 153, 154, 155, 156, 89,  11,
    159, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 172, 173, 174, 189, 157};

// Fills the array from inclusive ranges and single numbers; range(21, 40) adds 20. The writes are
// not bounds-checked, so the pieces must add up to exactly kClothingCount. 63 and 66 are added
// twice.
std::array<int32_t, kClothingCount> ClothingStored() {
  std::array<int32_t, kClothingCount> out{};
  size_t n = 0;
  auto range = [&](int32_t a, int32_t b) {
    for (int32_t v = a; v <= b; ++v) out[n++] = v;
  };
  auto add = [&](std::initializer_list<int32_t> vs) {
    for (int32_t v : vs) out[n++] = v;
  };
  range(21, 40);
  range(42, 61);
  add({63, 64, 65, 66});
  range(91, 104);
  range(116, 134);
  add({63, 66});
  range(137, 146);
  add({150, 151, 175, 176});
  range(183, 188);
  add({190, 191, 192});
  range(195, 199);
  add({107, 8, 41, 86, 136, 87, 80, 19, 112, 67, 169, 182, 70, 79, 83, 172, 153, 105, 174});
  return out;
}

struct Lists {
  std::array<int32_t, kHairCount> hair = kHairStored;
  std::array<int32_t, kSkinCount> skin = kSkinStored;
  std::array<int32_t, kClothingCount> clothing = ClothingStored();
  // Kept beside the lists so that assigning a fresh Lists restores the order and allows a new sort
  // in one step.
  bool sorted = false;
};
Lists& TheLists() {
  // Built at the first call and never moved. Pointers handed out by GetColorChoiceList stay valid,
  // but the numbers behind them change with a sort or a reset.
  static Lists lists;
  return lists;
}

}  // namespace

namespace {
const uint32_t* g_testTable = nullptr;
}
// Only the pointer is kept, so the table must outlive its use and cover every uint8_t index.
void SetColorTableForTest(const uint32_t* table) { g_testTable = table; }
uint32_t BodyColorTableEntry(uint8_t number) { return g_testTable != nullptr ? g_testTable[number] : ColorTableEntry(number); }

double ColorHue(uint8_t number) {
  const uint32_t c = BodyColorTableEntry(number);
  const double r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  const double M = std::max({r, g, b}), m = std::min({r, g, b}), d = M - m;
  // Equal channels would also divide by zero below. Since -1 is under any real hue, greys sort to
  // the front.
  if (d == 0) return -1;  // no hue
  double h;
  if (r >= M)
    h = (g - b) / d;
  else if (g >= M)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  h *= 60;
  // Only the red branch can go below 0: red 255, green 0, blue 128 gives about -30, which becomes
  // about 330.
  if (h < 0) h += 360;
  return h;
}

const int32_t* GetColorChoiceList(int32_t kind) {
  Lists& l = TheLists();
  switch (kind) {
    case 1:
    case 2: return l.clothing.data();
    case 3: return l.skin.data();
    case 6: return l.hair.data();
    default: return nullptr;
  }
}

int32_t GetColorChoiceCount(int32_t kind) {
  switch (kind) {
    case 1:
    case 2: return kClothingCount;
    case 3: return kSkinCount;
    // The unknown kind's -1 below makes a counting loop run zero times, matching the null list.
    case 6: return kHairCount;
    default: return -1;
  }
}

void SortColorsByHue(int32_t* list, int32_t count) {
  if (list == nullptr || count <= 1) return;
  // Exact hues, greys (-1) first: a strict weak order, so equal hues keep
  // their stored order under the stable sort.
  std::vector<std::pair<double, int32_t>> pairs;
  pairs.reserve(size_t(count));
  // Each hue is worked out once, not at every comparison. The cast serves only the look-up; the
  // full number is carried along and written back.
  for (int32_t i = 0; i < count; ++i) pairs.emplace_back(ColorHue(uint8_t(list[i])), list[i]);
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int32_t i = 0; i < count; ++i) list[i] = pairs[size_t(i)].second;
}

void SortColorTablesByHue() {
  Lists& l = TheLists();
  if (l.sorted) return;
  l.sorted = true;
  SortColorsByHue(l.hair.data(), kHairCount);
  SortColorsByHue(l.skin.data(), kSkinCount);
  SortColorsByHue(l.clothing.data(), kClothingCount);
}

// The test colour table is not touched, so a later sort still uses it if one is set.
void ResetColorTablesForTest() { TheLists() = Lists(); }

// Returns the first match, so a number listed twice answers its lower position. The position
// depends on whether the lists have been sorted yet.
int32_t FindColorChoice(int32_t kind, int32_t number) {
  const int32_t* list = GetColorChoiceList(kind);
  for (int32_t i = 0; list != nullptr && i < GetColorChoiceCount(kind); ++i)
    if (list[i] == number) return i;
  return -1;
}

uint32_t NameColor(uint8_t major) {
  // The fixed entries; the rest is the representative colour brightened so
  // that names stay readable on the dark message window.
  switch (major) {
    case 74: return 0xFFFFFF;
    case 75: return 0x848484;
    // Red is in the low byte, so this is pure red and 0xFA0000 below is a blue.
    case 76: return 0x0000FF;
    case 77: return 0x00FF00;
    case 78: return 0xFA0000;
    default: break;
  }
  const uint32_t c = BodyColorTableEntry(major);
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t v = (c >> shift) & 0xFF;
    // Each channel moves a third of the way to 255: 0 becomes 85, 100 becomes 151 and 255 stays.
    // 0x000064 thus gives 0x555597.
    out |= std::min<uint32_t>(255, v + (255 - v) / 3) << shift;
  }
  return out;
}

}  // namespace vortan
