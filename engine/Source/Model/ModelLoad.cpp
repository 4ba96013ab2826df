// ModelLoad: a model file name into a model. The cache answers first; otherwise the binary
// form is read in the background into one shared buffer (or at once), and the parsed form is read
// through the model-file library. A file that cannot be loaded gives null, or the placeholder cube.
#include "Model/ModelSections.h"

#include "Base/Status.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "Os/OSSystem.h"
#include "Services/AsyncFileRead.h"
#include "Services/Texture.h"
#include "YErr.h"
#include "YFile2.h"
#include "YMem.h"
#include "YStr.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::CAaBox;

namespace {

constexpr uint32_t PATH_CHARS  = 260;
constexpr char     MAGIC[]     = "MDLX";
constexpr uint32_t MAGIC_BYTES = 4;

// One background read: the reader's request, and where its bytes go.
struct CModelAsyncRequest {
  CAsyncObject* object   = nullptr;
  uint8_t       inBuffer = 0;         // placed in the shared buffer and counted as pending
  void*         own      = nullptr;   // a file too large for the shared buffer reads here
};

uint8_t*                         s_buffer;     // MODEL_ASYNC_BUFFER_SIZE bytes, made on first use
uint32_t                         s_used;
int32_t                          s_pending;
std::vector<CModelAsyncRequest*> s_waiting;    // in request order
CStatus                          s_status;

CModelAsyncRequest* RequestOf(CModel* model) { return static_cast<CModelAsyncRequest*>(model->m_data); }

void Place(CModelAsyncRequest* request) {
  if (!s_buffer)
    s_buffer = static_cast<uint8_t*>(YMemAlloc(MODEL_ASYNC_BUFFER_SIZE, __FILE__, __LINE__, 0));
  request->inBuffer        = 1;
  request->object->buffer  = s_buffer + s_used;
  s_used                  += request->object->size;
  ++s_pending;
  AsyncFileReadObject(request->object);
}

// The unit cube with box collision data that stands for a file that failed to load.
HMODEL PlaceholderCube(const char* name, uint32_t flags, CStatus* status) {
  if (status)
    status->Append(1, "Warning, model %s failed to load\n", name);
  CGxTexFlags texFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1);
  HTEXTURE    texture = ModelTextureCreate("Textures\\VorneCube", flags, texFlags, status);
  CAaBox      box(C3Vector(-0.5f, -0.5f, 0.0f), C3Vector(0.5f, 0.5f, 1.0f));
  HMODEL      model   = ModelCreateBoxModel(box, texture, 0);
  if (texture)
    HandleClose(texture);
  CModelShared* shared = ModelObject(model)->m_shared;
  if (shared->m_collision)
    HandleClose(shared->m_collision);
  shared->m_collision = CollisionDataCreateBox(box);
  return model;
}

// A waiting model whose file was refused takes the cube's instance and shared data in place;
// the cube's own object goes with the shared data the waiting model had.
void BecomePlaceholder(CModel* model, uint32_t flags, CStatus* status) {
  HMODEL  cube = PlaceholderCube(model->m_shared->GetName(), flags, status);
  CModel* from = ModelObject(cube);
  std::swap(model->m_shared, from->m_shared);
  model->m_data = from->m_data;
  from->m_data  = nullptr;
  from->m_state = 0;
  HandleClose(cube);
}

HMODEL Fail(const char* name, const MODELCREATEPARAMS* params, CStatus* status) {
  return params && (params->flags & 0x2000) ? ModelCreatePlaceholder(name, params->flags, status) : nullptr;
}

// True when the image is a chain of whole sections (tag, size, data) up to its end.
bool SectionsFit(const uint8_t* image, uint32_t length) {
  uint32_t at = 0;
  while (length - at >= MDLFILE_SECTION_HEADER) {
    uint32_t size = 0;
    std::memcpy(&size, image + at + 4, sizeof size);
    if (size > length - at - MDLFILE_SECTION_HEADER)
      return false;
    at += MDLFILE_SECTION_HEADER + size;
  }
  return at == length;
}

// Instance data of a binary image (after the magic), with the caller's name tables applied;
// 0 when the file is refused.
int BuildImage(const void* image, uint32_t length, const MODELCREATEPARAMS* params, CModelData** data,
               CModelShared* shared, CStatus* status) {
  *data = nullptr;
  if (!SectionsFit(static_cast<const uint8_t*>(image), length)) {
    status->Append(2, "%s\nThe model file is truncated or its sections do not add up.\n", shared->GetName());
    return 0;
  }
  if (!ModelLoadImage(image, length, params ? params->flags : 0, data, shared, status))
    return 0;
  if ((*data)->m_anim)
    ModelApplyNameTables(*data, params);
  return 1;
}

HMODEL NewLoaded(CModelData* data, HMODELSHARED shared) {
  CModel* model   = new CModel;
  model->m_data   = data;
  model->m_shared = shared;
  model->m_state  = CMODEL_LOADED;
  return HandleCreate(model);
}

HMODEL CreateSync(const char* name, const char* path, const MODELCREATEPARAMS* params, CStatus* status) {
  uint32_t size  = 0;
  void*    image = MDLFileLoadBinary(path, &size, status);
  if (!image)
    return Fail(name, params, status);
  HMODELSHARED shared = ModelSharedCreate(path);
  CModelData*  data   = nullptr;
  int          built  = BuildImage(image, size, params, &data, shared, status);
  MDLFileFreeBinary(image);
  if (!built) {
    HandleClose(shared);
    return Fail(name, params, status);
  }
  HMODEL model = NewLoaded(data, shared);
  ModelCacheAdd(name, model, params ? params->flags : 0, status);
  return model;
}

HMODEL CreateAsync(const char* name, const char* path, const MODELCREATEPARAMS* params, CStatus* status) {
  OsOutputDebugString("Model: (INFO) : Loading \"%s\"\n", path);
  if (params && (params->flags & 0x8000))
    return CreateSync(name, path, params, status);
  FILE2REC* file = nullptr;
  if (!YFileOpenFile(path, &file) || !file)
    return Fail(name, params, status);
  uint32_t size = YFileGetFileSize(file, nullptr);
  if (size < MAGIC_BYTES) {
    YFileCloseFile(file);
    status->Append(2, "%s\nFile is not a binary model file.\n", path);
    return Fail(name, params, status);
  }
  CModel* model   = new CModel;
  model->m_state  = CMODEL_ASYNC_WAIT;
  model->m_shared = ModelSharedCreate(path);
  model->m_params = static_cast<MODELCREATEPARAMS*>(YMemAlloc(sizeof(MODELCREATEPARAMS), __FILE__, __LINE__, 0));
  new (model->m_params) MODELCREATEPARAMS(params ? *params : MODELCREATEPARAMS());

  CModelAsyncRequest* request           = new CModelAsyncRequest;
  request->object                       = AsyncFileReadCreateObject();
  request->object->userArg              = model;
  request->object->userPostloadCallback = ModelAsyncLoaded;
  request->object->file                 = file;
  request->object->offset               = 0;
  request->object->size                 = size;
  model->m_data                         = request;
  HMODEL handle                         = HandleCreate(model);

  if (size > MODEL_ASYNC_BUFFER_SIZE) {
    request->own            = YMemAlloc(size, __FILE__, __LINE__, 0);
    request->object->buffer = request->own;
    AsyncFileReadObject(request->object);
  } else if (size > MODEL_ASYNC_BUFFER_SIZE - s_used) {
    s_waiting.push_back(request);
  } else {
    Place(request);
  }
  ModelCacheAdd(name, handle, model->m_params->flags, status);
  return handle;
}

// A loaded model of a parsed file, its shared data named `path` and cached as `name`.
HMODEL CreateFromMdl(const MDLDATA* mdldata, const char* name, const char* path, const MODELCREATEPARAMS* params,
                     CStatus* status) {
  OsOutputDebugString("Model: (INFO) : Loading \"%s\"\n", mdldata->header.sourceFilename);
  if (!mdldata->geosets.Count() && !mdldata->lights.Count() && !mdldata->attachments.Count() &&
      !mdldata->cameras.Count() && !mdldata->particleEmitters2.Count() && !mdldata->ribbonEmitters.Count())
    status->Append(1, "File contains no geosets, lights, sound emitters, attachments, cameras, particle emitters, "
                      "or ribbon emitters.\n");
  HMODELSHARED shared = ModelSharedCreate(path);
  CModelData*  data   = nullptr;
  if (!ModelLoadMdl(mdldata, params ? params->flags : 0, &data, shared, status)) {
    HandleClose(shared);
    return Fail(name, params, status);
  }
  if (data->m_anim)
    ModelApplyNameTables(data, params);
  HMODEL model = NewLoaded(data, shared);
  ModelCacheAdd(name, model, params ? params->flags : 0, status);
  return model;
}

// The reader records the file it opened as a full system path; the model keeps the data-tree
// name it was asked for, so that the cache answers the next create of that name.
HMODEL CreateParsed(const char* name, const char* path, const MODELCREATEPARAMS* params, CStatus* status) {
  MDLDATA* mdldata = new MDLDATA;
  HMODEL   model   = nullptr;
  if (MDLFileRead(path, mdldata, status))
    model = CreateFromMdl(mdldata, name, path, params, status);
  else
    model = Fail(name, params, status);
  delete mdldata;
  return model;
}

// The waiting model's build from the bytes read; 0 when refused.
int BuildLoaded(CModel* model, const CAsyncObject* object, CModelData** data, CStatus* status) {
  const uint8_t* bytes = static_cast<const uint8_t*>(object->buffer);
  if (object->status != ASYNCREAD_OK || object->bytesRead != object->size) {
    status->Append(2, "%s\nThe model file could not be read.\n", model->m_shared->GetName());
    return 0;
  }
  if (object->size < MAGIC_BYTES || std::memcmp(bytes, MAGIC, MAGIC_BYTES)) {
    status->Append(2, "%s\nFile is not a binary model file.\n", model->m_shared->GetName());
    return 0;
  }
  return BuildImage(bytes + MAGIC_BYTES, object->size - MAGIC_BYTES, model->m_params, data, model->m_shared, status);
}

}  // namespace

// ---- the module ---------------------------------------------------------------------------------
void ModelLoadInitialize() {
  g_modelReleaseAsync = ModelReleaseAsyncObject;
  AsyncFileReadRegisterPollCallback(ModelAsyncPoll);
}

void ModelLoadShutdown() {
  if (s_pending || !s_waiting.empty() || !s_buffer)
    return;
  YMemFree(s_buffer, __FILE__, __LINE__, 0);
  s_buffer = nullptr;
  s_used   = 0;
}

CStatus* ModelLoadStatus() { return &s_status; }

uint32_t ModelAsyncUsedSize()     { return s_used; }
int32_t  ModelAsyncPendingCount() { return s_pending; }
uint32_t ModelAsyncWaitingCount() { return (uint32_t)s_waiting.size(); }

// ---- creation ---------------------------------------------------------------------------------------
int ModelChooseFormat(char* path) {
  size_t length = std::strlen(path);
  if (!length)
    return 0;
  char& last   = path[length - 1];
  bool  binary = last == 'x' || last == 'X';
  if (YFileExists(path))
    return binary;
  last = binary ? 'l' : 'x';
  return !binary;
}

HMODEL ModelCreate(const char* fileName, const MODELCREATEPARAMS* params, CStatus* status) {
  YPARAMCHECK(fileName, "sourcefile");
  YPARAMCHECK(fileName[0], "sourcefile[0]");
  if (!status) {
    status = &s_status;
    status->Clear();
  }
  if (HMODEL cached = ModelCacheFind(fileName, params))
    return cached;
  char path[PATH_CHARS];
  YStrCopy(path, fileName, sizeof path);
  if (ModelChooseFormat(path))
    return CreateAsync(fileName, path, params, status);
  return CreateParsed(fileName, path, params, status);
}

HMODEL ModelCreateFromMdl(const MDLDATA* mdldata, const MODELCREATEPARAMS* params, CStatus* status) {
  YPARAMCHECK(status, "status");
  YPARAMCHECK(mdldata->header.sourceFilename[0], "mdldata->header.sourceFilename[0]");
  return CreateFromMdl(mdldata, mdldata->header.sourceFilename, mdldata->header.sourceFilename, params, status);
}

HMODEL ModelCreatePlaceholder(const char* name, uint32_t flags, CStatus* status) {
  HMODEL model = PlaceholderCube(name, flags, status);
  ModelCacheAdd(name, model, 0, status);
  return model;
}

// ---- background reads -----------------------------------------------------------------------------
void ModelAsyncPoll() {
  YPARAMCHECK(s_pending >= 0, "s_pending >= 0");
  if (s_pending > 0)
    return;
  s_used = 0;
  for (auto it = s_waiting.begin(); it != s_waiting.end();) {
    if ((*it)->object->size > MODEL_ASYNC_BUFFER_SIZE - s_used) {
      ++it;
      continue;
    }
    CModelAsyncRequest* request = *it;
    it                          = s_waiting.erase(it);
    Place(request);
  }
}

namespace {

// A background build's messages, each whole on a line of its own (one debugger-output line holds
// at most 255 characters, and the messages together are longer).
void WriteMessages(const CStatus& status) {
  for (const STATUSENTRY* e = status.Head(); e; e = status.Next(e)) {
    size_t length = strlen(e->text);
    if (!length)
      continue;
    YDebugOutput(e->text);
    if (e->text[length - 1] != '\n')
      YDebugOutput("\n");
  }
}

}  // namespace

void ModelAsyncLoaded(void* arg) {
  CModel* model = static_cast<CModel*>(arg);
  YPARAMCHECK(model->m_state == CMODEL_ASYNC_WAIT && model->m_shared,
              "model->m_state == CMODEL_ASYNC_WAIT && model->m_shared");
  CStatus     status;
  CModelData* data  = nullptr;
  int         built = BuildLoaded(model, RequestOf(model)->object, &data, &status);
  ModelReleaseAsyncObject(model);
  uint32_t    flags = model->m_params ? model->m_params->flags : 0;
  if (!built && (flags & 0x2000))
    BecomePlaceholder(model, flags, &status);
  WriteMessages(status);
  if (!built && !(flags & 0x2000))
    return;   // stays waiting, unloaded
  YMemFree(model->m_params, __FILE__, __LINE__, 0);
  model->m_params = nullptr;
  if (built)
    model->m_data = data;
  model->m_state  = CMODEL_LOADED;
  ModelReplayMods(model);
}

void ModelReleaseAsyncObject(CModel* model) {
  CModelAsyncRequest* request = RequestOf(model);
  if (!request)
    return;
  auto waiting = std::find(s_waiting.begin(), s_waiting.end(), request);
  if (waiting != s_waiting.end())
    s_waiting.erase(waiting);
  if (request->inBuffer)
    --s_pending;
  FILE2REC* file = request->object->file;
  AsyncFileReadDestroyObject(request->object);
  if (file)
    YFileCloseFile(file);
  if (request->own)
    YMemFree(request->own, __FILE__, __LINE__, 0);
  delete request;
  model->m_data = nullptr;
}
