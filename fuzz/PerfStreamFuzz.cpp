// The receiver's stream parser: any bytes, fed whole and in pieces, either parse as frames or stop
// the parser with a reason; the unfinished frame it keeps stays below one packet.
#include "PerfReceiver.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t frames[2] = {0, 0};
  for (int pass = 0; pass < 2; ++pass) {
    PerfStreamParser parser;
    size_t at = 0;
    // The second pass feeds pieces whose lengths come from the input itself.
    while (at < size) {
      size_t piece = pass == 0 ? size : 1 + data[at] % 97;
      if (piece > size - at)
        piece = size - at;
      bool ok = parser.Feed(data + at, piece, [&](const PerfFrame& f) {
        if (f.bytes.size() < PERF_HEADER_BYTES || f.bytes.size() >= PERF_PACKET_LIMIT)
          abort();
      });
      if (parser.Pending() >= PERF_PACKET_LIMIT + 1)
        abort();
      if (!ok) {
        if (parser.State() != PerfStreamParser::State_Bad || parser.Error().empty())
          abort();
        break;
      }
      at += piece;
    }
    frames[pass] = parser.Frames();
  }
  if (frames[0] != frames[1])
    abort();   // the pieces do not change what parses
  return 0;
}
