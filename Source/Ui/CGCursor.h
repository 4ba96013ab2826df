// CGCursor: the in-game cursor, a model whose animation is the cursor type (point, cast, buy,
// attack, interact, speak, ranged attack, pickup, taxi and an unable variant of each), with a
// resting type shown when nothing forces another and a grab state for what the player holds.
// Every operation does nothing before Initialize or after Destroy. Main thread only.
#pragma once

#include "Base/Handle.h"

#include <cstdint>

class CGObject_C;

// ---- cursor types -----------------------------------------------------------------------------------
enum CURSORTYPE : int32_t {
  CURSOR_POINT, CURSOR_CAST, CURSOR_BUY, CURSOR_ATTACK, CURSOR_INTERACT, CURSOR_SPEAK, CURSOR_RANGEDATTACK,
  CURSOR_PICKUP, CURSOR_TAXI, CURSOR_UNABLEPOINT, CURSOR_UNABLECAST, CURSOR_UNABLEBUY, CURSOR_UNABLEATTACK,
  CURSOR_UNABLEINTERACT, CURSOR_UNABLESPEAK, CURSOR_UNABLERANGEDATTACK, CURSOR_UNABLEPICKUP, CURSOR_UNABLETAXI,
  NUM_CURSORTYPES
};
constexpr int32_t CURSOR_UNABLE_OFFSET = 9;
constexpr int32_t CURSOR_RESTING       = 19;   // the forced type while the resting type shows

// Grab states.
enum : int32_t { CURSORGRAB_NONE, CURSORGRAB_ITEM, CURSORGRAB_MONEY, CURSORGRAB_ICON };

namespace CGCursor {
void        Initialize();
void        Destroy();
int32_t     SetCursorType(int32_t type);
int32_t     GetCursorType();
int32_t     GetDefaultCursorType();
void        SetDefaultCursorType(int32_t type);
void        Reset(bool force);
// The icon name of an amount of copper ("INV_Misc_Coin_05" ... "_02").
const char* MoneyIconName(uint32_t copper);
int         SetMoneyIcon(uint32_t copper);
int         SetIcon(const char* texturePath);
void        ClearMoney();
void        ClearIcon();
int         IsIconShown();
int32_t     GetGrabState();
// 0 nothing, 1 item, 2 money, 3 icon; the grab and drop sounds play only around state 3.
void        SetGrabState(int32_t state);
}  // namespace CGCursor

// The picture of an item on the cursor, by its object or its display id; none (or no row) drops it.
namespace CGCursor {
void        SetItem(CGObject_C* item);
void        SetItemById(uint32_t displayId);
// The cursor model's link point that carries the grab quad; the game interface may move it.
constexpr uint32_t DEFAULT_GRAB_LINKPOINT = 0;
void        SetGrabLinkPoint(uint32_t id);
// The grab quad, null until something was put on the cursor.
HOBJECT     GetGrabModel();
}  // namespace CGCursor

// The cursor type that the world frame shows over an object (the cursor rules).
void        CGCursorSetFromObject(CGObject_C* object);
