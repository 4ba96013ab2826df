// Process entry: the utility library's core is already started (YLibStartup runs before the
// static constructors); main brings up the rest, runs the client and takes the library down.
#include "Client/Client.h"
#include "Client/ClientOptions.h"
#include "Client/ClientJournal.h"
#include "Standins/Standins.h"

#include <cstdio>

namespace {
void RecordStandin(const char* call) { StandinsRecord("%s", call); }
}  // namespace

int main(int argc, char** argv) {
  const char* standins = StandinsActive();
  if (standins[0] && !ClientWantsHelp(argc, argv))
    fprintf(stderr, "stand-ins active: %s\n", standins);
  StandinsSetJournal(ClientLogStandin, nullptr);
  ClientSetStandinRecorder(RecordStandin);
  return ClientMain(argc, argv);
}
