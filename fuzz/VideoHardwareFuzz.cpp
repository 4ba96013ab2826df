// VideoHardware.dbc tables: any bytes either give records within their ranges or are refused
// without reading past the input.
#include "Console/VideoHardware.h"

#include "FuzzLibrary.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (FuzzStartLibrary(), true);
  (void)started;
  CVideoHardwareTable table;
  uint32_t            found = 0;
  if (table.Parse(data, size, &found) != VIDEOHARDWARE_OK)
    return table.Count() ? (abort(), 0) : 0;
  for (uint32_t row = 0; row < table.Count(); ++row) {
    const VideoHardwareRec* r = table.Row(row);
    if (r->m_farclipIdx > 3 || r->m_doodadAnimIdx > 1 || r->m_resolutionIdx > 6 || r->m_smallCullDistIdx > 3)
      abort();
  }
  table.Find(data[0], size);
  return 0;
}
