// The application's answers to the questions of the code below it.
#pragma once

#include "framework/core/AppHost.h"

namespace vortan {

// The host the framework object installs while it exists: it answers from
// the framework object of this run and, where the question is the game's
// (its screens, its interface sound, its add-ons), from the application
// object; with neither it answers as the null host does.
AppHost& ApplicationHost();

}  // namespace vortan
