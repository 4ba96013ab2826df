// DataMgrInt: the angle field.
#include "Services/DataMgrInt.h"

#include "YErr.h"

// ---- CManagedAngle -----------------------------------------------------------------------------
CManagedAngle::CManagedAngle(float angle) : m_angle(DataMgrWrapAngle(angle)) {
  // A wrapped start angle other than 0 counts as a change.
  if (m_angle != 0.0f)
    m_flags |= CHANGED;
  m_cos = cosf(m_angle);
  m_sin = sinf(m_angle);
}

void CManagedAngle::Set(const void* value) {
  float angle = DataMgrWrapAngle(*static_cast<const float*>(value));
  if (angle != m_angle) {
    m_angle = angle;
    m_flags |= CHANGED;
  }
  // Kept in step with m_angle, because the camera reads these instead of calling cosf and sinf.
  m_cos = cosf(m_angle);
  m_sin = sinf(m_angle);
}

void CManagedAngle::Update(uint32_t argument) {
  if (m_callback) {
    // The callback works on a copy, so its result still passes through Set for wrapping and the
    // CHANGED test.
    float temp = m_angle;
    m_callback(m_userData, &temp, argument);
    Set(&temp);
  }
  m_flags &= ~DIRTY;
}

void CManagedAngle::Check(uint32_t argument) {
  if (m_callback) {
    float data = m_angle, saved = m_angle;
    m_callback(m_userData, &data, argument);
    // A read-only angle's callback must leave the value exactly as it was.
    YPARAMCHECK(data == saved, "data == saved");
  }
  m_flags &= ~DIRTY;
}
