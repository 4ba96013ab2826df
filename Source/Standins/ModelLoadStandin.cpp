// Owner: engine/Source/Model/ModelLoad.cpp
// ModelCreate makes a loaded recording model (no geometry) named after the file.
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

#include "Base/Status.h"
#include "YFile2.h"

namespace {

// Copies the names so that the model does not depend on the caller's arrays. A null array adds
// nothing; a null entry becomes an empty string, which keeps later names at their index.
void Names(const char* const* names, uint32_t count, std::vector<std::string>* out) {
  for (uint32_t i = 0; names && i < count; ++i)
    out->push_back(names[i] ? names[i] : "");
}

}  // namespace

// Closes the handles the model holds: attached children, replaced textures and cameras.
CModelStandin::~CModelStandin() {
  for (const Attachment& a : m_attachments)
    HandleClose(a.child);
  for (const auto& [id, texture] : m_textures)
    HandleClose(reinterpret_cast<CHandleObject*>(texture));
  for (HCAMERA camera : m_cameras)
    HandleClose(camera);
}

// The cast gives null for a null handle or another kind of object, so callers test the result.
CModelStandin* ModelStandinObject(HMODEL model) { return dynamic_cast<CModelStandin*>(model); }

// Hidden geosets stay in m_geosets with a false flag and are filtered out here.
std::vector<uint32_t> CModelStandin::VisibleGeosets() const {
  std::vector<uint32_t> ids;
  for (const auto& [id, shown] : m_geosets)
    if (shown)
      ids.push_back(id);
  return ids;
}

HMODEL ModelCreate(const char* fileName, const MODELCREATEPARAMS* params, CStatus* status) {
  StandinsRecord("ModelCreate(\"%s\", 0x%X)", fileName ? fileName : "", params ? params->flags : 0);
  if (!fileName)
    return nullptr;
  int found = YFileExists(fileName);
  // A missing file is accepted only when the parameters carry the substitute flag; otherwise
  // creation fails, with a message if a status was given.
  if (!found && !(params && params->flags & MODEL_CREATE_SUBSTITUTE)) {
    if (status)
      status->Append(2, "Error loading model file \"%s\"", fileName);
    return nullptr;
  }
  CModelStandin* model = new CModelStandin;
  model->m_name        = fileName;
  model->m_substitute  = !found;
  model->m_shared      = ModelSharedCreate(fileName);
  model->m_data        = new CModelSimple;
  // The model counts as loaded from the start, with no later loading step.
  model->m_state       = CMODEL_LOADED;
  if (params) {
    // This copies the name arrays as pointers only, which is why the names themselves are copied
    // next.
    model->m_createParams = *params;
    Names(params->sequenceNames, params->numSequences, &model->m_sequenceNames);
    Names(params->boneNames, params->numBones, &model->m_boneNames);
  }
  return static_cast<HMODEL>(HandleCreate(model));
}
