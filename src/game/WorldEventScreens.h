// What the shared world events (the host's reform party, a client's pick-party and text-screen end) ask of the world and chapter screens, with a recording stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMerGame;

namespace vortan {

// The screens' side of the events the host announces. The stand-in keeps
// what it was told and answers "not busy"; the application installs the
// world and chapter screens' own where it builds its screens.
class IWorldEventScreens {
 public:
  virtual ~IWorldEventScreens() = default;
  // The world screen's busy flag: a request then waits as pending.
  virtual bool IsBusy() const { return busy; }
  // The host: the world screen opens pick-party mode and tells the clients.
  virtual void StartReformParty() { log.push_back("reform"); }
  // The host: the world update carries the reform out later.
  virtual void SetPendingReformParty() { log.push_back("pending reform"); }
  // A client: the world screen becomes the active one, remembers its busy
  // flag and opens pick-party mode.
  virtual void StartPickParty() { log.push_back("pick party"); }
  // A client: the chapter screen's done flag ends its text screen.
  virtual void EndTextScreen() { log.push_back("text done"); }
  // The host: a text screen waits for the world screen to be free.
  virtual void SetPendingTextScreen(const std::string& name) { log.push_back("pending text " + name); }
  // The host: a chapter or a movie waits for the world screen to be free.
  virtual void SetPendingChapter(uint8_t chapter, const std::string& name) {
    log.push_back("pending chapter " + std::to_string(chapter) + " " + name);
  }
  virtual void SetPendingMovie(const std::string& name) { log.push_back("pending movie " + name); }

  bool busy = false;
  std::vector<std::string> log;
};

IWorldEventScreens& WorldEventScreens();
void SetWorldEventScreens(IWorldEventScreens* screens);  // null: the stand-in

// The host carries a client's request out now when no dialog runs (neither
// the interaction mode nor the session's dialog byte says so) and the world
// screen is free; else the request waits in the world screen.
bool WorldRequestCarriedOutNow(const CMerGame& game);

}  // namespace vortan
