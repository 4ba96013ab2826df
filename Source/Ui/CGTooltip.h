// The game tooltip: not built yet. The declarations are the owner's;
// Standins/GameTooltipStandin.cpp records each call.
#pragma once

#include <cstdint>

class CGObject_C;
class CGUnit_C;
class CSimpleFrame;

namespace CGTooltip {
// The unit whose debug lines the tooltip waits for (0 none).
uint64_t GetDebugUnit();
void     AddLine(const char* text);
void     Layout();
void     ClearDebugUnit();
// The "GameTooltip" frame type's create function.
CSimpleFrame* Create(CSimpleFrame* parent);
void     SetOwner(CSimpleFrame* owner, int anchor);
void     SetItem(CGObject_C* item);
void     SetGameObject(CGObject_C* object);
void     SetCorpse(CGObject_C* corpse);
void     FadeOut();
// The controller line of a unit ("" for none), at most size - 1 characters.
void     GetUnitOwnerText(CGUnit_C* unit, char* buffer, uint32_t size);
}  // namespace CGTooltip
