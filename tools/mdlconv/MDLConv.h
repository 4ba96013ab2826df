// mdlconv: converts model files between the text and the binary form, or checks them.
//   mdlconv [-strict] [-check] [-sections] <in> [<out>]
// Both forms are chosen by extension. Every message of the library goes to stderr; the result
// is 0 on success and 1 on failure. -strict also fails on any error entry (a missing required
// keyword, say), -check reads only and also makes the model runtime's checks of a load (references
// past their lists, values out of range, the animation), -sections lists each binary section's
// tag, offset and size. A binary output numbers the nodes in the order of its sections.
#pragma once

int MDLConvMain(int argc, char** argv);
