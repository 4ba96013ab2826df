// The bodies of the player's server messages (vendor, quest giver, trainer, loot, petitions and
// the player's own notices) as the server writes them, and readers for what the client sends
// back. Each function gives the body without the message id; Frame(id, body) sends it.
#pragma once

#include "TestPeer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testpeer {
namespace player {

// ---- the player's own notices -------------------------------------------------------------------

// ---- vendor, quest giver and trainer ------------------------------------------------------------

// ---- loot and money -----------------------------------------------------------------------------

// ---- player and item actions --------------------------------------------------------------------

// ---- petitions and guild charters ---------------------------------------------------------------

}  // namespace player
}  // namespace testpeer
