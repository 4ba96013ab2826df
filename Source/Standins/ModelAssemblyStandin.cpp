// Owner: engine/Source/Model/ModelAssembly.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

// Records the sequence count from the creation parameters, 0 when they are null, and applies no
// table.
void ModelApplyNameTables(CModelData*, const MODELCREATEPARAMS* params) {
  StandinsRecord("ModelApplyNameTables(%u sequences)", params ? params->numSequences : 0);
}
