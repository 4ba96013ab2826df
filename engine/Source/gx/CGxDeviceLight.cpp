// CGxDevice: lights. The application block holds what callers set; a light's dirty flag in the
// hardware block says whether it differs from the copy last sent.
#include "gx/CGxDevice.h"

#include <cstring>

using NQuillan::C3Vector;

void CGxDevice::LightSet(uint32_t index, const CGxLight* light, const C3Vector* origin) {
  if (index >= Gx_MaxLights)
    return;
  CGxLight& stored = m_appLights.m_lights[index];
  uint32_t  flags  = (stored.m_flags & ~3u) | (light->m_flags & 3u);
  stored         = *light;
  stored.m_flags = flags;
  if (light->IsPositional() && origin)
    stored.m_position = light->m_position - *origin;
  m_hwLights.m_lightDirty[index] = memcmp(light, &m_hwLights.m_lights[index], sizeof(CGxLight)) != 0;
}

void CGxDevice::LightEnable(uint32_t index, uint32_t enable) {
  if (index >= Gx_MaxLights)
    return;
  CGxLight& stored = m_appLights.m_lights[index];
  stored.m_flags = (stored.m_flags & ~(uint32_t)CGxLight::F_Enabled) | (enable & 1);
  if ((enable & 1) || m_hwLights.m_lights[index].IsEnabled())
    m_hwLights.m_lightDirty[index] = 1;
}
