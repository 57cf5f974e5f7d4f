// The paper doll as the game prepares it for the menus: its layers' cells for the shown creature and the cache of their coloured bitmaps.
#pragma once

#include <cstdint>
#include <string>

class CVidCell;

// One layer of the paper-doll cache the game object keeps: the resource
// name and the seven colour-range values its bitmap was last made with.
struct CPaperDollLayerCache {
  std::string name;
  uint8_t colors[7] = {};
};

// What the drawing code reads of the picture it is about to use and
// compares with a layer's cache: a u32, a u16 and a u8, in that order (the
// cache keeps them as its seven bytes).
struct CPaperDollStamp {
  uint32_t a = 0;
  uint16_t b = 0;
  uint8_t c = 0;
};

// The game's paper-doll layer operation for the shown creature (the
// creature being built while character creation is active, else the party
// member at the active screen's selected slot), through the creature's
// animation. The default source is the game object's SetUpPaperDollCell;
// its plain body is SetUpPaperDollPlainBody.
class IPaperDollSource {
 public:
  virtual ~IPaperDollSource() = default;
  // Layer `code` (0x00 body, 0x10 weapon, 0x20 shield, 0x30 helmet): the
  // animation's name for it followed by "INV", and `cell` pointed at that
  // BAM with the animation's palette for the code. False when the creature
  // shows no such layer or there is no creature.
  virtual bool GetPaperDollLayer(CVidCell& cell, std::string& name, int32_t code) = 0;
  // The plain body: the body-name pattern filled with '1' followed by
  // "INV", its cell given the palette of code 0x00 when there is one.
  virtual bool GetPlainBody(CVidCell& cell, std::string& name) = 0;
};

IPaperDollSource& PaperDollSource();
// Installs a source (not owned); null puts the default back.
void SetPaperDollSource(IPaperDollSource* source);
