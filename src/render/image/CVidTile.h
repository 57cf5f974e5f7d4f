// CVidTile: one 64 x 64 tile of a tile set, converted through its palette or drawn from its texture page.
#pragma once

#include <cstdint>

#include "framework/resources/TisResource.h"
#include "render/image/CVidPalette.h"

// One area tile. The tile-set entry (tile set and tile number) is borrowed
// from the area's tile table and must outlive the draw calls.
class CVidTile : public CVidImage {
 public:
  static constexpr int32_t kSize = 64;

  void SetTile(const vortan::TilePageRef* entry) { m_entry = entry; }
  // Palette tiles: the converted pixels go into `texture` (uploaded) or,
  // with -1, into a 64 x 64 streaming block that is left bound for the
  // caller's quad. False for texture-page tiles.
  bool Render(int32_t texture, uint32_t flags, uint8_t alpha);
  // The tile with `second`'s zero pixels taking the caller's alpha.
  bool RenderOverlaid(int32_t texture, const vortan::TilePageRef* second, uint32_t flags, uint8_t alpha);
  // Texture-page tiles: the tile's square of its page at (x, y). Texture 0
  // shows a black square, -1 keeps the caller's binding, others bind it.
  bool RenderFlagged(int32_t texture, int32_t x, int32_t y);

  const vortan::TilePageRef* m_entry = nullptr;
  uint32_t m_lastFlags = 0;

 private:
  bool Deliver(int32_t texture, uint32_t flags, const uint32_t* pixels);
};
