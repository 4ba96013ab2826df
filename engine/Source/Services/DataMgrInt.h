// DataMgrInt: the typed managed fields that data managers hold as members. Each stores its value
// after the base members, marks CHANGED when a Set stores a different value, and runs its
// callback on a copy of the value: Update stores the result, Check (read-only fields) requires
// the callback to leave it unchanged.
#pragma once

#include "Services/DataMgr.h"
#include "YErr.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// ---- value comparisons: floats and vectors as floats, records by their words -------------------
inline bool DataMgrEqual(float a, float b)                                       { return a == b; }
inline bool DataMgrEqual(int32_t a, int32_t b)                                   { return a == b; }
inline bool DataMgrEqual(const NQuillan::C3Vector& a, const NQuillan::C3Vector& b) { return a == b; }
template <class RECORD>
inline bool DataMgrEqual(const RECORD& a, const RECORD& b)                       { return !memcmp(&a, &b, sizeof a); }

// ---- CManagedValue: a field holding one value of type T --------------------------------------------
template <class T>
class CManagedValue : public CBaseManaged {
public:
  explicit          CManagedValue        (const T& value = T()) : m_value(value) {}

  void Set(const void* value) override {
    const T& v = *static_cast<const T*>(value);
    if (!DataMgrEqual(v, m_value))
      m_flags |= CHANGED;
    m_value = v;
  }
  const void* Value() const override { return &m_value; }

  void Update(uint32_t argument) override {
    if (m_callback) {
      T temp = m_value;
      m_callback(m_userData, &temp, argument);
      Set(&temp);
    }
    m_flags &= ~DIRTY;
  }

  void Check(uint32_t argument) override {
    if (m_callback) {
      T data = m_value, saved = m_value;
      m_callback(m_userData, &data, argument);
      YPARAMCHECK(DataMgrEqual(data, saved), "data == saved");
    }
    m_flags &= ~DIRTY;
  }

  T                 m_value;
};

class CManagedFloat    : public CManagedValue<float>              { using CManagedValue::CManagedValue; };
class CManagedVector   : public CManagedValue<NQuillan::C3Vector> { using CManagedValue::CManagedValue; };
class CManagedInt      : public CManagedValue<int32_t>            { using CManagedValue::CManagedValue; };
class CManagedRecord4  : public CManagedValue<DATAMGRRECORD4>     { using CManagedValue::CManagedValue; };
class CManagedRecord12 : public CManagedValue<DATAMGRRECORD12>    { using CManagedValue::CManagedValue; };
class CManagedRecord36 : public CManagedValue<DATAMGRRECORD36>    { using CManagedValue::CManagedValue; };

// ---- CManagedAngle: an angle in radians, wrapped into 0 .. 2 pi, with its cosine and sine ---------
// Read and written as a float (data type 6).
class CManagedAngle : public CBaseManaged {
public:
  explicit          CManagedAngle        (float angle = 0.0f);

  void              Set                  (const void* value) override;   // a float
  const void*       Value                () const override { return &m_angle; }
  void              Update               (uint32_t argument) override;
  void              Check                (uint32_t argument) override;

  float             m_angle;
  float             m_cos;
  float             m_sin;
};
