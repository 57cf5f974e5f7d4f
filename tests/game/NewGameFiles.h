// The generator's new-game installation (its game file, with the party of
// two "hero" and "friend", and start tables)
// and the start area AR0100 with its files, registered as resident resources.
#pragma once

#include <cstdint>

#include "support/ResourceFixtures.h"

namespace vortan::testing {

inline void RegisterNewGameFiles() {
  struct {
    const char* name;
    int32_t type;
    const char* command;
    const char* file;
  } files[] = {{"AR0100", 1010, "install-areas", "AR0100.are"},   {"AR0100", 1001, "install-areas", "AR0100.wed"},
               {"AR0100N", 1001, "install-areas", "AR0100N.wed"}, {"AR0100LM", 1, "install-areas", "AR0100LM.bmp"},
               {"AR0100SR", 1, "install-areas", "AR0100SR.bmp"},  {"AR0100", 2050, "install-areas", "AR0100.ini"},
               {"VNCRE1", 1009, "install-areas", "VNCRE1.cre"},   {"T2TREAS", 1012, "install-areas", "T2TREAS.2da"},
               {"VORTAN", 1013, "newgame-two", "override/VORTAN.gam"},
               {"STARTARE", 1012, "newgame-two", "override/STARTARE.2da"},
               {"STARTPOS", 1012, "newgame-two", "override/STARTPOS.2da"}};
  for (const auto& f : files) RegisterResource(f.name, f.type, GeneratedFixture(f.command, f.file));
}

}  // namespace vortan::testing
