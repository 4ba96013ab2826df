// Owner: Source/Glue
#include "Standins/GlueMgrStandin.h"
#include "Standins/Standins.h"

void CGlueMgr::Initialize()     { StandinsRecord("CGlueMgr::Initialize"); }
void CGlueMgr::Destroy()        { StandinsRecord("CGlueMgr::Destroy"); }
void CGlueMgr::InitEventNames() { StandinsRecord("CGlueMgr::InitEventNames"); }
void CGlueMgr::SetScreen(const char* screen) { StandinsRecord("CGlueMgr::SetScreen(\"%s\")", screen ? screen : ""); }
int  CGlueMgr::HandleDisconnect(NetClient*) {
  StandinsRecord("CGlueMgr::HandleDisconnect");
  return 1;
}
void CGlueMgr::UpdateQueuePosition(int32_t position) { StandinsRecord("CGlueMgr::UpdateQueuePosition(%d)", position); }
void CGlueMgr::ClearQueueEstimate() { StandinsRecord("CGlueMgr::ClearQueueEstimate"); }
void CGlueMgr::Resume() { StandinsRecord("CGlueMgr::Resume"); }
void CGlueMgr::SetStatus(uint32_t state) { StandinsRecord("CGlueMgr::SetStatus(%u)", state); }
