// The client's state as its error logs show it. The object manager answers through these hooks
// once it exists; until then no object lines are written.
#pragma once

#include <cstdint>

// The objects an error log names, in the order they are written.
enum CLIENTERROROBJECTSLOT {
  CLIENT_ERROR_LOCAL_PLAYER,
  CLIENT_ERROR_LOCAL_TARGET,
  CLIENT_ERROR_CURRENT_OBJECT_TRACK,
  CLIENT_ERROR_INTERACT_TARGET,
  CLIENT_ERROR_LOCKED_TARGET,
  CLIENT_ERROR_LAST_ENEMY_TARGET,
  CLIENT_ERROR_CURSOR_ITEM,
  CLIENT_ERROR_OBJECT_SLOTS
};

struct CLIENTERROROBJECT {
  const char* name;
  uint64_t    guid;
  float       x, y, z;
};

struct CLIENTERRORSTATEHOOKS {
  int         (*objectManagerValid)();
  const char* (*localZoneName)();                                    // may give null
  int         (*findObject)(CLIENTERROROBJECTSLOT slot, CLIENTERROROBJECT* object);  // 0: none
};

// Null removes them: the object manager counts as not valid.
void ClientSetErrorStateHooks(const CLIENTERRORSTATEHOOKS* hooks);
