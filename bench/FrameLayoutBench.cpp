// The frame tree against the work it stands on:
// - 2,000 frames in 20 anchor chains (each frame hangs from the bottom-right corner of the one
//   before, so a width moves the whole chain): SetWidth on every chain head, then the resize loop,
//   against CalculateRect once per frame in dependency order;
// - the root's update of 500 visible frames with OnUpdate handlers against 500 bare lua_pcalls;
// - XMLTree_Parse of a generated 1 MB layout against expat with empty handlers;
// - the rebuild and draw of one level with 500 batch records against the same 500 quads issued
//   straight through GxRsSet and GxPrim*.
#include "Frame/CRenderBatch.h"
#include "Frame/CSimpleRegion.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "FrameXML/XMLTree.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tests/engine/Event/EvtNoWindowInput.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CRect;

namespace {

// ---- anchor chains -------------------------------------------------------------------------------
constexpr int CHAINS = 20, CHAIN_LENGTH = 100;

// Holds 20 chains of 100 frames in one vector, chain after chain. Frames keep pointers to their
// neighbours, so the vector is sized once and must not grow afterwards. base is declared before
// frames and is therefore destroyed after them.
struct Chains {
  Chains() {
    base.SetLayoutRect(CRect(0.0f, 0.0f, 0.6f, 0.8f));
    frames = std::vector<CLayoutFrame>(CHAINS * CHAIN_LENGTH);
    for (int c = 0; c < CHAINS; ++c)
      for (int i = 0; i < CHAIN_LENGTH; ++i) {
        CLayoutFrame& f  = frames[c * CHAIN_LENGTH + i];
        // The head of a chain hangs from the top-left corner of base, each later frame from the
        // bottom-right corner of the one before it. Frame 205, for example, is number 5 of chain 2
        // and is anchored to frame 204.
        CLayoutFrame* to = i ? &frames[c * CHAIN_LENGTH + i - 1] : &base;
        f.SetPoint(FRAMEPOINT_TOPLEFT, to, i ? FRAMEPOINT_BOTTOMRIGHT : FRAMEPOINT_TOPLEFT, 0.0f, -0.0001f, false);
        f.SetWidth(0.01f);
        f.SetHeight(0.001f);
      }
    // Settles the first layout here, so the timed loop starts with no resize left over from setup.
    CLayoutFrame::ResizePendingAll();
  }
  CLayoutFrame              base;
  std::vector<CLayoutFrame> frames;
  float                     width = 0.01f;
};

void Ours_ResizeChains2000(benchmark::State& state) {
  Chains chains;
  for (auto _ : state) {
    // Switches between two widths so that each pass is a real change. Going from 0.01 to 0.02 on a
    // head shifts the other 99 frames of its chain by 0.01.
    chains.width = chains.width == 0.01f ? 0.02f : 0.01f;
    for (int c = 0; c < CHAINS; ++c)
      chains.frames[c * CHAIN_LENGTH].SetWidth(chains.width);
    // Only the 20 heads are set directly; the other 1980 frames are reached through their anchors.
    CLayoutFrame::ResizePendingAll();
  }
}

void Base_ResizeChains2000(benchmark::State& state) {
  Chains chains;
  CRect  rect;
  for (auto _ : state)
    for (CLayoutFrame& f : chains.frames)
      benchmark::DoNotOptimize(f.CalculateRect(&rect));
}

// ---- updates ---------------------------------------------------------------------------------------
struct Updating {
  // Input source and script engine come first, because the top and the frames' handlers rely on
  // them. The 500 handlers are compiled from the same text and count in one global n.
  Updating() {
    EvtSetInputSource(&EvtNoWindow::SOURCE);
    FrameScript_Initialize();
    top = new CSimpleTop;
    for (int i = 0; i < 500; ++i) {
      CSimpleFrame* f = new CSimpleFrame(nullptr);
      f->SetName(("BenchUpdate" + std::to_string(i)).c_str(), 0);
      f->SetHandler(FRAMEHANDLER_ONUPDATE, "n = (n or 0) + 1");
      frames.push_back(f);
    }
    // Runs one update before timing, so first-time work does not fall into the measured loop.
    top->OnLayerUpdate(0.01f);
  }
  ~Updating() {
    // The top goes first, while the registry and the script engine still exist.
    delete top;
    SimpleFrameRegistry_Destroy();
    FrameScript_Destroy();
  }
  CSimpleTop*                top;
  std::vector<CSimpleFrame*> frames;
};

void Ours_LayerUpdate500(benchmark::State& state) {
  Updating u;
  for (auto _ : state)
    u.top->OnLayerUpdate(0.01f);
}

void Base_LayerUpdate500(benchmark::State& state) {
  Updating   u;
  lua_State* L = FrameScript_GetContext();
  for (auto _ : state)
    for (CSimpleFrame* f : u.frames) {
      // The handler is a reference into the Lua registry. rawgeti pushes the function and pcall
      // takes it off again with no arguments and no results, so the stack is level after each
      // successful call.
      lua_rawgeti(L, LUA_REGISTRYINDEX, f->GetHandler(FRAMEHANDLER_ONUPDATE));
      lua_pcall(L, 0, 0, 0);
    }
}

// ---- parsing ---------------------------------------------------------------------------------------
const std::string& Layout1MB() {
  // Built on the first call and reused, so both parsers read the same text. The benchmarks fetch
  // it before their loops, which keeps the building out of the timing.
  static std::string text;
  if (!text.empty())
    return text;
  text = "<Ui>\n";
  // The size is tested before each whole frame element, so the text ends a little above 1,048,576
  // bytes and stays well formed.
  for (int i = 0; text.size() < (1u << 20); ++i) {
    std::string n = std::to_string(i);
    text += "  <Frame name=\"BenchFrame" + n + "\" parent=\"UIParent\" hidden=\"true\" toplevel=\"true\">\n"
            "    <Size><AbsDimension x=\"128\" y=\"64\"/></Size>\n"
            "    <Anchors><Anchor point=\"TOPLEFT\" relativeTo=\"BenchFrame" + n + "Prev\">"
            "<Offset><AbsDimension x=\"4\" y=\"-4\"/></Offset></Anchor></Anchors>\n"
            "    <Scripts><OnLoad>\n      this.count = " + n + "\n      BenchLoaded(this)\n    </OnLoad></Scripts>\n"
            "  </Frame>\n";
  }
  text += "</Ui>\n";
  return text;
}

void Ours_ParseLayout1MB(benchmark::State& state) {
  const std::string& text = Layout1MB();
  for (auto _ : state)
    XMLTree_Free(XMLTree_Parse(text.data(), text.size()));
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void XMLCALL EmptyStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL EmptyEnd(void*, const XML_Char*) {}
void XMLCALL EmptyText(void*, const XML_Char*, int) {}

void Base_ParseLayout1MB(benchmark::State& state) {
  const std::string& text = Layout1MB();
  for (auto _ : state) {
    // An expat parser handles one document, so each pass creates its own. The final argument 1 of
    // XML_Parse marks the buffer as the end of the document.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, EmptyStart, EmptyEnd);
    XML_SetCharacterDataHandler(parser, EmptyText);
    benchmark::DoNotOptimize(XML_Parse(parser, text.data(), (int)text.size(), 1));
    XML_ParserFree(parser);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

// ---- batches ---------------------------------------------------------------------------------------
void NoTexels(EGxTexCommand, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t*, const void**) {}

// A region that adds exactly one textured record per rebuild. Its position and coordinate arrays
// are public so that the baseline can draw the same data directly.
struct Quad : CSimpleRegion {
  Quad(CSimpleFrame* frame, CGxTex* texture) : CSimpleRegion(frame, DRAWLAYER_ARTWORK, true), m_texture(texture) {}
  void Draw(CRenderBatch* batch) override {
    batch->AddBatchedTexture({m_texture, m_position, m_texCoord, GxBlend_Alpha, m_drawColor});
  }
  CGxTex*  m_texture;
  C3Vector m_position[4];
  C2Vector m_texCoord[4];
};

struct Quads {
  // The textures must exist before the quads that point to them. Textures go round in eights, so
  // neighbouring quads differ and each needs a texture change when drawn in order.
  Quads() {
    EvtSetInputSource(&EvtNoWindow::SOURCE);
    top   = new CSimpleTop;
    frame = new CSimpleFrame(nullptr);
    for (CGxTex*& tex : textures)
      GxTexCreate(8, 8, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1), nullptr, NoTexels, &tex);
    for (int i = 0; i < 500; ++i)
      quads.push_back(new Quad(frame, textures[i % 8]));
    // A first render does the initial layout and batch building outside the timed loop.
    top->OnLayerRender();
  }
  ~Quads() {
    // The top is deleted before the textures its quads point to. The device is a member and
    // outlives this body, so it is still there for GxTexDestroy.
    delete top;
    for (CGxTex* tex : textures)
      GxTexDestroy(tex);
    SimpleFrameRegistry_Destroy();
  }
  CGxTestDeviceScope  device;
  CSimpleTop*         top;
  CSimpleFrame*       frame;
  CGxTex*             textures[8];
  std::vector<Quad*>  quads;
};

void Ours_BatchLevel500(benchmark::State& state) {
  Quads q;
  for (auto _ : state) {
    // Reports the layer as changed in each pass, so the loop measures the rebuild of the 500
    // records as well as the draw.
    q.frame->NotifyDrawLayer(DRAWLAYER_ARTWORK);
    q.top->OnLayerRender();
  }
}

void Base_BatchLevel500(benchmark::State& state) {
  Quads           q;
  const C3Vector  normal(0.0f, 0.0f, 1.0f);
  const uint16_t  indices[4] = {0, 1, 2, 3};
  for (auto _ : state) {
    // The push and the pop enclose all 500 quads, so the states set inside do not carry over into
    // the next pass.
    GxRsPush();
    for (Quad* quad : q.quads) {
      GxRsSet(GxRs_Texture0, static_cast<void*>(quad->m_texture));
      GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
      // Strides 12 and 8 are the sizes of the tightly packed positions and coordinates. Stride 0
      // makes the four vertices share the single normal.
      GxPrimLockVertexPtrs(4, quad->m_position, 12, &normal, 0, nullptr, 0, nullptr, 0, quad->m_texCoord, 8, nullptr, 0);
      GxPrimIndexDraw(4, 4, indices);
      GxPrimUnlockVertexPtrs();
    }
    GxRsPop();
  }
}

}  // namespace

// Each measured case is followed by its baseline, so the pairs stand next to each other in the
// report.
BENCHMARK(Ours_ResizeChains2000);
BENCHMARK(Base_ResizeChains2000);
BENCHMARK(Ours_LayerUpdate500);
BENCHMARK(Base_LayerUpdate500);
BENCHMARK(Ours_ParseLayout1MB);
BENCHMARK(Base_ParseLayout1MB);
BENCHMARK(Ours_BatchLevel500);
BENCHMARK(Base_BatchLevel500);
