// The maker of the lobby back end, which lives above the transport and is installed by the program where it starts.
#pragma once

#include <memory>

#include "net/transport/Transport.h"

// Without a maker installed, the transport's back-end type 2 makes no back
// end.
using LobbyBackendFactory = std::unique_ptr<CTransportBackend> (*)();
void SetLobbyBackendFactory(LobbyBackendFactory factory);
LobbyBackendFactory GetLobbyBackendFactory();
