// CGDynamicObject_C: a spell's area effect placed in the world (type 6), with its model, area
// visual and looping sound. Its position and facing come from the create record; the model is
// scaled to the effect's radius once it is loaded.
#pragma once

#include "Object/ObjectClient/CGObject_C.h"

class Sound;
struct CSpellVisual;
struct OrrindelObject;

// Fields of a dynamic object's block (indices in the whole block).
constexpr uint32_t DYNAMICOBJECT_CASTER   = CGObjectData_Fields + 0;
constexpr uint32_t DYNAMICOBJECT_BYTES    = CGObjectData_Fields + 2;
constexpr uint32_t DYNAMICOBJECT_SPELLID  = CGObjectData_Fields + 3;
constexpr uint32_t DYNAMICOBJECT_RADIUS   = CGObjectData_Fields + 4;
constexpr uint32_t DYNAMICOBJECT_POS_X    = CGObjectData_Fields + 5;
constexpr uint32_t DYNAMICOBJECT_FACING   = CGObjectData_Fields + 8;

// Model flags
constexpr uint32_t DYNOBJ_HAS_STAND       = 0x1;
constexpr uint32_t DYNOBJ_HAS_HOLD        = 0x2;
// Kinds (byte 0 of DYNAMICOBJECT_BYTES): 1 and 2 keep scale 1; 2 is a far-sight object.
constexpr uint8_t  DYNOBJ_KIND_FIXED      = 1;
constexpr uint8_t  DYNOBJ_KIND_FARSIGHT   = 2;
constexpr float    DYNOBJ_MIN_SCALE       = 0.01f;
constexpr float    DYNOBJ_MAX_SCALE       = 100.0f;
constexpr float    DYNOBJ_SOUND_FADE_IN   = 2.0f;
constexpr float    DYNOBJ_SOUND_FADE_OUT  = 3.0f;
constexpr uint32_t DYNOBJ_ANIM_STAND      = 0;
constexpr uint32_t DYNOBJ_ANIM_HOLD       = 1;

struct CGDynamicObjectData {
  uint32_t          words[10];
};
static_assert(sizeof(CGDynamicObjectData) == CGDynamicObjectData_Fields * 4);

class CGDynamicObject_C : public CGObject_C {
public:
                        CGDynamicObject_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create);
                        ~CGDynamicObject_C() override;
  void                  SetFieldPointers(uint32_t* fieldBlock);
  void                  PostInit(const CClientObjCreate& create);

  void                  Disable(int shutdown) override;
  void                  Reenable() override;
  void                  GetPosition(NQuillan::C3Vector* out) override;
  NQuillan::C3Vector*   CopyPosition(NQuillan::C3Vector* out) override;
  float                 GetFacing() override;
  float                 GetScale() override;
  const char*           GetModelFileName() override;
  int                   UpdateModelReady() override;

  uint8_t               GetKind() const { return (uint8_t)m_data[DYNAMICOBJECT_BYTES]; }
  // The effect's radius from the wire; 1.0 when it is not a finite number.
  float                 GetRadius() const;

  CGDynamicObjectData*  m_dynamicObj;
  uint32_t              m_modelFlags;
  float                 m_dynScale;
  CSpellVisual*         m_areaVisual;
  OrrindelObject*       m_shards;
  Sound*                m_sound;

private:
  void                  StartVisual();
  void                  FadeOutSound();
  void                  PlayIdle();
};
