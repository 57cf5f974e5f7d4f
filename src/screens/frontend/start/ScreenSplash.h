// The splash screen: a table's sequence of full-screen pictures, each shown for its time.
#pragma once

#include <cstdint>

#include "framework/core/C2DATable.h"
#include "framework/core/CResRef.h"
#include "framework/screen/KeyBindings.h"
#include "render/image/CVidBitmap.h"
#include "screens/Engine.h"

// Shows the rows of "SplashSc" (column 0 a picture, column 1 its time in
// ticks) one after the other. Past the last row a table whose default value
// is "*END" ends the program; any other loads "SPLASHSC2" for the next
// visit and hands back to the start screen. The first picture cannot be
// skipped while more than 500 ticks of it remain.
class CScreenSplash : public CVortanEngine {
 public:
  CScreenSplash();

  void OnActivate() override;                                        // 4
  void SetCtrlKeyState(bool on) override { m_bCtrl = on; }           // 14
  bool WantsLeftButton() override { return true; }                   // 27
  void OnLeftButtonDown(int32_t x, int32_t y) override;              // 29
  bool WantsRightButton() override { return true; }                  // 35
  void OnRightButtonDown(int32_t x, int32_t y) override { OnLeftButtonDown(x, y); }  // 37
  int16_t GetKeyCount() override { return kBasicKeymapSize; }        // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }         // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }  // 43
  void OnKeyDown(int32_t count) override;                            // 44
  void UpdateLogic() override;                                       // 52
  void Draw() override;                                              // 53

  C2DATable m_table;
  CVidBitmap m_bitmap;
  CResRef m_bitmapName;
  int16_t m_nCurrentRow = -1;  // -1: the sequence has not started
  int32_t m_nRemaining = 0;    // ticks
  int32_t m_bQuitRequest = 0;
  uint8_t m_nRedraws = 0;      // both buffers of the frame get the picture

 private:
  void ShowRow();
  void Skip();

  bool m_bCtrl = false;
  CKeyBinding m_keyTable[kBasicKeymapSize];
  int32_t m_pressedKeys[kBasicKeymapSize] = {};
};
