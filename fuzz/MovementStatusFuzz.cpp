// Reads, skips and writes movement records: a read that is not short must end where a skip does,
// and an accepted record written back must read as the same record.
#include "Base/CDataStore.h"
#include "Object/Movement/Movement.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x100000)
    return 0;
  const uint8_t* body = data + 1;
  uint32_t       n    = (uint32_t)(size - 1);
  if (data[0] & 1) {   // the short form
    CDataStore s;
    s.SetBorrowed(body, n);
    CMovementStatus status;
    MovementReadShortStatus(&s, &status);
    if (s.IsValid() && s.Tell() != MOVESTATUS_SHORT_BYTES)
      __builtin_trap();
    return 0;
  }
  CDataStore read, skip;
  read.SetBorrowed(body, n);
  skip.SetBorrowed(body, n);
  CMovementStatus status;
  const char*     reason = nullptr;
  int             result = MovementReadStatusChecked(&read, &status, &reason);
  MovementSkipStatus(&skip);
  if (result >= 0 && (!skip.IsValid() || skip.Tell() != read.Tell()))
    __builtin_trap();
  if (result != 1)
    return 0;
  CDataStore out;
  MovementWriteStatus(&out, status);
  out.Finalize();
  CMovementStatus again;
  if (MovementReadStatusChecked(&out, &again, &reason) != 1 || !out.IsRead())
    __builtin_trap();
  if (again.moveFlags != status.moveFlags || memcmp(&again.position, &status.position, sizeof status.position) ||
      again.path.PointCount() != status.path.PointCount())
    __builtin_trap();
  return 0;
}
