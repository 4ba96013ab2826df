// mdlconv: converts model files between the text and the binary form, or checks them.
//   mdlconv [-strict] [-check] [-sections] <in> [<out>]
// Both forms are chosen by extension. Every message of the library goes to stderr; the result
// is 0 on success and 1 on failure. -strict also fails on any error entry (a missing required
// keyword, say), -check reads only, -sections lists each binary section's tag, offset and size.
#pragma once

int MDLConvMain(int argc, char** argv);
