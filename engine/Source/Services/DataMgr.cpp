// DataMgr: registration and the update pass of data managers, and the flat interface with its
// checks in their fixed order.
#include "Services/DataMgr.h"

#include "YErr.h"

#include <cmath>
#include <cstring>

using NQuillan::C3Vector;

namespace {

// The callback information skips the type check.
constexpr int ANYTYPE = -1;

// The checks after the manager's assertion (and a by-address argument's): the manager, the field
// id, the slot, the family's type and, for setters, the read-only flag.
CBaseManaged* CheckField(CDataMgr* mgrPtr, uint32_t fieldId, int typeId, bool setter) {
  YPARAMCHECK(mgrPtr, "mgrPtr");
  // The order matters: the bound is checked before the slot is read, and the slot before the field
  // behind it is used. With nine fields, ids 0 to 8 pass.
  YPARAMCHECK(fieldId < mgrPtr->m_managedArray.Count(), "fieldId < mgrPtr->m_managedArray.Count()");
  CBaseManaged* field = mgrPtr->m_managedArray[fieldId];
  YPARAMCHECK(field, "mgrPtr->m_managedArray[fieldId]");
  if (typeId != ANYTYPE)
    YPARAMCHECK(typeId == field->m_dataTypeId, "typeId == mgrPtr->m_managedArray[fieldId]->m_dataTypeId");
  // Only setters are refused. Installing a callback passes false here, so a read-only field can
  // still be given one.
  if (setter)
    YPARAMCHECK(!(field->m_flags & CBaseManaged::READONLY),
                "!(mgrPtr->m_managedArray[fieldId]->m_flags & CBaseManaged::READONLY)");
  return field;
}

// A pending callback runs before the value is read.
const void* ReadValue(CBaseManaged* field) {
  // A read outside the update pass hands the callback an argument of 0. The field's own Update or
  // Check clears DIRTY, so later reads return the stored value without running the callback again.
  if (field->m_flags & CBaseManaged::DIRTY) {
    if (field->m_flags & CBaseManaged::READONLY)
      field->Check(0);
    else
      field->Update(0);
  }
  return field->Value();
}

template <class T>
void GetByAddress(CDataMgr* mgr, uint32_t fieldId, uint8_t typeId, T* result) {
  // When the assertion returns false, the caller's result is left as it was.
  if (!YASSERTTEXT(mgr, "mgr"))
    return;
  YPARAMCHECK(result, "result");
  CBaseManaged* field = CheckField(mgr, fieldId, typeId, false);
  // The type check stands in for a size check: T must be the type that belongs to typeId, since
  // sizeof(T) bytes are copied from the field.
  memcpy(result, ReadValue(field), sizeof(T));
}

template <class T>
T GetByValue(CDataMgr* mgr, uint32_t fieldId, uint8_t typeId) {
  // Zero-initialised, so a null manager yields 0 if the assertion returns.
  T result{};
  if (!YASSERTTEXT(mgr, "mgr"))
    return result;
  CBaseManaged* field = CheckField(mgr, fieldId, typeId, false);
  memcpy(&result, ReadValue(field), sizeof(T));
  return result;
}

// A written value stays until a new callback is installed; the field keeps its place in the
// update list and its DIRTY bit.
void Write(CDataMgr* mgr, uint32_t fieldId, uint8_t typeId, const void* value) {
  CBaseManaged* field = CheckField(mgr, fieldId, typeId, true);
  // Without this the next update pass would overwrite the written value. If DIRTY is still set,
  // the next read finds no callback to run.
  field->m_callback = nullptr;
  field->m_userData = 0;
  field->m_priority = 0.0f;
  field->Set(value);
}

template <class T>
void SetByAddress(CDataMgr* mgr, uint32_t fieldId, uint8_t typeId, const T* value) {
  if (!YASSERTTEXT(mgr, "mgr"))
    return;
  YPARAMCHECK(value, "value");
  Write(mgr, fieldId, typeId, value);
}

template <class T>
void SetByValue(CDataMgr* mgr, uint32_t fieldId, uint8_t typeId, T value) {
  if (!YASSERTTEXT(mgr, "mgr"))
    return;
  // The address is that of the parameter and ends with this call, so a field's Set has to copy the
  // value.
  Write(mgr, fieldId, typeId, &value);
}

}  // namespace

// ---- CBaseManaged ------------------------------------------------------------------------------
CBaseManaged::~CBaseManaged() {
  // Keeps the manager's list free of destroyed fields. The fields of a derived manager are
  // destroyed before the base that holds the list, so the list still exists here.
  if (m_link.IsLinked())
    m_link.Unlink();
}

// The base versions leave DIRTY set. A field type that supports callbacks overrides both, runs the
// callback and clears the bit.
void CBaseManaged::Update(uint32_t) {}
void CBaseManaged::Check(uint32_t) {}

// ---- CDataMgr ----------------------------------------------------------------------------------
CDataMgr::CDataMgr(uint32_t fieldCount) {
  m_managedArray.SetCount(fieldCount);
  // A null slot is how CheckField recognises an id that no field was registered for.
  for (uint32_t i = 0; i < fieldCount; ++i)
    m_managedArray[i] = nullptr;
}

// The derived class has destroyed its fields, each unlinking itself; whatever is left is unlinked.
CDataMgr::~CDataMgr() { m_updateList.UnlinkAll(); }

void CDataMgr::Manage(CBaseManaged* manage, uint32_t fieldId, uint8_t flags, uint8_t dataTypeId) {
  // A failed check registers nothing, and the slot keeps what it had.
  if (!YASSERTTEXT(manage, "manage") ||
      !YASSERTTEXT(fieldId < m_managedArray.Count(), "fieldId < m_managedArray.Count()") ||
      !YASSERTTEXT(dataTypeId < CBaseManaged::DATATYPEIDS, "dataTypeId < CBaseManaged::DATATYPEIDS"))
    return;
  // The flags are replaced, not merged, so a CHANGED bit set by the field's constructor is gone
  // after registration.
  manage->m_flags      = flags;
  manage->m_dataTypeId = dataTypeId;
  m_managedArray[fieldId] = manage;
  if (flags & CBaseManaged::UPDATELIST)
    InsertUpdate(manage);
}

void CDataMgr::ManageRecord4(CBaseManaged* m, uint32_t id, uint8_t f)  { Manage(m, id, f, CBaseManaged::TYPE_RECORD4); }
void CDataMgr::ManageRecord12(CBaseManaged* m, uint32_t id, uint8_t f) { Manage(m, id, f, CBaseManaged::TYPE_RECORD12); }
void CDataMgr::ManageVector(CBaseManaged* m, uint32_t id, uint8_t f)   { Manage(m, id, f, CBaseManaged::TYPE_VECTOR); }
void CDataMgr::ManageRecord36(CBaseManaged* m, uint32_t id, uint8_t f) { Manage(m, id, f, CBaseManaged::TYPE_RECORD36); }
void CDataMgr::ManageInt(CBaseManaged* m, uint32_t id, uint8_t f)      { Manage(m, id, f, CBaseManaged::TYPE_INT); }
void CDataMgr::ManageFloat(CBaseManaged* m, uint32_t id, uint8_t f)    { Manage(m, id, f, CBaseManaged::TYPE_FLOAT); }

void CDataMgr::InsertUpdate(CBaseManaged* manage) {
  // The field is taken out first, so the walk below cannot stop at the field that is being placed.
  if (manage->m_link.IsLinked())
    m_updateList.Unlink(manage);
  CBaseManaged* at = m_updateList.Head();
  // With priorities 5, 3 and 1 listed, a new 3 passes the 5 and stops at the old 3, landing in
  // front of it. The walk ends on null when every listed field ranks higher.
  while (at && at->m_priority > manage->m_priority)
    at = m_updateList.Next(at);
  m_updateList.Link(manage, STPL_LINK_BEFORE, at);
}

// The next field is taken before the call, so a callback that moves its own field in the list
// neither ends the walk nor repeats it.
void CDataMgr::UpdateAll(uint32_t argument) {
  // DIRTY is not consulted: a listed field is visited in every pass, so its callback recomputes
  // the value each time, while a read runs it only when pending.
  for (CBaseManaged* field = m_updateList.Head(); field;) {
    CBaseManaged* next = m_updateList.Next(field);
    if (field->m_flags & CBaseManaged::READONLY)
      field->Check(argument);
    else
      field->Update(argument);
    field = next;
  }
}

// ---- getters -----------------------------------------------------------------------------------
void DataMgrGetRecord4(CDataMgr* mgr, uint32_t fieldId, DATAMGRRECORD4* result) {
  // Each wrapper fixes the type id that goes with its result type, so a getter of the wrong family
  // stops at the check and copies nothing.
  GetByAddress(mgr, fieldId, CBaseManaged::TYPE_RECORD4, result);
}
void DataMgrGetRecord12(CDataMgr* mgr, uint32_t fieldId, DATAMGRRECORD12* result) {
  GetByAddress(mgr, fieldId, CBaseManaged::TYPE_RECORD12, result);
}
void DataMgrGetVector(CDataMgr* mgr, uint32_t fieldId, C3Vector* result) {
  GetByAddress(mgr, fieldId, CBaseManaged::TYPE_VECTOR, result);
}
void DataMgrGetRecord36(CDataMgr* mgr, uint32_t fieldId, DATAMGRRECORD36* result) {
  GetByAddress(mgr, fieldId, CBaseManaged::TYPE_RECORD36, result);
}
int32_t DataMgrGetInt(CDataMgr* mgr, uint32_t fieldId) { return GetByValue<int32_t>(mgr, fieldId, CBaseManaged::TYPE_INT); }
int32_t DataMgrGetInteger(CDataMgr* mgr, uint32_t fieldId) {
  return GetByValue<int32_t>(mgr, fieldId, CBaseManaged::TYPE_INT);
}
float DataMgrGetFloat(CDataMgr* mgr, uint32_t fieldId) { return GetByValue<float>(mgr, fieldId, CBaseManaged::TYPE_FLOAT); }

// ---- setters -----------------------------------------------------------------------------------
void DataMgrSetRecord4(CDataMgr* mgr, uint32_t fieldId, const DATAMGRRECORD4* value) {
  SetByAddress(mgr, fieldId, CBaseManaged::TYPE_RECORD4, value);
}
void DataMgrSetRecord12(CDataMgr* mgr, uint32_t fieldId, const DATAMGRRECORD12* value) {
  SetByAddress(mgr, fieldId, CBaseManaged::TYPE_RECORD12, value);
}
void DataMgrSetRecord36(CDataMgr* mgr, uint32_t fieldId, const DATAMGRRECORD36* value) {
  SetByAddress(mgr, fieldId, CBaseManaged::TYPE_RECORD36, value);
}
void DataMgrSetInt(CDataMgr* mgr, uint32_t fieldId, int32_t value) {
  SetByValue(mgr, fieldId, CBaseManaged::TYPE_INT, value);
}
void DataMgrSetInteger(CDataMgr* mgr, uint32_t fieldId, int32_t value) {
  SetByValue(mgr, fieldId, CBaseManaged::TYPE_INT, value);
}
void DataMgrSetFloat(CDataMgr* mgr, uint32_t fieldId, float value) {
  // For an angle field the value is wrapped by Set: writing -pi / 2 stores about 4.712.
  SetByValue(mgr, fieldId, CBaseManaged::TYPE_FLOAT, value);
}

// The current vector is read first, so that a pending callback runs before the kept components
// are taken from it.
void DataMgrSetVector(CDataMgr* mgr, uint32_t fieldId, const C3Vector* value, uint32_t keepMask) {
  if (!YASSERTTEXT(mgr, "mgr"))
    return;
  YPARAMCHECK(value, "value");
  C3Vector current;
  DataMgrGetVector(mgr, fieldId, &current);
  // With (7, 8, 9) stored, a value of (1, 2, 3) and mask 5 give (7, 2, 9).
  C3Vector next((keepMask & 1) ? current.x : value->x, (keepMask & 2) ? current.y : value->y,
                (keepMask & 4) ? current.z : value->z);
  // The callback is removed even when the mask keeps all three components.
  Write(mgr, fieldId, CBaseManaged::TYPE_VECTOR, &next);
}

// ---- callbacks ---------------------------------------------------------------------------------
void DataMgrSetCallback(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK callback, uintptr_t userData, float priority,
                        uint8_t dataTypeId) {
  if (!YASSERTTEXT(mgr, "mgr"))
    return;
  CBaseManaged* field = CheckField(mgr, fieldId, dataTypeId, false);
  // The priority has to be in place before InsertUpdate, which sorts by it.
  field->m_priority = priority;
  field->m_flags |= CBaseManaged::DIRTY;
  field->m_callback = callback;
  field->m_userData = userData;
  // Unlinked even if no callback follows: passing null takes the field off the list unless it was
  // registered with UPDATELIST. The stored value stays.
  if (field->m_link.IsLinked())
    mgr->m_updateList.Unlink(field);
  if ((field->m_flags & CBaseManaged::UPDATELIST) || callback)
    mgr->InsertUpdate(field);
}

void DataMgrSetRecord4Callback(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK cb, uintptr_t data, float priority) {
  DataMgrSetCallback(mgr, fieldId, cb, data, priority, CBaseManaged::TYPE_RECORD4);
}
void DataMgrSetRecord12Callback(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK cb, uintptr_t data, float priority) {
  DataMgrSetCallback(mgr, fieldId, cb, data, priority, CBaseManaged::TYPE_RECORD12);
}
void DataMgrSetVectorCallback(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK cb, uintptr_t data, float priority) {
  DataMgrSetCallback(mgr, fieldId, cb, data, priority, CBaseManaged::TYPE_VECTOR);
}
void DataMgrSetRecord36Callback(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK cb, uintptr_t data, float priority) {
  DataMgrSetCallback(mgr, fieldId, cb, data, priority, CBaseManaged::TYPE_RECORD36);
}
void DataMgrSetIntCallback(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK cb, uintptr_t data, float priority) {
  DataMgrSetCallback(mgr, fieldId, cb, data, priority, CBaseManaged::TYPE_INT);
}
void DataMgrSetIntegerCallback(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK cb, uintptr_t data, float priority) {
  DataMgrSetCallback(mgr, fieldId, cb, data, priority, CBaseManaged::TYPE_INT);
}
void DataMgrSetFloatCallback(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACK cb, uintptr_t data, float priority) {
  // An angle field takes its callback through this function too, and what the callback produces is
  // wrapped before it is stored.
  DataMgrSetCallback(mgr, fieldId, cb, data, priority, CBaseManaged::TYPE_FLOAT);
}

void DataMgrGetCallbackInfo(CDataMgr* mgr, uint32_t fieldId, DATAMGRCALLBACKINFO* info) {
  if (!YASSERTTEXT(mgr, "mgr"))
    return;
  CBaseManaged* field = CheckField(mgr, fieldId, ANYTYPE, false);
  YPARAMCHECK(info, "info");
  // After a value has been written these read null, 0 and 0, because Write clears all three.
  info->callback = field->m_callback;
  info->userData = field->m_userData;
  info->priority = field->m_priority;
}

// ---- angles ------------------------------------------------------------------------------------
namespace {

// Single-precision constants, computed once.
const float s_twoPi        = (float)(2.0 * 3.14159265358979323846);
const float s_inverseTwoPi = 1.0f / s_twoPi;

}  // namespace

// The quotient is truncated as a float, so a huge angle needs no integer conversion. Where the
// single-precision product has lost the turn (angles beyond about 1e5), the remainder is taken in
// double so that the result still lies in 0 .. 2 pi.
float DataMgrWrapAngle(float angle) {
  // For 7.0 the product is about 1.11, so one turn is taken off and 0.717 remains. For -1.0 no
  // turn is taken off, and the addition below gives about 5.283.
  float turns   = truncf(angle * s_inverseTwoPi);
  float wrapped = angle - turns * s_twoPi;
  if (angle < 0.0f)
    wrapped += s_twoPi;
  // Both ends are allowed: a tiny negative angle such as -1e-9 rounds to 2 pi itself when the turn
  // is added.
  if (wrapped >= 0.0f && wrapped <= s_twoPi)
    return wrapped;
  // Infinity and NaN have no remainder, and both come back as NaN.
  if (!std::isfinite(angle))
    return wrapped;
  double rest = std::fmod((double)angle, (double)s_twoPi);
  // fmod keeps the sign of the angle, so a negative remainder is moved up by one turn.
  if (rest < 0.0)
    rest += (double)s_twoPi;
  return (float)rest;
}
