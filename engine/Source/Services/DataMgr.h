// DataMgr: data managers, engine objects that own a fixed set of typed values addressed by small
// field ids. Outside code reads and writes them only through the flat functions, one family per
// data type; each checks the manager, the field id, the field's type and, for writes, its
// read-only flag, and a failed check ends the process with the check's text.
//
// A field may carry a callback that computes its value. It runs lazily: on the first read after it
// was installed, or in the manager's update pass (UpdateAll), which walks the listed fields in
// descending priority. Writing a value removes the callback. A read-only field's callback runs in
// check mode and must leave the value as it is. Main thread only.
#pragma once

#include "Base/Handle.h"
#include "Quillan/C3Vector.h"
#include "stpl.h"

#include <cstdint>

// ---- types -----------------------------------------------------------------------------------
// Rewrites the value (of the field's own type) in place; `argument` is the update pass's.
typedef void (*DATAMGRCALLBACK)(uintptr_t userData, void* value, uint32_t argument);

struct DATAMGRCALLBACKINFO {
  DATAMGRCALLBACK   callback;
  uintptr_t         userData;
  float             priority;
};

// Values of the record families: copied word by word, never looked into.
struct DATAMGRRECORD4  { uint32_t words[1]; };
struct DATAMGRRECORD12 { uint32_t words[3]; };
struct DATAMGRRECORD36 { uint32_t words[9]; };

// ---- CBaseManaged: one managed field -----------------------------------------------------------
class CBaseManaged {
public:
  enum : uint8_t {
    UPDATELIST = 0x01,   // listed for the update pass from registration on
    READONLY   = 0x02,   // setters refuse it; its callback runs in check mode
    DIRTY      = 0x04,   // a callback was installed and has not run yet
    CHANGED    = 0x08,   // a Set stored a different value
  };
  enum : uint8_t {
    TYPE_RECORD4 = 1, TYPE_RECORD12 = 2, TYPE_VECTOR = 3, TYPE_RECORD36 = 4, TYPE_INT = 5, TYPE_FLOAT = 6,
    DATATYPEIDS = 7
  };

  virtual           ~CBaseManaged();
  virtual void      Update               (uint32_t argument);
  virtual void      Check                (uint32_t argument);
  virtual void      Set                  (const void* value) = 0;
  // The stored value, of the field's type.
  virtual const void* Value              () const = 0;

  TYLink<CBaseManaged> m_link;             // the owner's update list
  uint8_t           m_dataTypeId = 0;
  uint8_t           m_flags      = 0;
  DATAMGRCALLBACK   m_callback   = nullptr;
  uintptr_t         m_userData   = 0;
  float             m_priority   = 0.0f;
};

// ---- CDataMgr ----------------------------------------------------------------------------------
class CDataMgr : public CHandleObject {
public:
  explicit          CDataMgr             (uint32_t fieldCount);
                    ~CDataMgr            () override;

  // Registration, by the derived class's constructor.
  void              Manage               (CBaseManaged* manage, uint32_t fieldId, uint8_t flags, uint8_t dataTypeId);
  void              ManageRecord4        (CBaseManaged* manage, uint32_t fieldId, uint8_t flags);
  void              ManageRecord12       (CBaseManaged* manage, uint32_t fieldId, uint8_t flags);
  void              ManageVector         (CBaseManaged* manage, uint32_t fieldId, uint8_t flags);
  void              ManageRecord36       (CBaseManaged* manage, uint32_t fieldId, uint8_t flags);
  void              ManageInt            (CBaseManaged* manage, uint32_t fieldId, uint8_t flags);
  void              ManageFloat          (CBaseManaged* manage, uint32_t fieldId, uint8_t flags);
  // Before the first listed field of lower or equal priority: the newest of a priority goes first.
  void              InsertUpdate         (CBaseManaged* manage);
  // Check on read-only fields, Update on the others, head to tail.
  void              UpdateAll            (uint32_t argument);

  TYFixedArray<CBaseManaged*>                           m_managedArray;   // by field id; null until managed
  TYList<CBaseManaged, &CBaseManaged::m_link>           m_updateList;     // descending priority
};

// ---- the flat interface ------------------------------------------------------------------------
void     DataMgrGetRecord4         (CDataMgr* mgr, uint32_t fieldId, DATAMGRRECORD4* result);
void     DataMgrGetRecord12        (CDataMgr* mgr, uint32_t fieldId, DATAMGRRECORD12* result);
void     DataMgrGetVector          (CDataMgr* mgr, uint32_t fieldId, NQuillan::C3Vector* result);
void     DataMgrGetRecord36        (CDataMgr* mgr, uint32_t fieldId, DATAMGRRECORD36* result);
int32_t  DataMgrGetInt             (CDataMgr* mgr, uint32_t fieldId);
int32_t  DataMgrGetInteger         (CDataMgr* mgr, uint32_t fieldId);
float    DataMgrGetFloat           (CDataMgr* mgr, uint32_t fieldId);

void     DataMgrSetRecord4         (CDataMgr* mgr, uint32_t fieldId, const DATAMGRRECORD4* value);
void     DataMgrSetRecord12        (CDataMgr* mgr, uint32_t fieldId, const DATAMGRRECORD12* value);
// Mask bits 1, 2 and 4 keep the current x, y and z.
void     DataMgrSetVector          (CDataMgr* mgr, uint32_t fieldId, const NQuillan::C3Vector* value, uint32_t keepMask);
void     DataMgrSetRecord36        (CDataMgr* mgr, uint32_t fieldId, const DATAMGRRECORD36* value);
void     DataMgrSetInt             (CDataMgr* mgr, uint32_t fieldId, int32_t value);
void     DataMgrSetInteger         (CDataMgr* mgr, uint32_t fieldId, int32_t value);
void     DataMgrSetFloat           (CDataMgr* mgr, uint32_t fieldId, float value);

void     DataMgrSetCallback        (CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK callback, uintptr_t userData,
                                    float priority, uint8_t dataTypeId);
void     DataMgrSetRecord4Callback (CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK callback, uintptr_t userData,
                                    float priority);
void     DataMgrSetRecord12Callback(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK callback, uintptr_t userData,
                                    float priority);
void     DataMgrSetVectorCallback  (CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK callback, uintptr_t userData,
                                    float priority);
void     DataMgrSetRecord36Callback(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK callback, uintptr_t userData,
                                    float priority);
void     DataMgrSetIntCallback     (CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK callback, uintptr_t userData,
                                    float priority);
void     DataMgrSetIntegerCallback (CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK callback, uintptr_t userData,
                                    float priority);
void     DataMgrSetFloatCallback   (CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK callback, uintptr_t userData,
                                    float priority);
void     DataMgrGetCallbackInfo    (CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACKINFO* info);

// An angle in radians wrapped into 0 .. 2 pi.
float    DataMgrWrapAngle          (float angle);
