// PlacedFrames.txt input: the bytes as the saved frame layout, applied to a root with three named
// frames (movable, resizable, both), then the layout is written again.
#include "FuzzInterface.h"

#include "Base/Status.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameXML/FrameXML.h"
#include "Ui/CGGameUI.h"

namespace {

constexpr char FRAMES[] =
    "<Ui><Frame name=\"Mover\" movable=\"true\"><Size><AbsDimension x=\"10\" y=\"10\"/></Size>"
    "<Anchors><Anchor point=\"CENTER\"/></Anchors></Frame>"
    "<Frame name=\"Sizer\" resizable=\"true\"><Size><AbsDimension x=\"10\" y=\"10\"/></Size>"
    "<Anchors><Anchor point=\"CENTER\"/></Anchors></Frame>"
    "<Frame name=\"Both\" movable=\"true\" resizable=\"true\"><Size><AbsDimension x=\"10\" y=\"10\"/></Size>"
    "<Anchors><Anchor point=\"TOPLEFT\"/></Anchors></Frame></Ui>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (FuzzStartFrames(), true);
  (void)started;
  FuzzInputFiles files;
  FuzzWriteInput("Frames.xml", reinterpret_cast<const uint8_t*>(FRAMES), sizeof FRAMES - 1);
  YFileRescanBaseDir();
  CStatus     status;
  CSimpleTop* top = new CSimpleTop;
  FrameXML_LoadFile("Frames.xml", &status);
  CGGameUI::ApplyFrameLayout(reinterpret_cast<const char*>(data), (uint32_t)size);
  top->OnLayerUpdate(0.01f);
  CGGameUI::SaveFrameLayout(top);
  delete top;
  SimpleFrameRegistry_Destroy();
  return 0;
}
