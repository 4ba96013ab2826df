// The 3-D cursor's contents: not built yet. The declarations are the owner's;
// Standins/CursorStandin.cpp records each call.
#pragma once

#include <cstdint>

class CGObject_C;

namespace CGCursor {
void Initialize();
void Destroy();
void SetItem(CGObject_C* item);
void SetItemById(uint32_t displayId);
void SetMoneyIcon();
void ClearMoney();
void SetIcon(const char* texture);
void ClearIcon();
}  // namespace CGCursor
