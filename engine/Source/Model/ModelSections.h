// ModelSections: the builders that turn the sections of a model file into runtime objects, from a
// binary image read in place (ModelLoad*) or from a parsed model (ModelCreate*), and the bounded
// little-endian cursor the binary builders read with.
//
// A binary image is what MDLFileLoadBinary returns: the bytes after the magic. A record walk
// checks each record's byte count against the bytes left before reading it; a record that does
// not fit, or bytes left after the last record, are reported and end the walk, and the objects
// already built stay. Main thread only.
#pragma once

#include "Model/ModelPrivate.h"

#include <cstdint>
#include <cstring>

class CStatus;
struct MDLDATA;

// ---- bounded cursor --------------------------------------------------------------------------
// Reads little-endian values by copy, never past its end. A read that does not fit fails,
// leaves the value zeroed and marks the cursor failed; later reads fail too.
class CModelImageCursor {
public:
                    CModelImageCursor(const void* data, uint32_t size)
                        : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

  bool              Read(void* out, uint32_t bytes);
  template <class T>
  bool              Get(T& value)          { return Read(&value, sizeof value); }
  bool              Skip(uint32_t bytes);
  uint32_t          Offset() const         { return m_offset; }
  uint32_t          Left() const           { return m_size - m_offset; }
  bool              Failed() const         { return m_failed; }
  const uint8_t*    Here() const           { return m_data + m_offset; }

private:
  const uint8_t*    m_data;
  uint32_t          m_size;
  uint32_t          m_offset = 0;
  bool              m_failed = false;
};

// The data of the first section with the tag ("CAMS" as four characters) and its size, or false
// when the image has none.
bool                ModelFindSection(const void* image, uint32_t length, const char* tag,
                                     CModelImageCursor* section);

// Walks the records of a section whose data start with a 32-bit record count and whose records
// start with their byte count (itself included). visit gets each record's bytes after the byte
// count and returns false to stop. The count read comes back in *count before the first visit;
// a count the section cannot hold (4 bytes a record) is reported and nothing is visited.
// Returns the number of records visited.
typedef bool      (*MODELRECORDPROC)(CModelImageCursor& record, uint32_t index, void* context);
uint32_t            ModelWalkRecords(CModelImageCursor section, const char* tag, CStatus* status,
                                     uint32_t* count, MODELRECORDPROC visit, void* context);

// A colour channel of file data as a byte: the value × 255 truncated, clamped to 0..255, NaN 0.
uint8_t             ModelChannelByte(float value);

// ---- cameras and lights ----------------------------------------------------------------------
// One HCAMERA per camera record into cameras; nothing when the section is absent.
void                ModelLoadCameras  (const void* image, uint32_t length, TYFixedArray<HCAMERA>* cameras,
                                       CStatus* status);
int                 ModelCreateCameras(const MDLDATA* mdldata, TYFixedArray<HCAMERA>* cameras);
// One light per light record into the instance's light array; nothing when the section is absent.
void                ModelLoadLights   (const void* image, uint32_t length, CModelComplex* instance,
                                       CStatus* status);
int                 ModelCreateLights (const MDLDATA* mdldata, CModelComplex* instance);

// ---- textures of model files ------------------------------------------------------------------
// Under create flag 0x4000 a relative name (neither "\..." nor "?:...") gets the development
// directory as prefix; the directory is a setting, empty by default. Null for an empty name.
HTEXTURE            ModelTextureCreate(const char* name, uint32_t createFlags, CGxTexFlags texFlags,
                                       CStatus* status);
void                ModelSetDevelopmentDirectory(const char* directory);
const char*         ModelGetDevelopmentDirectory();

// ---- nested loads -----------------------------------------------------------------------------
// A build names the model it builds for its whole run; a nested ModelCreate of the same model
// (the same cache key) or one deeper than MODEL_NESTING_LIMIT is skipped with a status line.
constexpr uint32_t  MODEL_NESTING_LIMIT = 8;
class CModelBuildScope {
public:
  explicit          CModelBuildScope(const char* name);
                    ~CModelBuildScope();
                    CModelBuildScope(const CModelBuildScope&) = delete;
  CModelBuildScope& operator=(const CModelBuildScope&) = delete;
};
uint32_t            ModelBuildDepth();
// ModelCreate of a model a file names (attachments, particle and recursion models), or null
// when the nesting guard refuses it.
HMODEL              ModelCreateNested(const char* path, const MODELCREATEPARAMS* params, CStatus* status);
// False (with the status line) when a nested load of the path would break the guard.
bool                ModelNestingAllows(const char* path, CStatus* status);

// ---- particle and ribbon emitters ---------------------------------------------------------------
struct MDLPARTICLEEMITTER2;
struct MDLTEXTURESECTION;
struct CRibbonMat;
// One emitter from a record and the model's textures; null (reported) when the record names a
// texture the model does not have. withChildren: recursion models give children (one level).
CParticleEmitter2*  ModelBuildParticleEmitter2(const MDLPARTICLEEMITTER2& record, const MDLTEXTURESECTION* textures,
                                               uint32_t numTextures, uint32_t createFlags, CStatus* status,
                                               int withChildren);
// What refuses a parsed emitter or ribbon record: a texture or material the model does not have.
int                 ModelCheckParticleEmitter2(const MDLPARTICLEEMITTER2& record, uint32_t numTextures, CStatus* status);
int                 ModelCheckRibbonMaterial  (uint32_t index, uint32_t materialId, uint32_t numMaterials,
                                               CStatus* status);
// The emitters and ribbons into the instance and their object ids into the shared data; 0 when
// a record refuses the file. Nothing is built when the section is absent.
int                 ModelLoadParticleEmitters2  (const void* image, uint32_t length, uint32_t createFlags,
                                                 CModelComplex* instance, CModelShared* shared, CStatus* status);
int                 ModelCreateParticleEmitters2(const MDLDATA* mdldata, CModelComplex* instance, CModelShared* shared,
                                                 uint32_t createFlags, CStatus* status);
int                 ModelLoadRibbonEmitters     (const void* image, uint32_t length, CModelComplex* instance,
                                                 CModelShared* shared, CStatus* status);
int                 ModelCreateRibbonEmitters   (const MDLDATA* mdldata, CModelComplex* instance, CModelShared* shared,
                                                 CStatus* status);
// One entry in each list per layer of the material.
void                ModelRibbonMaterials(HMATERIAL material, const CModelTexture* textures, uint32_t numTextures,
                                         TYGrowableArray<CRibbonMat>* mats, TYGrowableArray<HTEXTURE>* texList,
                                         TYGrowableArray<int32_t>* replaces);

// ---- geometry, materials and attachments ----------------------------------------------------------
constexpr uint32_t  MODEL_MAX_LINKPOINT = 0xFFFF;   // highest attachment id a file may use

// What the geometry is checked against: matrix ids below the bone matrices (at least 1), layer
// texture animations below this load's count (others stay unanimated).
struct MODELGEOMETRYCOUNTS {
  uint32_t          numBoneMatrices = 0;
  uint32_t          numTexAnims     = 0;
};
// Textures, materials, geosets and geoset colours into either instance form and the shared data;
// 0 (reported) when a check refuses the file.
int                 ModelLoadGeometry  (const void* image, uint32_t length, const MODELGEOMETRYCOUNTS& counts,
                                        uint32_t createFlags, CModelData* data, CModelShared* shared, CStatus* status);
int                 ModelCreateGeometry(const MDLDATA* mdldata, const MODELGEOMETRYCOUNTS& counts, uint32_t createFlags,
                                        CModelData* data, CModelShared* shared, CStatus* status);
// The checks of ModelCreateGeometry and of the attachment ids, building nothing.
int                 ModelCheckGeometry (const MDLDATA* mdldata, const MODELGEOMETRYCOUNTS& counts, uint32_t createFlags,
                                        CStatus* status);
// Attachment slots, the link-point map and the models the attachments name.
int                 ModelLoadAttachments  (const void* image, uint32_t length, CModelComplex* data, CModelShared* shared,
                                           CStatus* status);
int                 ModelCreateAttachments(const MDLDATA* mdldata, CModelComplex* data, CModelShared* shared,
                                           CStatus* status);

// ---- assembly ---------------------------------------------------------------------------------------
// The animation flags of the create flags: 1 from 0x20, 2 from 0x200, 4 from 0x400, 8 from 0x08.
uint32_t            ModelAnimFlags     (uint32_t createFlags);
// A simple instance: at most 4 materials, 4 textures and 5 geosets, and no lights, attachments,
// particle emitters, ribbons, cameras or hit-test shapes.
bool                ModelIsSimpleImage (const void* image, uint32_t length);
bool                ModelIsSimpleMdl   (const MDLDATA* mdldata);
// The per-instance data of the file's form, its sections built in their order into it and the
// shared data (named already). 0, with nothing in *data, when a check refuses the file.
int                 ModelLoadImage     (const void* image, uint32_t length, uint32_t createFlags, CModelData** data,
                                        CModelShared* shared, CStatus* status);
int                 ModelLoadMdl       (const MDLDATA* mdldata, uint32_t createFlags, CModelData** data,
                                        CModelShared* shared, CStatus* status);
// The caller's sequence, bone and camera names on the animation (nothing without one).
void                ModelApplyNameTables(CModelData* data, const MODELCREATEPARAMS* params);

// ---- loads from files ---------------------------------------------------------------------------------
// Background reads share one buffer of MODEL_ASYNC_BUFFER_SIZE bytes; a read that does not fit the
// space left waits, in request order, for a poll at which no placed read is outstanding. A file
// larger than the buffer reads into a buffer of its own.
constexpr uint32_t  MODEL_ASYNC_BUFFER_SIZE = 0x400000;
// Sets the release hook of waiting models and registers ModelAsyncPoll with the file reader.
void                ModelLoadInitialize();
// Frees the shared buffer when no read uses it.
void                ModelLoadShutdown();
// The status of loads whose caller gives none: cleared at the start of each such load.
CStatus*            ModelLoadStatus();
// The name to read, edited in place: 1 for the binary form ('x'/'X' present, or the other form
// missing), 0 for the parsed form.
int                 ModelChooseFormat  (char* path);
// A loaded model of a parsed file, cached under its source file name.
HMODEL              ModelCreateFromMdl (const MDLDATA* mdldata, const MODELCREATEPARAMS* params, CStatus* status);
// The unit cube that stands for a file that failed to load, cached under its name.
HMODEL              ModelCreatePlaceholder(const char* name, uint32_t flags, CStatus* status);
void                ModelAsyncPoll     ();
void                ModelAsyncLoaded   (void* model);
// Gives a waiting model's read back: off the waiting list, out of the pending count, file closed.
void                ModelReleaseAsyncObject(CModel* model);
uint32_t            ModelAsyncUsedSize    ();
int32_t             ModelAsyncPendingCount();
uint32_t            ModelAsyncWaitingCount();
