// Fuzz target: the process arguments ("--set", "--exitonerror") and the game options' text.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/app/Kestra.h"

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

  vortan::GameCommandLine game;
  vortan::ParseGameCommandLine(text, game);
  if (game.hostRequested && game.connectRequested) __builtin_trap();
  if (game.newGame && game.loadGame) __builtin_trap();
  return 0;
}
