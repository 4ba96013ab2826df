#include "world/PlayerMsgBuilder.h"

namespace testpeer {
namespace player {

// ---- the player's own notices -------------------------------------------------------------------

// ---- vendor, quest giver and trainer ------------------------------------------------------------

// ---- loot and money -----------------------------------------------------------------------------

// ---- player and item actions --------------------------------------------------------------------

// ---- petitions and guild charters ---------------------------------------------------------------

}  // namespace player
}  // namespace testpeer
