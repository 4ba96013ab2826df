// Owner: Source/Net/NetClient
#include "Standins/NetClientStandin.h"
#include "Standins/Standins.h"

// Records that the connection was asked to drain; no event is handled.
void NetClient::DrainEvents() { StandinsRecord("NetClient::DrainEvents"); }
