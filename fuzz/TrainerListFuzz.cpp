// The trainer list (419) from the asked-for trainer with a body from the input, then the list's
// own rebuild and sort: nothing may crash, read past the body, or leave the window with more rows
// in use than it holds, or visible rows after hidden ones.
#include "FuzzPlayers.h"

#include "Ui/CGClassTrainerFrame.h"

#include <cstdlib>

namespace {

constexpr uint32_t SMSG_TRAINER_LIST = 419;

std::vector<PLAYERHANDLER> TrainerRows() {
  std::vector<PLAYERHANDLER> rows;
  for (const PLAYERHANDLER& row : PlayerAllHandlers())
    if (row.msgId == SMSG_TRAINER_LIST)
      rows.push_back(row);
  return rows;
}

void Check() {
  uint32_t rows = CGClassTrainerFrame::GetNumRows(), visible = CGClassTrainerFrame::GetNumVisible();
  if (visible > rows)
    abort();
  for (uint32_t i = 0; i < rows; ++i) {
    const TrainerServiceInfo* row = CGClassTrainerFrame::GetRow(i);
    if (!row || row->state > TRAINER_SERVICE_SUPERSEDED || row->visible != (i < visible))
      abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzplayers::SETUP setup = fuzzplayers::PlayerSetup(TrainerRows());
  setup.before             = [] {
    if (CGPlayer_C* player = CGPlayer_C::GetActivePtr())
      player->RequestTrainerList(fuzzplayers::UNIT_A);
  };
  setup.after = [] {
    Check();
    CGClassTrainerFrame::UpdateServiceList();
    Check();
    CGClassTrainerFrame::SetTrainer(0, 0);
    PlayerLeaveWorld();
  };
  return fuzzplayers::Initialize(setup);
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzplayers::Run(data, size); }
