// The multiplayer session object the framework owns (its home is net/session).
#pragma once

#include "net/session/MultiplayerSession.h"
