// TestHook_ShowExplored: the shown area's search map and saved explored bits, drawn as fog over its tiles.
#include "area/navigation/NavigationTestHooks.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <memory>

#include "area/navigation/SearchMap.h"
#include "area/navigation/VisionMap.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"

namespace vortan {
namespace {

// Lets a Lua script put one area's search map and explored bits up for display. ShowExplored
// builds a fresh pair of maps, fills the vision map through ApplyAreaFileExploredBits and only
// then hands the pair to the static holder. DrawShownAreaNavigation reads that holder on each call
// and draws nothing while it is empty; HideExplored empties it.
constexpr int32_t kAreaType = 1010;

// The vision map is given the address of the search map, so both live in one heap object, whose
// address stays the same when its owner moves.
struct ShownMaps {
  CAreaSearchMap search;
  CAreaVisionMap vision;
};

std::unique_ptr<ShownMaps>& Shown() {
  // The holder is allocated once and not deleted, so no destructor of it runs at program exit.
  static auto* maps = new std::unique_ptr<ShownMaps>;
  return *maps;
}

int ShowExplored(lua_State* L) {
  // The arguments are checked before the maps exist, because a Lua argument error leaves the
  // function at once.
  const char* name = luaL_checkstring(L, 1);
  const int32_t width = int32_t(luaL_checkinteger(L, 2)), height = int32_t(luaL_checkinteger(L, 3));
  auto maps = std::make_unique<ShownMaps>();
  char sr[16] = {};
  // At most six characters of the name are kept, so the suffix still fits in eight: "ABCDEFG"
  // gives "ABCDEFSR".
  std::snprintf(sr, sizeof sr, "%.6sSR", name);
  if (!maps->search.Load(nullptr, CResRef(sr))) LogError("TestHook_ShowExplored: no search map \"%s\"\n", sr);
  maps->vision.Init(width, height, &maps->search);
  CResource* are = dimmFindResource(CResRef(name), kAreaType, false);
  const uint8_t* data = are != nullptr ? are->GetData() : nullptr;
  // On failure the maps shown before stay in place, since the holder is replaced only further
  // down.
  if (data == nullptr || !ApplyAreaFileExploredBits(data, are->m_size, maps->vision)) {
    LogError("TestHook_ShowExplored: no explored bits in area file \"%s\"\n", name);
    lua_pushboolean(L, 0);
    return 1;
  }
  int32_t explored = 0;
  for (int32_t i = 0; i < maps->vision.GetCellCount(); ++i) explored += maps->vision.IsCellExplored(i) ? 1 : 0;
  Shown() = std::move(maps);
  lua_pushinteger(L, explored);
  return 1;
}

int HideExplored(lua_State*) {
  Shown().reset();
  return 0;
}

}  // namespace

bool ApplyAreaFileExploredBits(const uint8_t* data, size_t size, CAreaVisionMap& map) {
  ByteReader file(data, size);
  uint8_t signature[8] = {};
  uint32_t bitsSize = 0, bitsOffset = 0;
  file.bytes(signature, sizeof signature);
  file.seek(0x09C);
  file.u32le(bitsSize);
  file.u32le(bitsOffset);
  if (!file.ok() || std::memcmp(signature, "AREAV1.0", 8) != 0) return false;
  std::span<const uint8_t> bits;
  // Offset and size come from the file, so the sub-reader checks the range before the map gets a
  // pointer into it.
  ByteReader body = file.sub(bitsOffset, bitsSize);
  if (!body.ok() || !body.view(bits, bitsSize)) return false;
  map.ReadExploredBits(bits.data(), bitsSize);
  return true;
}

void DrawShownAreaNavigation(const CRect& clip, const CPoint& origin) {
  const ShownMaps* maps = Shown().get();
  if (maps == nullptr) return;
  maps->search.Render(clip, origin);
  maps->search.RenderDynamic(clip, origin);
  // Fog in blocks of 2 x 2 vision cells, only those on the screen.
  const CAreaVisionMap& v = maps->vision;
  constexpr int32_t kBlock = 2 * CAreaVisionMap::kCellSize;
  const int32_t perRow = v.m_nWidth / 2, rows = (v.m_nHeight + 1) / 2;
  // One block of margin is added on each side and then clamped to the map: a view starting at
  // block 3 draws from block 2.
  const int32_t bx0 = std::max(origin.x / kBlock - 1, 0), by0 = std::max(origin.y / kBlock - 1, 0);
  const int32_t bx1 = std::min((origin.x + clip.right - clip.left) / kBlock + 1, perRow - 1);
  const int32_t by1 = std::min((origin.y + clip.bottom - clip.top) / kBlock + 1, rows - 1);
  for (int32_t by = by0; by <= by1; ++by)
    for (int32_t bx = bx0; bx <= bx1; ++bx) {
      uint8_t fog[4] = {0, 0, 0, 0};
      v.GetFogQuad(by * perRow + bx, fog);
      CAreaVisionMap::DrawFogQuad(bx * kBlock - origin.x + clip.left, by * kBlock - origin.y + clip.top, fog, kBlock,
                                  kBlock, false);
    }
}

void RegisterNavigationTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_ShowExplored", ShowExplored);
  lua_register(L, "TestHook_HideExplored", HideExplored);
}

}  // namespace vortan
