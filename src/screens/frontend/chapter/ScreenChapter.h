// The chapter, dream, epilogue and credits screens: scrolling text from a text-screen table, with narration, pictures and music.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "framework/core/CResRef.h"
#include "framework/screen/KeyBindings.h"
#include "render/font/CVidFont.h"
#include "screens/Engine.h"

// Shows the text of a text-screen table (a switch table chosen by the party
// leader's race and class and the party's reputation) for the menu
// "CHAPTER" or "EPILOGUE" to scroll. What is shown (`m_nKind`) decides the
// music and where done leads: 0 chapter, 1 dream in the wild, 2 dream at an
// inn, 3 end credits, 4 end credits from the movies list, 5 any other text
// screen. In a session the host resumes only once every player is done.
class CScreenChapter : public CVortanEngine {
 public:
  CScreenChapter();

  void OnActivate() override;                                        // 4
  void OnDeactivate() override;                                      // 5
  void OnStartup() override;                                         // 7
  void ResetGameState() override { OnStartup(); }                    // 8
  int32_t GetScreenMode() override { return m_nKind; }               // 12
  bool WantsLeftButton() override { return true; }                   // 27
  void OnLeftButtonDown(int32_t x, int32_t y) override;              // 29
  void OnLeftButtonUp(int32_t x, int32_t y) override;                // 30
  bool WantsRightButton() override { return true; }                  // 35
  void OnRightButtonDown(int32_t x, int32_t y) override { OnLeftButtonDown(x, y); }  // 37
  void OnRightButtonUp(int32_t x, int32_t y) override { OnLeftButtonUp(x, y); }      // 38
  int16_t GetKeyCount() override { return kBasicKeymapSize; }        // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }         // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }  // 43
  void OnKeyDown(int32_t count) override;                            // 44
  void UpdateLogic() override;                                       // 52
  void Draw() override;                                              // 53
  void OnSwitchAway() override {}                                    // 70
  // Ends the text: releases it and, on a client, tells the host.
  void EndText();
  // Releases the text and its narration; nothing is told.
  void ReleaseText();

  // Lua-bound.
  virtual bool IsDoneButtonClickable() { return true; }
  virtual void OnDoneButtonClick();
  virtual bool IsReplayButtonClickable();
  virtual void OnReplayButtonClick();
  virtual void StartTextScreen(const char* name);

  // The game's and the rest's calls.
  virtual void ShowChapter(const char* name);
  virtual void SetChapterAndShow(int32_t chapter, const char* name);
  void ShowTextScreenInGame(const char* name);
  // Non-zero when a dream text was loaded (the rest then shows this screen).
  int32_t ShowDream(bool room, const char* name);
  // The next dream after n: n counts up while it does not pass the
  // chapter and no "DRMTXT<n>" exists; -1 once it passes the chapter.
  void FindDreamText(int32_t& n);

  int32_t m_nChapter = 0;
  int32_t m_nTextNumber = 0;
  CResRef m_resTextScreen;
  std::vector<uint32_t> m_textList;  // the first entry is not shown
  bool m_bHasText = false;
  std::vector<std::string> m_images;
  int32_t m_nImageTicks = 0;
  int32_t m_nImageIndex = 0;
  int32_t m_nNarrationIndex = -1;
  CSound m_sndNarration;
  int32_t m_bDrawn = 0;
  CResRef m_resBonus;
  int32_t m_nKind = 0;
  int32_t m_nMusicDelay = 10;
  int32_t m_bContinueReceived = 0;
  int32_t m_nSong = -1;
  int32_t m_bWaitingForPlayers = 0;
  CVortanEngine* m_pNextEngine = nullptr;
  CVidFont m_font;
  // The background number last handed to `setChapterBackground`.
  int32_t m_nBackground = -1;

 private:
  bool LoadTextScreen(const CResRef& table);
  // The table's default value: its number and, as a name, its picture;
  // pushes the menu and sets the background. False without a text.
  bool ShowTableText(bool credits);
  void SetChapterBackground(int32_t n);
  void StartMusic();
  void HoldWorld(uint32_t notice);
  void GoOn();

  CKeyBinding m_keyTable[kBasicKeymapSize];
  int32_t m_pressedKeys[kBasicKeymapSize] = {};
};
