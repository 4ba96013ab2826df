// Skin compositing and the texture cache against plain baselines of the same bytes, warm caches:
// a full composite of the ten sections with opaque pieces against memcpy of the destination
// chain, the same with two blended layers per section against memcpy of the bytes it touches,
// and cache hits over 1,000 names against an unordered_map with a case-folded key.
#include "BenchTemp.h"
#include "Common/ComponentCore/TexComponent.h"
#include "Common/TextureCacheCore/TextureCache.h"
#include "Services/AsyncFileRead.h"
#include "Services/Texture.h"
#include "YFile2.h"
#include "YStr.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tools/texwrite/TexWrite.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int NUM_NAMES = 1000;

// Bytes of the 256 x 256 32-bit destination chain.
size_t ChainBytes() {
  // The loop runs through side 256, 128 and so on down to 1 and stops when the shift gives 0. That
  // makes 87,381 pixels of four bytes each, 349,524 bytes in all.
  size_t bytes = 0;
  for (uint32_t side = 256; side; side >>= 1)
    bytes += (size_t)side * side * 4;
  return bytes;
}

// The name is taken by value because its backslashes are turned into slashes in place. Each prefix
// that ends before a slash is then made as a directory, so "Blend\A0.pxp" first creates Blend and
// then writes Blend/A0.pxp. The result of mkdir is ignored, since the directory is already there
// for every file after the first.
void PutFile(const std::string& dir, std::string name, const tex_test::Bytes& bytes) {
  for (char& c : name)
    c = c == '\\' ? '/' : c;
  for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
    mkdir((dir + "/" + name.substr(0, at)).c_str(), 0755);
  tex_test::WriteFile(dir + "/" + name, bytes);
}

tex_test::Bytes Image(uint32_t width, uint32_t height, uint32_t colour, uint8_t alphaBits) {
  // The pattern makes neighbouring pixels differ without touching the alpha byte. For the 256 x
  // 256 base, x * 7 + y is at most 2040, so the XOR reaches only the low 11 bits of the colour.
  tex_test::PxpLayout layout =
    tex_test::PxpArgb8888(width, height, true, [colour](uint32_t, uint32_t x, uint32_t y) { return colour ^ (x * 7 + y); });
  layout.alphaBits = alphaBits;
  return tex_test::Pxp(layout);
}

// The device, the reader, the texture manager and the component module over a fixture folder.
class CFixture {
public:
  // The image files must be on disk before YFileRescanBaseDir runs, and the base path must be set
  // before that. The services then start in the order reader, textures, components, and the
  // destructor stops them in the reverse order.
  CFixture() {
    m_dir = BenchTempDir("compositebench");
    PutFile(m_dir, "Skin\\Base.pxp", Image(256, 256, 0xFF204060, 0));
    // Every section gets two pieces of exactly its own size: A is red with alpha 0x80 and B is
    // green with alpha 0x40. Neither is fully opaque or fully clear, so both layers call for real
    // blending.
    for (uint32_t s = 0; s < NUM_TEXCOMPONENT_SECTIONS; ++s) {
      const TEXCOMPONENTRECT& r = TexComponentSectionRect(s);
      PutFile(m_dir, "Blend\\A" + std::to_string(s) + ".pxp", Image(r.width, r.height, 0x80FF0000, 8));
      PutFile(m_dir, "Blend\\B" + std::to_string(s) + ".pxp", Image(r.width, r.height, 0x4000FF00, 8));
    }
    for (int i = 0; i < NUM_NAMES; ++i)
      PutFile(m_dir, "Names\\Image" + std::to_string(i) + ".pxp", Image(8, 8, 0xFF000000, 0));
    CGxCaps caps;
    caps.m_maxTextureSize = 512;
    m_device->SetCaps(caps);
    YFileSetBasePath(m_dir.c_str());
    YFileRescanBaseDir();
    AsyncFileReadInitialize();
    TextureInitialize();
    ComponentCoreInitialize();
  }
  ~CFixture() {
    ComponentCoreDestroy();
    TextureShutdown();
    AsyncFileReadDestroy();
  }

  // A component on the base skin; with blend, two blended pieces on layers 1 and 2 of every section.
  HTEXCOMPONENT Component(HTEXTURE* base, bool blend) {
    *base = TextureCreateNamed("Skin\\Base.pxp", 256, 256, GxTex_Argb8888, CGxTexFlags(GxTex_LinearMipNearest, 0, 0, 0, 0, 0, 0));
    HTEXCOMPONENT c = TexComponentCreate(*base, 1, 0, 0, 0, 1);
    // With blend false the condition fails at once, so no piece is set and only the base skin is
    // left to composite.
    for (uint32_t s = 0; blend && s < NUM_TEXCOMPONENT_SECTIONS; ++s) {
      for (uint32_t layer : {1u, 2u}) {
        CTexturePiece& piece = c->m_pieces[s][layer][0];
        std::string    name  = std::string("Blend\\") + (layer == 1 ? "A" : "B") + std::to_string(s) + ".pxp";
        // The piece gets both its name and its image, the latter from the component module's own
        // cache rather than from a private one.
        YStrCopy(piece.m_name, name.c_str(), sizeof piece.m_name);
        piece.m_image = TextureCacheGetTexture(ComponentCoreGetCache(), name.c_str(), &piece.m_info);
      }
    }
    c->m_dirty = TEXCOMPONENT_ALL_SECTIONS;
    TexComponentIsLoaded(c, 1);
    // The caller now owns two handles, the component and the base texture stored through the
    // pointer, and must close both.
    return c;
  }

private:
  std::string        m_dir;
  // The device is a member, so it exists before the constructor body sets its caps and is
  // destroyed only after the destructor body has shut the services down.
  CGxTestDeviceScope m_device;
};

// The static is built on the first call and lives until the program exits, so the benchmarks share
// one set of files and one start of the services.
CFixture& Fixture() {
  static CFixture s_fixture;
  return s_fixture;
}

void Composite(benchmark::State& state, bool blend) {
  HTEXTURE      base = nullptr;
  // The component is built before the timed loop, so creating textures and requesting pieces is
  // not part of the result.
  HTEXCOMPONENT c    = Fixture().Component(&base, blend);
  for (auto _ : state) {
    for (uint32_t s = 0; s < NUM_TEXCOMPONENT_SECTIONS; ++s)
      TexComponentComposite(c, s, 0);
    benchmark::ClobberMemory();
  }
  // A blended run counts the chain three times, for the base and two layers, which is 1,048,572
  // bytes per iteration. Base_CompositeBlended copies the same number, so the two throughput
  // figures can be compared directly.
  state.SetBytesProcessed((int64_t)(state.iterations() * ChainBytes() * (blend ? 3 : 1)));
  HandleClose(c);
  HandleClose(base);
}

void Copy(benchmark::State& state, size_t bytes) {
  // Both vectors are filled here, so their pages are already mapped when the timed copies start.
  std::vector<uint8_t> src(bytes, 0x5A), dst(bytes);
  for (auto _ : state) {
    memcpy(dst.data(), src.data(), bytes);
    // Letting the pointer escape and then clobbering memory makes the copied bytes count as used.
    // Without the pair the compiler could drop the memcpy.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}

void Ours_CompositeOpaque(benchmark::State& state)  { Composite(state, false); }
void Base_CompositeOpaque(benchmark::State& state)  { Copy(state, ChainBytes()); }
void Ours_CompositeBlended(benchmark::State& state) { Composite(state, true); }
void Base_CompositeBlended(benchmark::State& state) { Copy(state, ChainBytes() * 3); }

// Requests in another case than the names were first given in.
std::vector<std::string> RequestNames() {
  std::vector<std::string> names;
  // Odd numbers are asked for in upper case and even ones in lower case. Neither matches the
  // "Names\Image" spelling used for the first request, so a hit depends on the case being ignored.
  for (int i = 0; i < NUM_NAMES; ++i)
    names.push_back(i & 1 ? "NAMES\\IMAGE" + std::to_string(i) + ".PXP" : "names\\image" + std::to_string(i) + ".pxp");
  return names;
}

void Ours_CacheHits(benchmark::State& state) {
  // Called for its side effect: the files, the reader and the texture manager must exist before a
  // cache can load anything.
  Fixture();
  HTEXTURECACHE cache = TextureCacheCreateBySize(TEXCOMPONENT_CACHE_BUDGET);
  std::vector<std::string> names = RequestNames();
  TEXTUREINFO              info;
  // Each name is requested once and the wait below lets the reads finish, so that file loading
  // stays out of the timed loop.
  for (int i = 0; i < NUM_NAMES; ++i)
    HandleClose(TextureCacheGetTexture(cache, ("Names\\Image" + std::to_string(i) + ".pxp").c_str(), &info));
  AsyncFileReadWaitAll();
  for (auto _ : state)
    for (const std::string& name : names) {
      HMIPPEDTEXTURE t = TextureCacheGetTexture(cache, name.c_str(), &info);
      benchmark::DoNotOptimize(t);
      // Every request is paired with a close, so references do not pile up over the iterations.
      HandleClose(t);
    }
  state.SetItemsProcessed((int64_t)(state.iterations() * NUM_NAMES));
  HandleClose(cache);
}

void Base_CacheHits(benchmark::State& state) {
  struct Entry {
    int refs = 1;
  };
  // Folding maps both spellings to one key: "names\image2.pxp" and "Names\Image2.pxp" become
  // "NAMES\IMAGE2.PXP". The cast to unsigned char is needed because toupper is undefined for
  // negative char values.
  auto fold = [](const std::string& name) {
    std::string key(name);
    for (char& c : key)
      c = c == '/' ? '\\' : (char)toupper((unsigned char)c);
    return key;
  };
  std::unordered_map<std::string, Entry> map;
  for (int i = 0; i < NUM_NAMES; ++i)
    map.emplace(fold("Names\\Image" + std::to_string(i) + ".pxp"), Entry());
  std::vector<std::string> names = RequestNames();
  for (auto _ : state)
    for (const std::string& name : names) {
      // The result of find is used unchecked because RequestNames covers exactly the numbers
      // inserted above. Folding happens inside the timed loop, as part of the cost of a lookup.
      Entry& e = map.find(fold(name))->second;
      // Raising and lowering the count stands for taking and closing a handle, and leaves the
      // entry unchanged for the next pass.
      ++e.refs;
      benchmark::DoNotOptimize(e);
      --e.refs;
    }
  state.SetItemsProcessed((int64_t)(state.iterations() * NUM_NAMES));
}

}  // namespace

BENCHMARK(Ours_CompositeOpaque);
BENCHMARK(Base_CompositeOpaque);
BENCHMARK(Ours_CompositeBlended);
BENCHMARK(Base_CompositeBlended);
BENCHMARK(Ours_CacheHits);
BENCHMARK(Base_CacheHits);
