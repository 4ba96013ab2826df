// The part of the model runtime not built yet: loading (ModelCreate) and the assembly's name
// tables. The declarations are the owners'; each Model<Part>Standin.cpp records its calls. The recording model made by ModelCreate
// is a real, loaded CModel, so that the built operations (ModelIsLoaded, ModelCopy) take it.
#pragma once

#include "Model/Model.h"
#include "Model/ModelPrivate.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CAaBox.h"
#include "Quillan/CImVector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CStatus;
class CTexture;

// ---- creation parameters ---------------------------------------------------------------------
constexpr uint32_t MODEL_CREATE_SUBSTITUTE = 0x2000;   // a cube when the file cannot be loaded

// ---- the recording model ---------------------------------------------------------------------
class CModelStandin : public CModel {
public:
  struct Attachment {
    HMODEL            child;
    uint32_t          linkPoint;
    float             scale;
  };
                      ~CModelStandin() override;
  const char*         GetName() const override { return m_name.c_str(); }

  // Selection groups of the geosets that are not hidden, ascending.
  std::vector<uint32_t> VisibleGeosets() const;
  // Replaceable id -> the texture its slot holds, for the slots that hold one.
  std::map<uint32_t, CTexture*> Textures() const;
  // The colour of its material.
  NQuillan::CImVector MaterialColor() const;
  // The models hanging at its link points, the earliest created first.
  std::vector<Attachment> Attachments() const;

  std::string         m_name;
  MODELCREATEPARAMS   m_createParams;
  std::vector<std::string> m_sequenceNames;
  std::vector<std::string> m_boneNames;
  int                 m_substitute   = 0;      // the cube of a file that could not be loaded
  uint32_t            m_serial       = 0;      // creation order of the recording models
};

// The recording model's animation: one sequence per name of the caller's table (or "Stand"
// without one), at most this many; 0 gives the model no animation.
extern uint32_t g_modelStandinAnimations;
// The selection groups of the geosets the recording models get (one geoset each, hidden).
extern std::vector<uint32_t> g_modelStandinGeosets;

// Recording models are complex, with link points 0 to MODEL_STANDIN_LINKPOINTS - 1, one texture
// slot for each replaceable id 1 to MODEL_STANDIN_REPLACEABLES and one material.
constexpr uint32_t MODEL_STANDIN_LINKPOINTS   = 64;
constexpr uint32_t MODEL_STANDIN_REPLACEABLES = 16;

// The recording object of a model made by ModelCreate; null for any other handle.
CModelStandin* ModelStandinObject(HMODEL model);


// (segment start, end, height out): the ground under a vertical segment; 0 when none.
typedef int  (*MODELGROUNDCALLBACK)(const NQuillan::C3Vector& start, const NQuillan::C3Vector& end, float* height);


// Creation, recorded on the model.
HMODEL   ModelCreate               (const char* fileName, const MODELCREATEPARAMS* params, CStatus* status);
