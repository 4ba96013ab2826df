// Cameras and lights of a model file into the instance, and the section cursor and record walk
// the binary builders share.
#include "Model/ModelSections.h"

#include "Base/Status.h"
#include "Gxu/GxuLight.h"
#include "MDLFile/MDLCamera.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLLight.h"
#include "Services/Camera.h"
#include "Services/DataMgr.h"

#include <cmath>

using NQuillan::C3Color;
using NQuillan::C3Vector;
using NQuillan::CImVector;

// ---- cursor and walk -------------------------------------------------------------------------
bool CModelImageCursor::Read(void* out, uint32_t bytes) {
  // Failure sticks: once a read or skip has run past the end, later calls of Read and Skip on this
  // cursor fail too, so a caller can chain them and test the outcome once. The output is zeroed on
  // failure and holds no stale bytes.
  if (m_failed || bytes > Left()) {
    m_failed = true;
    memset(out, 0, bytes);
    return false;
  }
  memcpy(out, m_data + m_offset, bytes);
  m_offset += bytes;
  return true;
}

// A refused skip leaves the offset where it was and marks the cursor failed, just as a refused
// Read does.
bool CModelImageCursor::Skip(uint32_t bytes) {
  if (m_failed || bytes > Left())
    return !(m_failed = true);
  m_offset += bytes;
  return true;
}

// The finder's result points at the section's size word and the payload starts 4 bytes further on;
// the cursor covers the payload alone. On false, *section stays as the caller set it.
bool ModelFindSection(const void* image, uint32_t length, const char* tag, CModelImageCursor* section) {
  if (!image)
    return false;
  uint32_t code = 0;
  memcpy(&code, tag, 4);
  const uint8_t* found = static_cast<const uint8_t*>(MDLFileFindSection(image, length, code));
  if (!found)
    return false;
  uint32_t size = 0;
  memcpy(&size, found, 4);
  *section = CModelImageCursor(found + 4, size);   // the finder bounds it inside the image
  return true;
}

// Each record begins with a size word that counts itself, so a size of 20 gives the visitor a
// cursor over 16 bytes. The section is taken by value, so the caller's cursor does not move.
// *count receives the announced number, the return value tells how many records were handed to
// visit.
uint32_t ModelWalkRecords(CModelImageCursor section, const char* tag, CStatus* status, uint32_t* count,
                          MODELRECORDPROC visit, void* context) {
  *count = 0;
  uint32_t records = 0;
  // A record needs at least its size word, so 40 bytes left can hold at most 10 records; a larger
  // count is refused before the loop starts.
  if (!section.Get(records) || records > section.Left() / 4) {
    if (status)
      status->Append(2, "%.4s: a count of %u records does not fit the section\n", tag, records);
    return 0;
  }
  *count = records;
  uint32_t i = 0;
  for (; i < records; ++i) {
    uint32_t bytes = 0;
    // Reading through a copy leaves the section at the size word, so the size, which includes that
    // word, compares directly with what is left. A size below 4 would make bytes - 4 wrap.
    CModelImageCursor peek = section;
    if (!peek.Get(bytes) || bytes < 4 || bytes > section.Left()) {
      if (status)
        status->Append(2, "%.4s: record %u does not fit the section\n", tag, i);
      return i;
    }
    CModelImageCursor record(section.Here() + 4, bytes - 4);
    // Stepping on before the visit makes the next record start where the size says, however much
    // of this one the visitor reads.
    section.Skip(bytes);
    if (!visit(record, i, context))
      return i + 1;
  }
  if (section.Left() && status)
    status->Append(2, "%.4s: %u bytes left after the last record\n", tag, section.Left());
  return i;
}

// Truncates rather than rounds: 0.5 becomes 127.5 and then 127. The clamping comes before the cast
// because converting a float outside the byte's range is undefined.
uint8_t ModelChannelByte(float value) {
  float scaled = value * 255.0f;
  if (!(scaled > 0.0f))
    return 0;   // negative and NaN
  return scaled >= 255.0f ? 255 : (uint8_t)scaled;
}

namespace {

// ---- cameras ---------------------------------------------------------------------------------
struct CAMERAVALUES {
  C3Vector position;
  float    fieldOfView = 0.0f;
  float    farClip     = 0.0f;
  float    nearClip    = 0.0f;
  C3Vector target;
};

// The binary walk and the parsed model both end here, so cameras from either source are set up
// alike. Roll is zeroed because CAMERAVALUES carries none.
HCAMERA CameraFrom(const CAMERAVALUES& v) {
  HCAMERA camera = CameraCreate();
  DataMgrSetVector(camera, CAMERA_POSITION, &v.position, 0);
  DataMgrSetFloat(camera, CAMERA_FOV, v.fieldOfView);
  DataMgrSetFloat(camera, CAMERA_FARCLIP, v.farClip);
  DataMgrSetFloat(camera, CAMERA_NEARCLIP, v.nearClip);
  DataMgrSetVector(camera, CAMERA_TARGET, &v.target, 0);
  DataMgrSetFloat(camera, CAMERA_ROLL, 0.0f);
  return camera;
}

bool ReadVector(CModelImageCursor& in, C3Vector* v) {
  return in.Get(v->x) && in.Get(v->y) && in.Get(v->z);
}

struct CAMERAWALK {
  TYFixedArray<HCAMERA>* cameras;
  CStatus*               status;
};

// The index stays inside the array because ModelLoadCameras sized it from the same count word the
// walk reads. Returning false ends the walk, and this entry and those after it keep the null from
// SizeCameras.
bool LoadCamera(CModelImageCursor& record, uint32_t index, void* context) {
  CAMERAWALK* walk = static_cast<CAMERAWALK*>(context);
  CAMERAVALUES v;
  // The order of the reads is the record's layout; note that the far clip comes before the near
  // clip.
  if (!record.Skip(MDLCAMERA_NAME_CHARS) || !ReadVector(record, &v.position) || !record.Get(v.fieldOfView) ||
      !record.Get(v.farClip) || !record.Get(v.nearClip) || !ReadVector(record, &v.target)) {
    if (walk->status)
      walk->status->Append(2, "CAMS: camera %u is too short\n", index);
    return false;
  }
  (*walk->cameras)[index] = CameraFrom(v);
  return true;
}

// Nulls past the cameras built, so a walk that ends early leaves no stray entries.
void SizeCameras(TYFixedArray<HCAMERA>* cameras, uint32_t count) {
  cameras->SetCount(count);
  for (uint32_t i = 0; i < count; ++i)
    (*cameras)[i] = nullptr;
}

// ---- lights ----------------------------------------------------------------------------------
struct LIGHTVALUES {
  int32_t  type         = 0;
  C3Color  color;
  float    intensity    = 0.0f;
  C3Color  ambColor;
  float    ambIntensity = 0.0f;
};

CImVector ColorByte(const C3Color& c) {
  return CImVector(0xFF, ModelChannelByte(c.r), ModelChannelByte(c.g), ModelChannelByte(c.b));
}

HGXULIGHT LightFrom(const LIGHTVALUES& v) {
  HGXULIGHT light = GxuLightCreate();
  if (!light)
    return nullptr;
  if (CGxLight* data = GxuLightLock(light)) {
    if (v.type == MDLLIGHT_OMNIDIRECTIONAL)
      data->m_flags |= CGxLight::F_Positional;
    else
      data->m_flags &= ~(uint32_t)CGxLight::F_Positional;
    data->m_dirColor     = ColorByte(v.color);
    data->m_dirIntensity = v.intensity;
    data->m_ambColor     = ColorByte(v.ambColor);
    data->m_ambIntensity = v.ambIntensity;
    // A light leaves here switched off, whatever state its creation gave it.
    data->m_flags &= ~(uint32_t)CGxLight::F_Enabled;
    GxuLightUnlock(light);
  }
  return light;
}

bool ReadColor(CModelImageCursor& in, C3Color* c) {
  return in.Get(c->r) && in.Get(c->g) && in.Get(c->b);
}

struct LIGHTWALK {
  CModelComplex* instance;
  CStatus*       status;
  bool           ambient;   // the records carry the ambient constants
};

// After the node: type, attenuation start and end, colour, intensity, ambient colour and
// intensity. Files older than the ambient constants end the fixed part after the intensity.
bool LoadLight(CModelImageCursor& record, uint32_t index, void* context) {
  LIGHTWALK* walk = static_cast<LIGHTWALK*>(context);
  uint32_t nodeSize = 0;
  LIGHTVALUES v;
  float attenuation[2];
  // nodeSize counts its own word, which has just been read, hence the 4 taken off. The test for at
  // least 4 has to come first: a size of 2 would wrap to a skip of 4294967294 bytes.
  bool ok = record.Get(nodeSize) && nodeSize >= 4 && record.Skip(nodeSize - 4) && record.Get(v.type) &&
            record.Get(attenuation[0]) && record.Get(attenuation[1]) && ReadColor(record, &v.color) &&
            record.Get(v.intensity);
  if (!ok) {
    if (walk->status)
      walk->status->Append(2, "LITE: light %u is too short\n", index);
    return false;
  }
  // Without the ambient constants nothing more is read, and ambIntensity keeps its default of 0.
  if (walk->ambient && !(ReadColor(record, &v.ambColor) && record.Get(v.ambIntensity))) {
    if (walk->status)
      walk->status->Append(2, "LITE: light %u is too short\n", index);
    return false;
  }
  walk->instance->m_lights[index] = LightFrom(v);
  return true;
}

void SizeLights(CModelComplex* instance, uint32_t count) {
  instance->m_lights.SetCount(count);
  for (uint32_t i = 0; i < count; ++i)
    instance->m_lights[i] = nullptr;
}

// The section's record count, when the section can hold that many records of the minimum size.
bool CountFits(CModelImageCursor section, const char* tag, uint32_t minimum, CStatus* status, uint32_t* count) {
  // Checked before an array is sized, so a corrupt count cannot ask for a huge allocation: with a
  // minimum of 100, 250 bytes admit 2 records. The cursor is a copy, so the walk still finds the
  // count word in front.
  if (section.Get(*count) && *count <= section.Left() / minimum)
    return true;
  if (status)
    status->Append(2, "%.4s: a count of %u records does not fit the section\n", tag, *count);
  return false;
}

// The file's format version, 0 without a "VERS" section.
uint32_t ImageVersion(const void* image, uint32_t length) {
  CModelImageCursor section(nullptr, 0);
  uint32_t version = 0;
  if (ModelFindSection(image, length, "VERS", &section))
    section.Get(version);
  return version;
}

}  // namespace

// ---- cameras ---------------------------------------------------------------------------------
void ModelLoadCameras(const void* image, uint32_t length, TYFixedArray<HCAMERA>* cameras, CStatus* status) {
  CModelImageCursor section(nullptr, 0);
  uint32_t count = 0;
  if (!ModelFindSection(image, length, "CAMS", &section) || !CountFits(section, "CAMS", MDLCAMERA_FIXED_SIZE, status, &count))
    return;
  SizeCameras(cameras, count);
  CAMERAWALK walk{cameras, status};
  ModelWalkRecords(section, "CAMS", status, &count, LoadCamera, &walk);
}

int ModelCreateCameras(const MDLDATA* mdldata, TYFixedArray<HCAMERA>* cameras) {
  uint32_t count = mdldata->cameras.Count();
  SizeCameras(cameras, count);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLCAMERASECTION& c = mdldata->cameras[i];
    CAMERAVALUES v;
    v.position    = c.position;
    v.fieldOfView = c.fieldOfView;
    v.farClip     = c.farClip;
    v.nearClip    = c.nearClip;
    v.target      = c.targetPosition;
    (*cameras)[i] = CameraFrom(v);
  }
  return 1;
}

// ---- lights ----------------------------------------------------------------------------------
void ModelLoadLights(const void* image, uint32_t length, CModelComplex* instance, CStatus* status) {
  CModelImageCursor section(nullptr, 0);
  uint32_t count = 0;
  // The leading 4 in the minimum is the record's own size word. A missing or refused section
  // leaves the instance's lights untouched.
  if (!ModelFindSection(image, length, "LITE", &section) ||
      !CountFits(section, "LITE", 4 + MDLOBJ_RECORD_SIZE + MDLLIGHT_FIXED_SIZE, status, &count))
    return;
  SizeLights(instance, count);
  LIGHTWALK walk{instance, status, ImageVersion(image, length) >= MDLLIGHT_AMBIENT_VERSION};
  ModelWalkRecords(section, "LITE", status, &count, LoadLight, &walk);
}

int ModelCreateLights(const MDLDATA* mdldata, CModelComplex* instance) {
  uint32_t count = mdldata->lights.Count();
  SizeLights(instance, count);
  for (uint32_t i = 0; i < count; ++i) {
    const MDLLIGHTSECTION& l = mdldata->lights[i];
    LIGHTVALUES v;
    v.type         = l.type;
    v.color        = l.color;
    v.intensity    = l.intensity;
    v.ambColor     = l.ambColor;
    v.ambIntensity = l.ambIntensity;
    instance->m_lights[i] = LightFrom(v);
  }
  return 1;
}
