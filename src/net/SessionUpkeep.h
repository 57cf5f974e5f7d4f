// What the per-step session upkeep asks of the screens (the application implements it).
#pragma once

#include <cstdint>

// The screens the upkeep moves between when a player joins or the session
// closes under the game. The application's screens answer; without them
// (null) the upkeep does only its session and game parts.
class ISessionUpkeepScreens {
 public:
  enum class Active { Other, CharacterCreation, Load, MultiPlayer, Connection };
  virtual ~ISessionUpkeepScreens() = default;
  virtual Active ActiveScreen() = 0;
  // The multiplayer screen's mode (1: opened from a running game).
  virtual int32_t MultiPlayerMode() = 0;
  virtual void SetMultiPlayerMode(int32_t mode) = 0;
  virtual void PostSessionNotices(int32_t kind) = 0;
  // Makes the multiplayer screen the active one (the active screen's switch).
  virtual void SwitchToMultiPlayer() = 0;
  virtual void ModifyCharacters() = 0;
  virtual void LogoutMultiPlayer() = 0;
  // The connection screen becomes the active one and shows its network-error
  // popup.
  virtual void ShowConnectionError() = 0;
};
