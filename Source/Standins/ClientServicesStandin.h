// The client services: not built yet. The declarations are the owner's; ClientServicesStandin.cpp records each call.
#pragma once

#include <cstdint>

class NetClient;

namespace ClientServices {
void       SetAccountName      (const char* accountName);
// The session record of 108 bytes, or null.
void       Initialize          (const void* sessionRecord);
void       Destroy             ();
// kind 0 bug, 1 suggestion, 2 note; false without a connection or a text.
bool       SendSystemReport    (uint32_t kind, const char* text, const char* extraText);
NetClient* GetCurrentConnection();
}  // namespace ClientServices
