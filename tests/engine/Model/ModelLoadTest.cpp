// Loading models by file name: the form chosen, synchronous, parsed and background loads, the
// shared read buffer, the placeholder cube and the cache, over files in a temporary data tree.
#include "Model/ModelSections.h"

#include "../MDLFile/MDLTestSupport.h"
#include "ModelFiles.h"
#include "ModelTestSupport.h"
#include "Os/Time.h"
#include "Services/AsyncFileRead.h"
#include "Services/GfxSingletonManager.h"
#include "Services/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

// The output hooks below are lambdas without captures, so the text they gather has to live outside
// the test. Each test that uses it clears it first.
std::string s_debugText;   // debugger output while a test captures it

// A section of an unknown tag, which the builders pass over: pads a file to a size.
void Pad(std::vector<uint8_t>* file, uint32_t total) {
  // A section needs 8 bytes for its tag and size. A file that leaves no room for them and at least
  // one byte of content stays as it is; the test also keeps the subtraction below from wrapping.
  if (file->size() + 8 >= total)
    return;
  // The size field counts only the bytes behind the 8-byte header. To pad 1000 bytes to 3000 it
  // holds 3000 - 1000 - 8 = 1992.
  uint32_t size = total - (uint32_t)file->size() - 8;
  file->insert(file->end(), {'P', 'A', 'D', 'D'});
  file->insert(file->end(), (const uint8_t*)&size, (const uint8_t*)&size + 4);
  file->resize(total, 0);
}

// Every test gets its own data directory and starts the file, read and model services anew. m_cube
// and m_binary are the same model as data and as a binary image, for tests to write under names of
// their own.
class ModelLoad : public testing::Test {
protected:
  void SetUp() override {
    MDLFileInitialize();
    // Names given to ModelCreate are looked up below the temporary directory, so the tests use
    // bare file names.
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    AsyncFileReadInitialize();
    ModelInitialize();   // the replay handlers of queued operations
    ModelAsyncPoll();   // no read is outstanding: the buffer starts empty
    ASSERT_TRUE(MDLGenBuild("cube", &m_cube));
    m_binary = MDLTestBinary(m_cube);
    ASSERT_GT(m_binary.size(), 4u);
  }
  void TearDown() override {
    // Models go first, because they hold textures and may still have reads under way. The textures
    // follow while m_device exists, since members are destroyed only after TearDown, and the
    // reader ends last.
    ModelDestroy();
    TextureShutdown();   // its solid textures hold this test's device textures
    AsyncFileReadDestroy();
  }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(m_dir.File(name), bytes.data(), bytes.size());
    // A file written after the last scan has to be made known before a load can find it, so both
    // writers scan again.
    YFileRescanBaseDir();
  }
  void WriteText(const std::string& name) {
    WriteBytes(m_dir.File(name), MDLTestTextBody(m_cube));
    YFileRescanBaseDir();
  }
  // Gives a loadable cube of an exact size. The buffer tests depend on the size, and the padding
  // leaves the model unchanged.
  std::vector<uint8_t> Sized(uint32_t total) {
    std::vector<uint8_t> file = m_binary;
    Pad(&file, total);
    return file;
  }
  // Runs the reader's completion poll until done() holds or about five seconds pass.
  template <class F>
  bool Pump(F done) {
    // The condition is tested before each poll, so one that already holds runs no completion at
    // all. The buffer test needs this to see the state between two polls. The test after the loop
    // covers the last poll.
    for (int i = 0; i < 5000; ++i) {
      if (done())
        return true;
      AsyncFileReadPoll(nullptr, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  static bool Loaded(HMODEL model) { return ModelIsLoaded(model, 0); }

  CGxTestDeviceScope   m_device;
  TempDir              m_dir;
  MDLDATA              m_cube;
  std::vector<uint8_t> m_binary;
  CStatus              m_status;
};

TEST_F(ModelLoad, FormatChoice) {
  Write("Both.mdx", m_binary);
  WriteText("Both.mdl");
  Write("Binary.mdx", m_binary);
  WriteText("Text.mdl");
  // Binary is the expected return value and path the name after the call. The file asked for wins
  // when it exists, otherwise the other form is taken; with neither, the answer is binary and the
  // .mdx name. "Text.mdX" shows that the case of the extension does not matter.
  struct ROW {
    const char* name;
    int         binary;
    const char* path;
  } rows[] = {
      {"Both.mdx", 1, "Both.mdx"},   {"Both.mdl", 0, "Both.mdl"},
      {"Text.mdx", 0, "Text.mdl"},   {"Binary.mdl", 1, "Binary.mdx"},
      {"Text.mdX", 0, "Text.mdl"},   {"Missing.mdl", 1, "Missing.mdx"},
  };
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    char path[260];
    // The choice rewrites the extension in place, so each row needs a buffer it can change and not
    // the literal.
    YStrCopy(path, row.name, sizeof path);
    EXPECT_EQ(ModelChooseFormat(path), row.binary);
    EXPECT_STREQ(path, row.path);
  }
  // Each missing form loads the other file, loaded at once (parsed) or at once under 0x8000.
  MODELCREATEPARAMS sync;
  sync.flags = 0x8000 | 0x100;
  HMODEL parsed = ModelCreate("Text.mdx", &sync, &m_status);
  HMODEL binary = ModelCreate("Binary.mdl", &sync, &m_status);
  ASSERT_TRUE(parsed && binary) << StatusText(m_status);
  EXPECT_TRUE(Loaded(parsed));
  EXPECT_TRUE(Loaded(binary));
  // The shared data carries the name of the file that was read, not the one asked for: "Text.mdx"
  // was requested and "Text.mdl" is stored.
  EXPECT_STREQ(ModelSharedGetName(ModelObject(parsed)->m_shared), "Text.mdl");
  EXPECT_STREQ(ModelSharedGetName(ModelObject(binary)->m_shared), "Binary.mdx");
  EXPECT_EQ(ModelCacheCount(), 2u);
  HandleClose(parsed);
  HandleClose(binary);
}

TEST_F(ModelLoad, BinaryAndParsedLoadsGiveTheSameModel) {
  // The two files need different names. With one name, the second create would return a copy from
  // the cache and the parsed reader would not be tested.
  Write("Cube.mdx", m_binary);
  WriteText("Cube2.mdl");
  MODELCREATEPARAMS params;
  params.flags  = 0x8000;
  HMODEL binary = ModelCreate("Cube.mdx", &params, &m_status);
  HMODEL parsed = ModelCreate("Cube2.mdl", &params, &m_status);
  ASSERT_TRUE(binary && parsed) << StatusText(m_status);
  CModelData* b = DataOf(binary);
  CModelData* p = DataOf(parsed);
  ASSERT_TRUE(b && p);
  EXPECT_EQ(b->IsComplex(), p->IsComplex());
  CModelShared* bs = ModelObject(binary)->m_shared;
  CModelShared* ps = ModelObject(parsed)->m_shared;
  // Stops the test when the two readers disagree about the number of geosets; the bone matrices
  // and the presence of an animation are then compared as well.
  ASSERT_EQ(bs->m_geosets.Count(), ps->m_geosets.Count());
  EXPECT_EQ(bs->m_numBoneMatrices, ps->m_numBoneMatrices);
  EXPECT_EQ(b->m_anim != nullptr, p->m_anim != nullptr);

  // A second create of the name is the cache's copy: the same shared data, loaded at once.
  HMODEL again = ModelCreate("Cube.mdx", nullptr, &m_status);
  ASSERT_TRUE(again);
  // The cache hands out a new instance, never the first handle itself, but both stand on one set
  // of shared data. That is why it is loaded at once although no synchronous flag was given.
  EXPECT_NE(again, binary);
  EXPECT_EQ(ModelObject(again)->m_shared, bs);
  EXPECT_TRUE(Loaded(again));
  for (HMODEL m : {binary, parsed, again})
    HandleClose(m);
}

TEST_F(ModelLoad, FailuresGiveNullOrTheCachedCube) {
  // Three kinds of damage: 64 bytes that do not begin like a model, a file of two bytes that is
  // shorter than the leading tag, and a real model cut in half, which starts well and ends early.
  std::vector<uint8_t> notModel(64, 'A');
  Write("Junk.mdx", notModel);
  Write("Tiny.mdx", {'M', 'D'});
  std::vector<uint8_t> damaged = m_binary;
  damaged.resize(damaged.size() / 2);
  Write("Cut.mdx", damaged);
  for (const char* name : {"Junk.mdx", "Tiny.mdx", "Cut.mdx", "Nowhere.mdx", "Nowhere.mdl"}) {
    SCOPED_TRACE(name);
    MODELCREATEPARAMS params;
    params.flags = 0x8000;
    CStatus status;
    // Without 0x2000 a failed load gives null and leaves no entry in the cache, so a later create
    // of the name tries the file again.
    EXPECT_EQ(ModelCreate(name, &params, &status), nullptr);
    EXPECT_EQ(ModelCacheCount(), 0u);

    // Adding 0x2000 asks for the placeholder cube instead of null. The failure is still reported,
    // as a warning with the name that was asked for.
    params.flags = 0x8000 | 0x2000;
    HMODEL cube  = ModelCreate(name, &params, &status);
    ASSERT_TRUE(cube);
    EXPECT_TRUE(Loaded(cube));
    EXPECT_NE(StatusText(status).find(std::string("Warning, model ") + name + " failed to load"),
              std::string::npos);
    NQuillan::CAaBox box;
    ModelGetCollisionBounds(cube, &box);
    EXPECT_FLOAT_EQ(box.min.x, -0.5f);
    EXPECT_FLOAT_EQ(box.max.z, 1.0f);
    // The cube is cached under the failed name, so the second create shares its data.
    HMODEL copy = ModelCreate(name, &params, &status);
    ASSERT_TRUE(copy);
    EXPECT_EQ(ModelObject(copy)->m_shared, ModelObject(cube)->m_shared);
    HandleClose(copy);
    HandleClose(cube);
    // The next row expects an empty cache after its first failure, so the cube of this row has to
    // go.
    ModelCacheClear();
  }
}

TEST_F(ModelLoad, NullStatusUsesTheModuleStatusClearedEachLoad) {
  MODELCREATEPARAMS params;
  params.flags = 0x8000 | 0x2000;
  // Both files are missing and 0x2000 is set, so each create returns a cube and writes its warning
  // into the module's status, as none was passed in.
  HMODEL first = ModelCreate("First.mdx", &params, nullptr);
  EXPECT_NE(StatusText(*ModelLoadStatus()).find("First.mdx failed"), std::string::npos);
  HMODEL second = ModelCreate("Second.mdx", &params, nullptr);
  // The text is taken after the second load. It must name the second file and no longer the first,
  // which shows that messages do not pile up over loads.
  std::string text = StatusText(*ModelLoadStatus());
  EXPECT_NE(text.find("Second.mdx failed"), std::string::npos);
  EXPECT_EQ(text.find("First.mdx"), std::string::npos);
  HandleClose(first);
  HandleClose(second);
}

TEST_F(ModelLoad, BackgroundLoadBuildsOnThePoll) {
  Write("Cube.mdx", m_binary);
  // Null parameters carry no 0x8000, so the read goes to the background: the handle comes back at
  // once, in the waiting state and without data.
  HMODEL model = ModelCreate("Cube.mdx", nullptr, &m_status);
  ASSERT_TRUE(model);
  EXPECT_EQ(ModelObject(model)->m_state, CMODEL_ASYNC_WAIT);
  EXPECT_EQ(ModelAsyncPendingCount(), 1);
  // The read has its space in the shared buffer from the time of the request, and takes exactly
  // the size of the file.
  EXPECT_EQ(ModelAsyncUsedSize(), (uint32_t)m_binary.size());
  // A copy made while it waits is finished by the load.
  HMODEL copy = ModelCopy(model, 0);
  ASSERT_TRUE(Pump([&] { return Loaded(model) && Loaded(copy); }));
  EXPECT_EQ(ModelAsyncPendingCount(), 0);
  // The load parameters are kept only while the model waits and are gone once it is built.
  EXPECT_EQ(ModelObject(model)->m_params, nullptr);
  EXPECT_EQ(ModelObject(copy)->m_shared, ModelObject(model)->m_shared);
  EXPECT_GT(ModelObject(model)->m_shared->m_geosets.Count(), 0u);
  HMODEL cached = ModelCreate("Cube.mdx", nullptr, &m_status);
  EXPECT_TRUE(Loaded(cached));
  for (HMODEL m : {model, copy, cached})
    HandleClose(m);
}

TEST_F(ModelLoad, OperationsOnALoadingModelReplayInCallOrder) {
  Write("Cube.mdx", m_binary);
  HMODEL model = ModelCreate("Cube.mdx", nullptr, &m_status);
  ASSERT_TRUE(model);
  // These calls come before any data exists, so they are queued on the model and run when it has
  // loaded.
  ModelShowBoundingSphere(model);
  ModelSetGeosetsVisible(model, 0);
  HMODEL copy = ModelCopy(model, 0);   // made after the hiding, so it starts hidden
  ModelSetGeosetsVisible(model, 1);
  ASSERT_TRUE(Pump([&] { return Loaded(model) && Loaded(copy); }));
  EXPECT_TRUE(DataOf(model)->m_flags & MODEL_FLAG_SPHERE);
  EXPECT_NE(DataOf(model)->m_boundsModel, nullptr);
  // The model was hidden and then shown, so the later call decides. The copy was made between the
  // two and keeps the hidden state. If the replay ran in another order, one of these two lines
  // would fail.
  EXPECT_FALSE(DataOf(model)->m_flags & MODEL_FLAG_ALLHIDDEN);
  EXPECT_TRUE(DataOf(copy)->m_flags & MODEL_FLAG_ALLHIDDEN);
  HandleClose(copy);
  HandleClose(model);
}

TEST_F(ModelLoad, SharedBufferPlacesWhatFitsInRequestOrder) {
  const uint32_t mb = 1 << 20;
  // The sizes are chosen against the shared buffer: A and C together, 3.5 MB, fit in it, while A
  // and B, 6 MB, do not. A change to the size of the buffer can make new sizes necessary here.
  Write("A.mdx", Sized(3 * mb));
  Write("B.mdx", Sized(3 * mb));
  Write("C.mdx", Sized(mb / 2));
  HMODEL a = ModelCreate("A.mdx", nullptr, &m_status);
  HMODEL b = ModelCreate("B.mdx", nullptr, &m_status);
  HMODEL c = ModelCreate("C.mdx", nullptr, &m_status);
  ASSERT_TRUE(a && b && c);
  // B does not fit behind A; the smaller C, asked for later, does.
  EXPECT_EQ(ModelAsyncWaitingCount(), 1u);
  EXPECT_EQ(ModelAsyncPendingCount(), 2);
  EXPECT_EQ(ModelAsyncUsedSize(), 3 * mb + mb / 2);
  // Pump stops at the first check at which A and C are both loaded, before it polls again. That
  // leaves the moment in which B has not been placed yet.
  ASSERT_TRUE(Pump([&] { return Loaded(a) && Loaded(c); })) << StatusText(m_status);
  // B is placed only at a poll after both completions were handled.
  EXPECT_FALSE(Loaded(b));
  // Further polls find the buffer free, place B and complete its read, after which nothing is
  // waiting or pending.
  ASSERT_TRUE(Pump([&] { return Loaded(b); }));
  EXPECT_EQ(ModelAsyncWaitingCount(), 0u);
  EXPECT_EQ(ModelAsyncPendingCount(), 0);
  for (HMODEL m : {a, b, c})
    HandleClose(m);
}

TEST_F(ModelLoad, ReleasingAWaitingModelGivesItsReadBack) {
  const uint32_t mb = 1 << 20;
  Write("A.mdx", Sized(3 * mb));
  Write("B.mdx", Sized(3 * mb));
  HMODEL a = ModelCreate("A.mdx", nullptr, &m_status);
  HMODEL b = ModelCreate("B.mdx", nullptr, &m_status);
  // A has its place in the buffer and B waits for one, so the releases below cover both states of
  // a model that is not yet loaded.
  ASSERT_EQ(ModelAsyncWaitingCount(), 1u);
  ModelCacheClear();   // the cache's copies hold the sources too
  // This was the last reference to B, so its request leaves the waiting list without having been
  // placed.
  HandleClose(b);
  EXPECT_EQ(ModelAsyncWaitingCount(), 0u);
  HandleClose(a);
  EXPECT_EQ(ModelAsyncPendingCount(), 0);
  // The read of A may still be running on the reader's side although its model is gone. The test
  // waits for it and then polls, so that a late completion would come up here; the counters have
  // to stay at zero.
  AsyncFileReadWaitAll();
  for (int i = 0; i < 5; ++i)
    AsyncFileReadPoll(nullptr, nullptr);   // no callback of a released model runs
  EXPECT_EQ(ModelAsyncPendingCount(), 0);
  EXPECT_EQ(ModelAsyncUsedSize(), 0u);
}

TEST_F(ModelLoad, LargeFileReadsIntoItsOwnBuffer) {
  // 5 MB is too large for the shared buffer. Such a file is read into memory of its own, so it
  // neither counts as used space nor waits for any.
  Write("Large.mdx", Sized(5 << 20));
  HMODEL model = ModelCreate("Large.mdx", nullptr, &m_status);
  ASSERT_TRUE(model);
  EXPECT_EQ(ModelAsyncUsedSize(), 0u);
  EXPECT_EQ(ModelAsyncWaitingCount(), 0u);
  ASSERT_TRUE(Pump([&] { return Loaded(model); }));
  HandleClose(model);
}

TEST_F(ModelLoad, RefusedBackgroundReadStaysUnloaded) {
  Write("Junk.mdx", std::vector<uint8_t>(64, 'A'));
  HMODEL model = ModelCreate("Junk.mdx", nullptr, &m_status);
  ASSERT_TRUE(model);
  // The file exists, so the create succeeds, and the contents are refused only after the read. The
  // end of the pending read is what to wait for here, because the model itself never becomes
  // loaded.
  ASSERT_TRUE(Pump([&] { return ModelAsyncPendingCount() == 0; }));
  for (int i = 0; i < 5; ++i)
    AsyncFileReadPoll(nullptr, nullptr);
  EXPECT_FALSE(Loaded(model));
  // A refused read leaves the model waiting for good: the handle stays valid and can be closed,
  // but it gets no data.
  EXPECT_EQ(ModelObject(model)->m_state, CMODEL_ASYNC_WAIT);
  HandleClose(model);
}

TEST_F(ModelLoad, RefusedBackgroundReadBecomesTheCubeInPlaceUnderSubstitute) {
  // Both files can be read and fail only when the model is built: one is no model at all, the
  // other is cut in half. This is the case in which the handle is already in the caller's hands.
  std::vector<uint8_t> damaged = m_binary;
  damaged.resize(damaged.size() / 2);
  Write("Junk.mdx", std::vector<uint8_t>(64, 'A'));
  Write("Cut.mdx", damaged);
  for (const char* name : {"Junk.mdx", "Cut.mdx"}) {
    SCOPED_TRACE(name);
    MODELCREATEPARAMS params;
    // 0x2000 without 0x8000: the create returns before the file is read, so the cube has to be put
    // into the existing handle later, instead of being returned in its place.
    params.flags = 0x2000;
    HMODEL model = ModelCreate(name, &params, &m_status);
    ASSERT_TRUE(model);
    EXPECT_EQ(ModelObject(model)->m_state, CMODEL_ASYNC_WAIT);
    HMODEL copy = ModelCopy(model, 0);   // waits with it
    ModelSetGeosetsVisible(model, 0);    // queued, replayed on the cube
    ASSERT_TRUE(Pump([&] { return Loaded(model) && Loaded(copy); }));
    EXPECT_TRUE(ModelIsPlaceholder(model));
    EXPECT_TRUE(ModelIsPlaceholder(copy));
    // The waiting copy gets the same cube data as the model it was made from, not a cube of its
    // own.
    EXPECT_EQ(ModelObject(copy)->m_shared, ModelObject(model)->m_shared);
    EXPECT_TRUE(DataOf(model)->m_flags & MODEL_FLAG_ALLHIDDEN);
    HMODEL cached = ModelCreate(name, &params, &m_status);   // the cache's copy finished with it
    EXPECT_TRUE(Loaded(cached) && ModelIsPlaceholder(cached));
    for (HMODEL m : {model, copy, cached})
      HandleClose(m);
    // Drops the cached cube, so that the next name starts with an empty cache.
    ModelCacheClear();
  }
}

// The models of tools/make-demo-data, by the mdlgen kinds it names, through the loader the glue
// screens use: each loads (a refused file would stay waiting), and the stages carry what the
// screens' model frames need: camera 0, lights, and link point 0 taking the character.
TEST_F(ModelLoad, EveryModelTheDemoWritesLoads) {
  std::string        script = std::string(TestSourceDir()) + "/tools/make-demo-data";
  std::istringstream lines(ReadFile(script));
  // A set, because the script may write the same kind to several files, and one load of each kind
  // is enough.
  std::set<std::string> kinds;
  const std::string call = "\"$mdlgen\" ";   // each line that writes a model: "$mdlgen" KIND FILE
  for (std::string line; std::getline(lines, line);) {
    // Leading spaces are passed over, and the command has to be the first thing on the line.
    // Comments and lines that only mention the tool further on are skipped.
    size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, call.size(), call))
      continue;
    std::string kind = line.substr(at + call.size());
    // The kind is the text up to the next space. In a line of the form "$mdlgen" scene FILE this
    // gives "scene"; without a space the rest of the line is taken.
    kinds.insert(kind.substr(0, kind.find(' ')));
  }
  // Guards the search itself. If the script wrote its calls in another way, the set would be empty
  // and every check below would pass without testing a model.
  ASSERT_TRUE(kinds.count("character") && kinds.count("scene")) << script;
  YDebugSetOutputHook([](const char* text) { s_debugText += text; });
  s_debugText.clear();
  std::map<std::string, HMODEL> models;
  for (const std::string& kind : kinds) {
    MDLDATA data;
    ASSERT_TRUE(MDLGenBuild(kind.c_str(), &data)) << kind;
    Write(kind + ".mdx", MDLTestBinary(data));
    models[kind] = ModelCreate((kind + ".mdx").c_str(), nullptr, &m_status);
    ASSERT_TRUE(models[kind]) << kind;
  }
  // An expectation and not an assertion, so the test goes on to remove the output hook and then
  // names each kind that did not load. The captured text is printed because the messages of
  // background builds go there.
  EXPECT_TRUE(Pump([&] {
    return std::all_of(models.begin(), models.end(), [](const auto& m) { return Loaded(m.second); });
  })) << s_debugText;
  YDebugSetOutputHook(nullptr);
  for (const auto& [kind, model] : models)
    EXPECT_TRUE(Loaded(model)) << kind;
  EXPECT_EQ(s_debugText.find("cannot be drawn"), std::string::npos) << s_debugText;

  HMODEL scene = models["scene"];
  ASSERT_TRUE(Loaded(scene));
  // The camera comes back as a handle that the caller has to close, unlike the count of the lights
  // below.
  HCAMERA camera = ModelGetCamera(scene, 0);
  EXPECT_NE(camera, nullptr);
  if (camera)
    HandleClose(camera);
  EXPECT_GT(ModelGetNumLights(scene), 0u);
  EXPECT_TRUE(ModelHasBone(scene, 0)) << "the character creation turns bone 0";
  // The character is attached to point 0 and then again to point 1: the same model may be offered
  // to both, and each call has to report success.
  EXPECT_EQ(ModelAttach(scene, 0, models["character"], 1.0f), 1);
  EXPECT_EQ(ModelAttach(scene, 1, models["character"], 1.0f), 1);
  for (const auto& [kind, model] : models)
    HandleClose(model);
}

// A background build reports each message whole on a line of its own, however many there are.
TEST_F(ModelLoad, BackgroundMessagesAreWrittenWholeOneALine) {
  MDLDATA cube;
  ASSERT_TRUE(MDLGenBuild("cube", &cube));
  std::vector<std::string> names;
  // The cube's own texture is replaced by five that do not exist. The material still finds a
  // texture 0, so the model is consistent and loads, and only the five messages are left.
  cube.textures.SetCount(0);
  for (int i = 0; i < 5; ++i) {
    // The long path makes each message about 120 characters, so the five come to nearly 600. Text
    // that is cut off or broken at a fixed length would show in the comparison below. The number
    // at the end tells the messages apart.
    names.push_back("Textures\\A\\Rather\\Long\\Folder\\Name\\For\\The\\Missing\\Texture" + std::to_string(i) +
                    ".blp");
    YStrCopy(cube.textures.New()->image, names.back().c_str(), MDLTEXTURE_PATH_CHARS);
  }
  Write("Bare.mdx", MDLTestBinary(cube));
  s_debugText.clear();
  YDebugSetOutputHook([](const char* text) { s_debugText += text; });
  HMODEL model = ModelCreate("Bare.mdx", nullptr, &m_status);
  // Missing textures do not stop the model: it still has to load, and the files are only reported.
  ASSERT_TRUE(Pump([&] { return Loaded(model); }));
  YDebugSetOutputHook(nullptr);
  std::istringstream lines(s_debugText);
  std::vector<std::string> missing;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Error loading texture file", 0) == 0)
      missing.push_back(line);
  // The count is compared first, so the loop can index both lists. It then expects each line
  // complete and in the order of the textures.
  ASSERT_EQ(missing.size(), names.size()) << s_debugText;
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(missing[i], "Error loading texture file \"" + names[i] + "\": No such file or directory");
  HandleClose(model);
}


// A ribbon whose record cannot make a ribbon (no edges a second, or no life) is left out of the
// instance with a warning; the rest of the model loads, animates and draws, copies included.
TEST_F(ModelLoad, RibbonsThatCannotBeMadeAreLeftOut) {
  MDLDATA effects;
  ASSERT_TRUE(MDLGenBuild("effects", &effects));
  ASSERT_GT(effects.ribbonEmitters.Count(), 0u);
  struct ROW {
    const char* what;
    uint32_t    rate;
    float       life;
  } rows[] = {{"no edges a second", 0, 1.0f}, {"no life", 10, 0.0f}, {"negative life", 10, -2.0f}};
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.what);
    effects.ribbonEmitters[0].emissionRate = row.rate;
    effects.ribbonEmitters[0].lifeSpan     = row.life;
    // The same file name is written again for each row. This works only because the cache is
    // cleared at the end of the row; otherwise the next create would return the model of this one.
    Write("Ribbon.mdx", MDLTestBinary(effects));
    MODELCREATEPARAMS params;
    params.flags = 0x8000;
    CStatus status;
    HMODEL  model = ModelCreate("Ribbon.mdx", &params, &status);
    ASSERT_TRUE(model && Loaded(model)) << StatusText(status);
    auto* complex = static_cast<CModelComplex*>(DataOf(model));
    // The list keeps one slot for each emitter in the file and leaves the slot of the refused
    // ribbon null, so the positions of the others do not move. Code that walks the ribbons has to
    // expect null.
    ASSERT_EQ(complex->m_ribbons.Count(), effects.ribbonEmitters.Count());
    EXPECT_EQ(complex->m_ribbons[0], nullptr);
    EXPECT_NE(StatusText(status).find("makes no ribbon"), std::string::npos) << StatusText(status);
    HMODEL copy = ModelCopy(model, 0);
    // Runs the steps that walk the ribbons: advancing, placing and drawing. Each has to pass over
    // the null slot, in the model and in its copy. Three frames also let a later one work on the
    // state an earlier one left.
    for (int frame = 0; frame < 3; ++frame) {
      for (HMODEL m : {model, copy}) {
        ModelAdvanceAnimation(m, 100);
        ModelSetWorldTransform(m, NQuillan::C34Matrix(), 1.0f, NQuillan::C3Vector(0.0f),
                               NQuillan::C3Vector(0.0f, 1.0f, 0.0f));
      }
      // The order is fixed: the scene is opened, the instances are added to it, and one render
      // draws them all.
      ModelSceneBegin(NQuillan::C3Vector(0.0f), NQuillan::C3Vector(0.0f, 1.0f, 0.0f));
      ModelAddToScene(model, 0);
      ModelAddToScene(copy, 0);
      ModelSceneRender(nullptr);
    }
    HandleClose(copy);
    HandleClose(model);
    ModelCacheClear();
  }
}

}  // namespace

namespace {

// Attachments naming the model itself, or a pair naming each other: each load ends, the nested
// load that would close the circle is refused with a warning, and copies of the result end too.
class ModelLoadNesting : public ModelLoad {
protected:
  // Writes a model with a single attachment at link point 0 that names the child file. The child
  // is only a name here, so it may be the file itself or one not written yet.
  void WriteAttaching(const char* name, const char* child) {
    MDLGENDESC desc;
    desc.attachments = {{0, child}};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), name, desc));
  }
};

TEST_F(ModelLoadNesting, AModelAttachingItselfLoadsWithoutIt) {
  WriteAttaching("Self.mdx", "Self.mdx");
  // The circle has to be broken on both paths: 0x8000 builds inside the create call, and 0 builds
  // later on a poll.
  for (uint32_t flags : {0x8000u, 0u}) {
    SCOPED_TRACE(flags);
    MODELCREATEPARAMS params;
    params.flags = flags;
    CStatus status;
    HMODEL  model = ModelCreate("Self.mdx", &params, &status);
    ASSERT_TRUE(model);
    // Finishes the background reads, including those that a loaded model starts for its
    // attachments. If the circle were not broken, this would have no end.
    ASSERT_TRUE(ModelFilesLoadAll());
    EXPECT_TRUE(Loaded(model));
    EXPECT_TRUE(ModelChildren(model).empty());
    if (flags) {   // a background build's messages go to the debug output
      // The leading 1 marks a warning, where the missing child in the attachment test gives 3. The
      // first line names the attachment and the second is the message of its load, merged under
      // it.
      EXPECT_NE(StatusText(status).find("1|Self.mdx:\n1|Model nesting too deep: Self.mdx"), std::string::npos)
          << StatusText(status);
    }
    HMODEL copy = ModelCopy(model, 0);
    EXPECT_TRUE(Loaded(copy));
    HandleClose(copy);
    HandleClose(model);
    // The second pass has to read the file itself. A copy from the cache would carry over the
    // result of the synchronous pass and leave the background path untested.
    ModelCacheClear();
  }
}

TEST_F(ModelLoadNesting, APairAttachingEachOtherEnds) {
  // Neither file names itself, so the circle closes only at the second level: A loads B, and B
  // asks for A again.
  WriteAttaching("A.mdx", "B.mdx");
  WriteAttaching("B.mdx", "A.mdx");
  for (uint32_t flags : {0x8000u, 0u}) {
    SCOPED_TRACE(flags);
    MODELCREATEPARAMS params;
    params.flags = flags;
    HMODEL a = ModelCreate("A.mdx", &params, &m_status);
    ASSERT_TRUE(a);
    ASSERT_TRUE(ModelFilesLoadAll());
    ASSERT_TRUE(ModelIsLoaded(a, 1));
    // A holds B, and B's own A holds no further B.
    std::vector<ModelChild> b = ModelChildren(a);
    // Exactly one child is expected: B is kept, because refusing the nested load must cost only
    // the link that would close the circle.
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(ModelFileName(b[0].child), "B.mdx");
    // A is in the cache now, so this create copies a model that has children. The copy has to come
    // to an end as well.
    HMODEL again = ModelCreate("A.mdx", &params, &m_status);
    ASSERT_TRUE(again);
    ASSERT_TRUE(ModelFilesLoadAll());
    EXPECT_TRUE(ModelIsLoaded(again, 1));
    HandleClose(again);
    HandleClose(a);
    ModelCacheClear();
  }
}

}  // namespace

namespace {

TEST_F(ModelLoadNesting, AnAttachedModelComesFromTheCacheWhenItCan) {
  WriteAttaching("Parent.mdx", "Child.mdx");
  ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Child.mdx", MDLGENDESC()));
  MODELCREATEPARAMS sync;
  sync.flags   = 0x8000;
  // The child is loaded first and its handle kept, so its shared data is there to compare when the
  // parent asks for the same file.
  HMODEL first = ModelCreate("Child.mdx", &sync, &m_status);
  ASSERT_TRUE(first && Loaded(first));
  HMODEL parent = ModelCreate("Parent.mdx", &sync, &m_status);
  ASSERT_TRUE(parent && Loaded(parent));
  std::vector<ModelChild> children = ModelChildren(parent);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_TRUE(Loaded(children[0].child)) << "a copy of the cached model, not a new read";
  // The attached child is an instance of its own on the shared data of the first one. Together
  // with the pending count of 0, this shows that the parent did not start another read.
  EXPECT_EQ(ModelObject(children[0].child)->m_shared, ModelObject(first)->m_shared);
  EXPECT_EQ(ModelAsyncPendingCount(), 0);
  HandleClose(parent);
  HandleClose(first);
}

}  // namespace

namespace {

// A link point's position is its node's pivot in the model's space; a model without that point,
// a simple one or one still loading has none.
TEST_F(ModelLoad, LinkPointPositionIsItsPivot) {
  MDLGENDESC desc;
  desc.attachments = {{3, ""}, {21, ""}};
  ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Head.mdx", desc));
  // The same kind of model without point 21. Its highest id is 3, so asking for 21 goes past the
  // end of its link points, while in the first model ids between 3 and 21 are inside the range and
  // unused.
  MDLGENDESC noHeadDesc;
  noHeadDesc.attachments = {{3, ""}};
  ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "NoHead.mdx", noHeadDesc));
  MDLDATA written;
  // Builds the same description a second time as data, to learn the pivots that the file holds.
  // Each attachment finds its pivot by its object id and not by its link point id.
  MDLGenDescribed(desc, &written);
  ASSERT_EQ(written.attachments.Count(), 2u);
  NQuillan::C3Vector pivot3  = written.pivots[written.attachments[0].objectId];
  NQuillan::C3Vector pivot21 = written.pivots[written.attachments[1].objectId];
  ASSERT_FALSE(pivot3 == pivot21) << "the fixture must tell the points apart";

  MODELCREATEPARAMS sync;
  sync.flags    = 0x8000;
  HMODEL head   = ModelCreate("Head.mdx", &sync, &m_status);
  HMODEL noHead = ModelCreate("NoHead.mdx", &sync, &m_status);
  ASSERT_TRUE(head && Loaded(head) && noHead && Loaded(noHead));
  // A value that serves as a marker: a failed call has to leave it in place, which is checked
  // after the refused ids.
  NQuillan::C3Vector p(-7.0f);
  EXPECT_EQ(ModelGetLinkPointPosition(head, 21, &p), 1);
  EXPECT_TRUE(p == pivot21);
  EXPECT_EQ(ModelGetLinkPointPosition(head, 3, &p), 1);
  EXPECT_TRUE(p == pivot3);
  p = NQuillan::C3Vector(-7.0f);
  // The ids cover an unused one at the start, the neighbours on both sides of 21, and one far
  // outside the range. 22 is the first past the highest id of this model.
  for (uint32_t id : {0u, 20u, 22u, 1000u})
    EXPECT_EQ(ModelGetLinkPointPosition(head, id, &p), 0) << id;
  EXPECT_EQ(ModelGetLinkPointPosition(noHead, 21, &p), 0);
  EXPECT_TRUE(p == NQuillan::C3Vector(-7.0f)) << "nothing written without the point";

  // A simple instance has no attachments, so even point 0 has to be refused.
  HMODEL simple = AnimatedModelCreate(nullptr, false);
  EXPECT_EQ(ModelGetLinkPointPosition(simple, 0, &p), 0);

  ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Later.mdx", desc));
  // Without 0x8000 the model is still waiting after the create. The assertion below makes sure of
  // that, because the refusal of point 21 means something only while there is no data.
  MODELCREATEPARAMS background;
  HMODEL            loading = ModelCreate("Later.mdx", &background, &m_status);
  ASSERT_TRUE(loading && !Loaded(loading));
  EXPECT_EQ(ModelGetLinkPointPosition(loading, 21, &p), 0) << "not loaded yet";
  ASSERT_TRUE(ModelFilesLoadAll());
  // The same handle and the same id answer once the load is done, so the earlier refusal came from
  // the missing data and left nothing behind.
  EXPECT_EQ(ModelGetLinkPointPosition(loading, 21, &p), 1);
  EXPECT_TRUE(p == pivot21);
  HandleClose(loading);
  HandleClose(simple);
  HandleClose(noHead);
  HandleClose(head);
}

}  // namespace
