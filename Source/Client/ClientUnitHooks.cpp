// The units' timers run on the client's timer service; installed before any unit exists.
#include "Client/ClientContext.h"

#include "Object/ObjectClient/UnitHooks.h"

void ClientInstallUnitHooks() {
  UNITHOOKS hooks = {};
  hooks.SetGuidTimer = ClientSetGuidTimer;
  hooks.KillTimer    = ClientKillTimer;
  UnitSetHooks(&hooks);
}
