// CGObject_C: the base of every mirrored object. An object lives in a heap record of the object
// manager with its block of update fields right behind it; the manager constructs and destroys it
// in place and drives it through the virtual operations below (slots in this order), as does the
// world frame. It owns its model and world entity, fades its alpha, and draws highlight and
// selection circle.
#pragma once

#include "ObjectMgrClient/UpdateFields.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "Model/Model.h"
#include "Object/Movement/Movement.h"

#include <cstdint>

class CMapEntity;
class CGWorldFrame;
class CGBag;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t NUM_HIGHLIGHTTYPES    = 2;
constexpr uint32_t NUM_OBJECTANIMATIONS  = 135;
constexpr uint32_t NUM_ANIMATIONNAMES    = 154;   // object, game-object, dynamic-object and four more
constexpr uint32_t NUM_OBJECTBONES       = 26;
constexpr uint32_t OBJECT_FADE_MS        = 2000;
constexpr uint32_t OBJECT_MODEL_OPTIONS  = 0x202a;

// Flags of an object.
constexpr uint32_t OBJECT_DRAWN          = 0x01;
constexpr uint32_t OBJECT_DISABLED       = 0x02;
constexpr uint32_t OBJECT_REACTIVATED    = 0x04;
constexpr uint32_t OBJECT_INITIALISED    = 0x08;
constexpr uint32_t OBJECT_INVIEW         = 0x10;
constexpr uint32_t OBJECT_MODELREADY     = 0x20;
constexpr uint32_t OBJECT_ATTACHREADY    = 0x40;

// ---- sections ------------------------------------------------------------------------------------
struct CGObjectData {
  uint32_t          guid[2];
  uint32_t          type;
  uint32_t          entry;
  float             scaleX;
  uint32_t          padding;
};
static_assert(sizeof(CGObjectData) == CGObjectData_Fields * 4);

// ---- the create record ---------------------------------------------------------------------------
// What a create block carries besides its values: the movement record, the create flags (bit 0:
// the active player), two unused words, and the GUID handed to units with the movement record.
struct CClientObjCreate {
  CMovementStatus   move;
  uint32_t          flags;
  uint32_t          unused[2];
  uint64_t          guid;
};

// ---- animation names -----------------------------------------------------------------------------
extern const char* const g_objectAnimNames[NUM_OBJECTANIMATIONS];
extern const char* const g_gameObjectAnimNames[12];
extern const char* const g_dynamicObjectAnimNames[3];
extern const char* const g_objectBoneNames[NUM_OBJECTBONES];
extern const char* const g_objectCameraNames[2];

// Index of the name among the 154 (case-insensitive, first match), -1 for none.
int32_t     AnimationIdByName     (const char* name);
// Bit 0 of the animation's entry; the id must be below NUM_OBJECTANIMATIONS.
int         ObjectAnimHasFlag     (uint32_t animation);

// ---- CGObject_C ----------------------------------------------------------------------------------
class CGObject_C {
public:
                        CGObject_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create);
  virtual               ~CGObject_C();

  // Slots 0-37
  virtual void          Disable(int shutdown);
  virtual void          Reenable();
  virtual void          OnReactivated();
  virtual CGBag*        GetBag();
  virtual void          GetPosition(NQuillan::C3Vector* out);
  virtual NQuillan::C3Vector* CopyPosition(NQuillan::C3Vector* out);
  virtual float         GetFacing();
  virtual float         GetScale()  { return m_obj->scaleX; }
  virtual NQuillan::C3Vector* GetUpVector(NQuillan::C3Vector* out);
  virtual HMODEL        GetModel(int* special);
  virtual const char*   GetModelFileName();
  virtual int           GetReactionColor(NQuillan::CImVector* out);
  virtual void          RenderSelectionCircle();
  virtual int           UpdateModelReady();
  virtual int           UpdateAttachmentsReady();
  virtual int           OnFirstDrawReady();
  virtual void          Animate(float value1, float value2);
  virtual void          UpdateFade(CGWorldFrame* frame);
  virtual void          AfterTransform(CGWorldFrame* frame);
  virtual NQuillan::C34Matrix* GetWorldMatrix(NQuillan::C34Matrix* out);
  virtual int           UpdateVisibility(uint32_t inView);
  virtual void          DrawExtras(const NQuillan::C34Matrix& mat, const NQuillan::C3Vector& camera,
                                   const NQuillan::C3Vector& direction);
  virtual void          SpareHook(uintptr_t a, uintptr_t b, uintptr_t c);
  virtual void          AfterFade();
  virtual float         GetRenderFacing();
  virtual void          AnimationHook();
  virtual void          OnSelectionChanged();
  virtual int           IsPickable();
  virtual int           HasCollision();
  virtual int           CanInteract();
  virtual int           TargetsOnClick();
  virtual int           UsesFloatingTooltip();
  virtual void          OnLeftClick();
  virtual void          OnRightClick();
  virtual NQuillan::C34Matrix* GetOrientationMatrix(NQuillan::C34Matrix* out);
  virtual int           WantsFadeIn();
  virtual const char*   GetName();
  virtual uint32_t      GetPageTextId(void* callback);

  // Life, as the object manager calls it
  void                  SetFieldPointers(uint32_t* fieldBlock);
  void                  PostInit(const CClientObjCreate& create);

  // Fields
  int                   SetFieldValue(uint32_t field, uint32_t value);
  void                  SetTypeMask(uint32_t typeId);
  uint64_t              GetGUID() const      { return (uint64_t)m_obj->guid[1] << 32 | m_obj->guid[0]; }
  uint32_t              GetTypeId() const    { return m_typeId; }
  uint32_t              GetTypeMask() const  { return m_typeMask; }
  bool                  IsA(uint32_t typeBit) const { return (m_typeMask & typeBit) != 0; }
  uint32_t*             GetFieldBlock() const { return m_data; }

  // Model and entity
  void                  LoadModel(const char* fileName, uint32_t typeMask, uint32_t modelFlags);
  // A new model with an object's creation parameters for the type mask (the caller owns it).
  static HMODEL         CreateObjectModel(const char* fileName, uint32_t typeMask, uint32_t modelFlags);
  void                  SetModel(HMODEL model);
  int                   AttachModel(HMODEL parent, uint32_t link, HMODEL child, float scale);
  void                  CreateWorldEntity();
  void                  RemoveWorldEntity();
  void                  PlaceWorldEntity();
  void                  UpdateWorldTransform();
  int                   SetAnimation(HMODEL model, uint32_t animation, uint32_t options, const char* modelName);
  int                   SetBoneAnimation(HMODEL model, uint32_t animation, uint32_t bone, uint32_t options);

  // Fade and highlight
  void                  SetAlphaTarget(uint8_t target, uint32_t durationMs);
  void                  SetHighlight(uint32_t type);
  void                  ClearHighlight(uint32_t type);

  // Queries
  bool                  IsModelReady() const        { return m_flags & OBJECT_MODELREADY; }
  bool                  IsDisabled() const          { return m_flags & OBJECT_DISABLED; }
  bool                  IsReactivated() const       { return m_flags & OBJECT_REACTIVATED; }
  bool                  IsInitialised() const       { return m_flags & OBJECT_INITIALISED; }
  bool                  IsInView() const            { return m_flags & OBJECT_INVIEW; }
  bool                  IsAttachmentsReady() const  { return m_flags & OBJECT_ATTACHREADY; }
  void                  SetDrawn(int drawn)         { m_flags = drawn ? m_flags | OBJECT_DRAWN : m_flags & ~OBJECT_DRAWN; }
  void                  ClearInView()               { m_flags &= ~OBJECT_INVIEW; }

  // Model flags the constructor passes for a type mask.
  static uint32_t       ModelFlagsFor(uint32_t typeMask);

  uint32_t*             m_data;            // the whole field block
  CGObjectData*         m_obj;             // its object section
  float                 m_scale;           // multiplied with GetScale when placed
  HMODEL                m_model;
  uint32_t              m_highlightMask;   // a bit per highlight type
  float                 m_modelHeight;
  CMapEntity*           m_entity;
  uint32_t              m_flags;
  uint32_t              m_fadeStart;       // tick count, 0 while no fade runs
  uint32_t              m_fadeDuration;    // ms
  uint8_t               m_alpha;
  uint8_t               m_startAlpha;
  uint8_t               m_targetAlpha;
  uint8_t               m_maxAlpha;
  // The class's type, kept here: the block's type word is the server's to write.
  uint32_t              m_typeId;
  uint32_t              m_typeMask;

protected:
  // Loads the named model with the type's flags and plays "Stand"; nothing for an empty name.
  void                  LoadModelAndStand(const char* fileName);
};

// ---- selection circle --------------------------------------------------------------------------------
constexpr uint32_t OBJECTSELECTION_RING_WIDTH  = 64;
constexpr uint32_t OBJECTSELECTION_RING_HEIGHT = 8;
constexpr char     OBJECTSELECTION_TEXTURE[]   = "Textures\\UnitSelectTexture.pxp";

void        ObjectSelectionInitialize     ();
void        ObjectSelectionShutdown       ();
// The objects' world entry and exit: the selection circle's variables and textures.
void        Object_C_Initialize           ();
void        Object_C_Shutdown             ();
void        ObjectSelectionSetRenderStates();
// The ring's texels (ARGB words, width x height): white, alpha by column.
void        ObjectSelectionFillRing       (uint32_t* texels, uint32_t width, uint32_t height);
// The console variables (false before ObjectSelectionInitialize: their defaults then hold).
bool        ObjectSelectionCircleEnabled  ();
bool        ObjectDebugTargetPathEnabled  ();
// PlaceWorldEntity for every visible object.
void        ObjectRefreshAllVisible       ();
