// Window input without a window, for the test, benchmark and fuzz programs: no input events, the
// cursor resting at the bottom-left corner of an 800 x 600 client, code page 1252.
#pragma once

#include "Event/EvtApi.h"

#include <cstdint>

namespace EvtNoWindow {
inline int      Input(uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*) { return 0; }
inline void     CursorAt(int32_t* x, int32_t* y) { *x = 0, *y = 599; }
inline void     NoCursorMove(int32_t, int32_t) {}
inline void     ClientRect(EVTCLIENTRECT* rect) { *rect = {0, 0, 800, 600}; }
inline void     NoRelative(int) {}
inline int      NoNumLock() { return 0; }
inline uint32_t CodePage() { return 1252; }
inline const EVTINPUTSOURCE SOURCE = {Input, CursorAt, NoCursorMove, ClientRect, NoRelative, NoNumLock, CodePage};
}  // namespace EvtNoWindow
