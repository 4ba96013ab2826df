// Music files: any bytes either read as a MIDI song and a DLS collection or are refused; what
// reads is then played for a moment, so the synthesiser walks whatever the readers accepted.
#include "FuzzLibrary.h"
#include "Os/OsMidiDls.h"
#include "Os/OsMidiSmf.h"
#include "Os/OsMidiSynth.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int s_started = (FuzzStartLibrary(), 1);
  (void)s_started;
  OsMidiSong song;
  OsMidiDls  dls;
  bool       isSong = OsMidiSmfRead(data, size, &song);
  bool       isDls  = OsMidiDlsRead(data, size, &dls);
  if (!isSong && !isDls)
    return 0;
  COsMidiSynth synth(8000);
  if (isDls)
    synth.SetCollection(&dls);
  std::vector<float> out(2 * 800);
  if (isSong)
    synth.Play(&song, false);
  else
    for (int note = 40; note < 90; note += 7)
      synth.Event(0x90, uint8_t(note), 100);
  synth.Render(out.data(), 800);
  return 0;
}
