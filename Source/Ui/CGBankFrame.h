// The bank window: not built yet. The declarations are the owner's;
// Standins/CharacterWindowsStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGBankFrame {
// Opens the bank on the banker (BANKFRAME_OPENED).
void Open(uint64_t bankerGUID);
}  // namespace CGBankFrame
