// The glue manager: not built yet. The declarations are the owner's; GlueMgrStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGlueMgr {
void Initialize();
void Destroy();
void InitEventNames();
void SetScreen(const char* screen);
}  // namespace CGlueMgr
