// Fuzz target: the process arguments ("--set", "--exitonerror", the game options' words), the game options' text and the address check of the connection screen.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app/Kestra.h"
#include "screens/ScreenMultiPlayer.h"

namespace {
void Quiet(void*, int, SDL_LogPriority, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SDL_LogSetOutputFunction(Quiet, nullptr);
  return 0;
}

// The input is split at zero bytes into the words of argv (argv[0] first);
// the whole input is also read as the game options' text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words(1);
  for (char c : text) {
    if (c == '\0') {
      words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  vortan::ProcessArguments parsed = vortan::ParseProcessArguments(static_cast<int>(argv.size()), argv.data());
  if (parsed.sets.size() * 4 > argv.size()) __builtin_trap();

  // The argv words collected for the game options parse like any text.
  vortan::GameCommandLine collected;
  vortan::ParseGameCommandLine(parsed.gameText, collected);
  if (collected.hostRequested && collected.connectRequested) __builtin_trap();

  // The connection screen's address check: an accepted text is exactly
  // four numbers 0..255 and dots.
  static CScreenConnection connection;
  connection.m_calls.clear();
  // The check reads a C text: up to the first zero byte.
  const std::string address(text.c_str());
  if (connection.IsValidAddress(address.c_str())) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(address.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4 || a > 255 || b > 255 || c > 255 || d > 255)
      __builtin_trap();
    if (address.find_first_not_of("0123456789.") != std::string::npos) __builtin_trap();
  }

  vortan::GameCommandLine game;
  vortan::ParseGameCommandLine(text, game);
  if (game.hostRequested && game.connectRequested) __builtin_trap();
  if (game.newGame && game.loadGame) __builtin_trap();
  return 0;
}
