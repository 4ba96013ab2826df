// Owner: Source/Ui/CGCursor.cpp
#include "Ui/CGCursor.h"
#include "Standins/Standins.h"

// Records what is put on the cursor, by object or by id; the object itself is never read.
void CGCursor::SetItem(CGObject_C* item) { StandinsRecord("CGCursor::SetItem(%s)", item ? "item" : "null"); }
void CGCursor::SetItemById(uint32_t id)  { StandinsRecord("CGCursor::SetItemById(%u)", id); }
