// Files of the unit and player benchmarks' fixtures: a model with every object animation, and
// the tables they load. Each aborts when the file cannot be written.
#pragma once

#include "BenchTables.h"

#include "Base/Status.h"
#include "DbcWrite.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLGen.h"
#include "Object/ObjectClient/CGObject_C.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// A binary model with the object animations' sequences and the replaceable textures given.
inline void BenchWriteUnitModel(const std::string& path, const std::vector<uint32_t>& replaceables = {}) {
  MDLGENDESC desc;
  desc.sequences.assign(g_objectAnimNames, g_objectAnimNames + NUM_OBJECTANIMATIONS);
  desc.replaceables = replaceables;
  MDLDATA* data = new MDLDATA;
  MDLGenDescribed(desc, data);
  CMDLBuffer out;
  CStatus    status;
  if (!MDLFileWriteBinaryTo(data, out, &status))
    abort();
  delete data;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.Data()), (std::streamsize)out.WritePos());
}

// The unit's model, display, sound and blood rows (id 1 each) over the model file.
inline void BenchWriteUnitTables(const std::string& dir, const char* modelName, int32_t modelFlags = 0) {
  DbcWriter models(*DbcFindLayout("CreatureModelData.dbc"));
  models.AddRow().Int("ID", 1).Int("Flags", modelFlags).String("ModelName", modelName).Int("SoundID", 1).Int("BloodID", 1);
  BenchWriteTable("CreatureModelData.dbc", dir, models);
  DbcWriter displays(*DbcFindLayout("CreatureDisplayInfo.dbc"));
  displays.AddRow().Int("ID", 1).Int("ModelID", 1).Int("SoundID", 1).Int("BloodID", 1);
  BenchWriteTable("CreatureDisplayInfo.dbc", dir, displays);
  DbcWriter sounds(*DbcFindLayout("CreatureSoundData.dbc"));
  sounds.AddRow().Int("ID", 1);
  BenchWriteTable("CreatureSoundData.dbc", dir, sounds);
  DbcWriter blood(*DbcFindLayout("UnitBloodLevels.dbc"));
  blood.AddRow().Int("ID", 1);
  BenchWriteTable("UnitBloodLevels.dbc", dir, blood);
}
