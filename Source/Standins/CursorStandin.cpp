// Owner: Source/Ui/CGCursor.cpp
#include "Ui/CGCursor.h"
#include "Standins/Standins.h"

void CGCursor::Initialize()              { StandinsRecord("CGCursor::Initialize"); }
void CGCursor::Destroy()                 { StandinsRecord("CGCursor::Destroy"); }
void CGCursor::SetItem(CGObject_C* item) { StandinsRecord("CGCursor::SetItem(%s)", item ? "item" : "null"); }
void CGCursor::SetItemById(uint32_t id)  { StandinsRecord("CGCursor::SetItemById(%u)", id); }
void CGCursor::SetMoneyIcon()            { StandinsRecord("CGCursor::SetMoneyIcon"); }
void CGCursor::ClearMoney()              { StandinsRecord("CGCursor::ClearMoney"); }
void CGCursor::SetIcon(const char* tex)  { StandinsRecord("CGCursor::SetIcon(\"%s\")", tex ? tex : ""); }
void CGCursor::ClearIcon()               { StandinsRecord("CGCursor::ClearIcon"); }
