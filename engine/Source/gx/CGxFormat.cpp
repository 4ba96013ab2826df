// CGxFormat: the names the device log prints for format numbers.
#include "gx/CGxFormat.h"

namespace {

const char* const s_formatNames[GxColorFormats_Last] = {
    "Rgb565", "ArgbX888", "Argb8888", "Argb2101010", "Ds160", "Ds24X", "Ds248", "Ds320"};

}  // namespace

const char* GxColorFormatName(uint32_t format) {
  return format < GxColorFormats_Last ? s_formatNames[format] : "Unknown";
}
