// What the game interface asks of the client services and trade, answered for it; installed at
// start-up (the objects' answers come with the object manager, ClntObjMgrInstallGameUIHooks).
#include "Client/ClientContext.h"

#include "Game/GameClient/Trade.h"
#include "QorServices/ClientServices.h"
#include "Ui/GameUIHooks.h"

namespace {

void Send(CDataStore* msg) { ClientServices::Send(msg); }
void Initiate(uint64_t target) { TradeInitiate(0, target); }

}  // namespace

void ClientInstallGameUIHooks() {
  GAMEUIHOOKS hooks     = {};
  hooks.Send            = Send;
  hooks.TradeSendCancel = TradeSendCancel;
  hooks.TradeInitiate   = Initiate;
  GameUISetHooks(&hooks);
}
