// The menu engine's records: attribute values, list columns, items and menus.
#pragma once

#include <cstdint>

namespace vortan::ui {

// One attribute occurrence: a literal or a compiled Lua function. Values are
// made one per occurrence, never shared, and live for the whole run.
enum UiValueKind : uint32_t { kValueInt = 0, kValueLua = 1, kValueString = 2 };
struct UiValue {
  uint32_t kind = kValueInt;
  int32_t number = 0;          // kind 0: the integer; kind 1: the registry reference
  const char* text = nullptr;  // kind 2: the text (pooled, valid for the run)
};

// Item kinds; no kind has code 8.
enum UiItemKind : int32_t {
  kLabel = 0, kText = 1, kButton = 2, kList = 3, kEdit = 4, kMovie = 5, kSlider = 6, kHandle = 7,
  kSlot = 9, kMap = 10, kTemplate = 11,
};
// The debug name of a kind ("Unnamed" for codes without one).
const char* ItemKindName(int32_t kind);

struct UiItem;
struct UiMenu;

struct UiColumn {
  UiValue* width = nullptr;
  UiItem* firstItem = nullptr;
  UiColumn* next = nullptr;
};

// One item of a menu. Plain function references are registry references
// (0 when absent); every other attribute is a value (null when absent).
struct UiItem {
  int32_t kind = kLabel;
  UiMenu* menu = nullptr;
  const char* name = nullptr;
  int32_t instanceId = 0;
  const char* templateName = nullptr;
  // Where the four area numbers stand in the loaded text, for rewriting it.
  int32_t areaOffset = 0, areaLength = 0, areaLine = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;
  int32_t enabled = 0;
  int32_t ignoreEvents = 0;
  int32_t textAlignH = 0, textAlignV = 0;
  UiValue* opacity = nullptr;
  UiValue* fill = nullptr;
  int32_t useOverlayTint = 0;
  int32_t overlayTintR = 0, overlayTintG = 0, overlayTintB = 0;
  const char* textKey = nullptr;
  UiValue* text = nullptr;
  const char* font = nullptr;
  int32_t point = 0;
  int32_t useFontZoom = 0;
  UiValue* textColor = nullptr;
  int32_t upper = 0, lower = 0;
  UiValue* textShadow = nullptr;
  UiValue* textHighlight = nullptr;
  UiItem* nested = nullptr;
  UiValue* bam = nullptr;
  UiValue* sequence = nullptr;
  UiValue* sequenceOnce = nullptr;
  UiValue* frame = nullptr;
  UiValue* greyscale = nullptr;
  UiValue* useAlpha = nullptr;
  int32_t scaleToClip = 0;
  int32_t bitmapRes = 0;
  UiValue* bitmap = nullptr;
  int32_t bitmapX = 0, bitmapY = 0, bitmapWidth = 0, bitmapHeight = 0;
  int32_t table = 0;
  int32_t rowHeight = 0;
  int32_t rowWidth = 0;
  UiValue* rowBackground = nullptr;
  int32_t dynamicRowHeight = 0;
  UiColumn* columns = nullptr;
  int32_t highlightShown = 1;
  int32_t seperator = 0;
  int32_t selectedRow = 0;
  UiValue* highlightColor = nullptr;
  int32_t rowInProgress = 0;
  const char* scrollbar = nullptr;
  const char* scrollbarFunc = nullptr;
  UiValue* scrollbarHide = nullptr;
  int32_t scrollOffset = 0;
  int32_t scrollDirection = 0;
  int32_t dragScrolling = 0;
  int32_t contentHeight = 0;
  int32_t respectConstraints = 0;
  int32_t clunkyScroll = 0;
  int32_t skipReset = 0;
  const char* position = nullptr;
  // Set once the engine has logged that Lua text it builds from the
  // position cannot be used, so a slider drawn every frame logs it once.
  bool positionReported = false;
  // Set on a template once an instance was refused for the bound on its
  // instances, so a menu that keeps asking logs it once.
  bool instancesRefused = false;
  UiValue* settings = nullptr;
  int32_t palette = 0;
  const char* sliderBackground = nullptr;
  const char* var = nullptr;
  int32_t maxLines = 0;
  int32_t maxChars = 0;
  UiValue* placeholder = nullptr;
  int32_t cursor = -1;
  int32_t selectionStart = 0, selectionEnd = 0;
  UiValue* mosaic = nullptr;
  int32_t respectClipping = 0;
  void* currentMovie = nullptr;
  int32_t subtitleX = 0, subtitleY = 0, subtitleWidth = 0, subtitleHeight = 0;
  int32_t movieBlendMode = 0;
  uint32_t subtitleBackground = 0;
  int32_t loop = 0;
  UiValue* queuedMovie = nullptr;
  UiValue* portrait = nullptr;
  UiValue* paperdoll = nullptr;
  int32_t encumbrance = 0;
  int32_t colorDisplay = 0;
  int32_t frameTimes = 0;
  const char* toggle = nullptr;
  const char* on = nullptr;
  const char* highlightGroup = nullptr;
  UiValue* clickable = nullptr;
  UiValue* actionBar = nullptr;
  const char* sound = nullptr;
  int32_t mapKind = 0;
  UiValue* progressBar = nullptr;
  UiValue* progressBarColor = nullptr;
  UiValue* progressBarFullColor = nullptr;
  UiValue* icon = nullptr;
  UiValue* count = nullptr;
  UiValue* usages = nullptr;
  UiValue* highlight = nullptr;
  UiValue* tint = nullptr;
  int32_t rectangle = 0;
  UiValue* rectangleOpacity = nullptr;
  int32_t action = 0;
  int32_t actionDbl = 0;
  int32_t actionAlt = 0;
  int32_t actionDrag = 0;
  int32_t actionEnter = 0;
  int32_t actionExit = 0;
  int32_t actionUpdate = 0;
  int32_t actionSimpleDrag = 0;
  int32_t actionSimpleDrop = 0;
  int32_t actionHold = 0;
  int32_t actionScroll = 0;
  int32_t pressCounter = 0;
  UiValue* tooltip = nullptr;
  UiValue* tooltipForce = nullptr;
  int32_t tooltipPosition = 0;
  int32_t tooltipForceTop = 0;
  UiValue* glow = nullptr;
  UiValue* pulse = nullptr;
  // The tag of a list's row table "list<tag>", kept so the list can name it
  // at run time; 0 for other items.
  uint32_t listTag = 0;
  UiItem* next = nullptr;
};

// One menu block. Kept by value in the menu table, sorted by (name without
// regard to case, panel, state).
struct UiMenu {
  int32_t sourceOffset = 0;
  const char* name = nullptr;
  int32_t panel = 0;
  int32_t state = 0;
  UiItem* firstItem = nullptr;
  UiValue* modal = nullptr;
  UiValue* opacity = nullptr;
  UiValue* greyscale = nullptr;
  int32_t onOpen = 0;
  int32_t onClose = 0;
  int32_t offsetX = 0, offsetY = 0;
  int32_t alignH = 0, alignV = 0;
  int32_t width = 0, height = 0;
  int32_t enabled = 0;
  int32_t ignoreEsc = 0;
};

}  // namespace vortan::ui
