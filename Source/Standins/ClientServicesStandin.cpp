// Owner: Source/QorServices
#include "Standins/ClientServicesStandin.h"
#include "Standins/Standins.h"

namespace ClientServices {

// Records each request to the client services except GetCurrentConnection, and behaves as a client
// that is never connected. Null strings are recorded as empty ones, and the name is cut to 64
// characters.
void SetAccountName(const char* accountName) {
  StandinsRecord("ClientServices::SetAccountName(\"%.64s\")", accountName ? accountName : "");
}

// The record's bytes are not read; only whether one was passed is noted.
void Initialize(const void* sessionRecord) {
  StandinsRecord("ClientServices::Initialize(%s)", sessionRecord ? "record" : "null");
}

void Destroy() { StandinsRecord("ClientServices::Destroy"); }

bool SendSystemReport(uint32_t kind, const char* text, const char* extraText) {
  StandinsRecord("ClientServices::SendSystemReport(%u, \"%s\", \"%s\")", kind, text ? text : "",
                 extraText ? extraText : "");
  return false;   // no connection
}

NetClient* GetCurrentConnection() { return nullptr; }

}  // namespace ClientServices
