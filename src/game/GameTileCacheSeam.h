// The game object's shared tile cache, held behind the one thing the game needs of it: that it goes with the game.
#pragma once

// The viewport's tile cache (area/viewport/TileSet.h) implements this; the
// game object owns one, made on first use by the viewport and destroyed with
// the game (its textures deleted), after the game's areas are gone.
class IGameTileCache {
 public:
  virtual ~IGameTileCache() = default;
};
