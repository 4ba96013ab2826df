// The footprint module's calls into the fixture's journal while it lives, as the unit tests read
// the calls of the modules they drive.
#pragma once

#include "../ObjectMgrClient/ObjMgrFixture.h"
#include "Object/ObjectClient/UnitFootprintsInt.h"

struct FootprintTraceScope {
  FootprintTraceScope() { UnitFootprintsSetTrace([](const char* call) { objtest::s_journal.push_back(call); }); }
  ~FootprintTraceScope() { UnitFootprintsSetTrace(nullptr); }
};
