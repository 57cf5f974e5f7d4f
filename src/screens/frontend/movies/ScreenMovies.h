// The movies list: the watched movies with a description, played again through the movie player, and the credits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CString.h"
#include "framework/screen/KeyBindings.h"
#include "screens/Engine.h"

// Lists, in the order of the movie description table, each movie recorded
// as watched that has a description, as `list_GUIMOVIE_0_0` for the menu
// "MOVIES"; plays the chosen one or the credits and goes back to the
// options screen when done.
class CScreenMovies : public CVortanEngine {
 public:
  CScreenMovies();

  void OnActivate() override;                                        // 4
  void OnDeactivate() override;                                      // 5
  int32_t GetScreenMode() override { return m_nMode; }               // 12
  bool WantsLeftButton() override { return true; }                   // 27
  void OnLeftButtonDown(int32_t x, int32_t y) override;              // 29
  int16_t GetKeyCount() override { return kScreenKeymapSize; }       // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }         // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }  // 43
  void OnKeyDown(int32_t count) override;                            // 44
  void UpdateLogic() override;                                       // 52

  virtual void OnMovieItemSelect(const CString& movie);
  virtual bool IsPlayButtonClickable();
  virtual void OnPlayButtonClick();
  virtual void OnCreditsButtonClick();
  virtual void OnDoneButtonClick();
  void BuildMovieList(int32_t mode);

  int32_t m_nMode = 0;
  std::vector<std::string> m_watched;
  int32_t m_nSelectedIndex = -1;
  CString m_selectedMovie;

 private:
  CKeyBinding m_keyTable[kScreenKeymapSize];
  int32_t m_pressedKeys[kScreenKeymapSize] = {};
};
