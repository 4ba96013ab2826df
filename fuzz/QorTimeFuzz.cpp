// Packed times from the input: every word unpacks to fields that pack again without an assertion
// and to the same fields, and formats within its buffer.
#include "Common/QorTime.h"
#include "FuzzLibrary.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    FuzzStartLibrary();
    return true;
  }();
  (void)s_started;
  for (size_t at = 0; at + 4 <= size; at += 4) {
    uint32_t packed;
    memcpy(&packed, data + at, 4);
    QorTime t, again;
    QorTime::Decode(packed, &t);
    QorTime::Decode(QorTime::Encode(t), &again);
    if (memcmp(&t, &again, sizeof t) != 0)
      abort();
    char text[32];
    memset(text, 'x', sizeof text);
    QorTime::FormatPacked(packed, text, 24);
    if (!memchr(text, 0, 24) || text[24] != 'x')
      abort();
    QorTime window;
    QorTime::Decode(packed ^ 0x5A5A5A5Au, &window);
    (void)t.IsInRange(window, again);
    t.SetDays(t.GetDays());
  }
  return 0;
}
