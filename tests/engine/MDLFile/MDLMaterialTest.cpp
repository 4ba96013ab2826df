/*
 * Covers how material and layer records are sized, read from binary, read from text and written
 * back as text. Byte helpers nest from the inside out: layer fields go into a layer, layers into a
 * material, materials into an MTLS section, and the size word of each layer and material is worked
 * out from what it wraps. A test can skew one of these sizes to break a single level and check
 * which level reports it. Other tests fill an MDLDATA directly and compare what the writers make
 * of it.
 */
#include "MDLFile/MDLMaterial.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct MaterialTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// Materials are added until the index exists, so AddLayer(&data, 1) on empty data also makes
// material 0, with no layers. Calling again with the same index adds a second layer to the same
// material.
MDLTEXLAYER* AddLayer(MDLDATA* data, uint32_t material) {
  while (data->materials.Count() <= material)
    data->materials.New();
  return data->materials[material].layers.New();
}

// Sets the number of keys but fills in no times or values; tests that use it depend on the count
// and the interpolation type, which decide the record size.
void AddAlphaKeys(MDLTEXLAYER* layer, int32_t type, uint32_t n) {
  layer->alpha.interpolationType = type;
  layer->alpha.keys.SetCount(n);
}

// The fixed part of a layer record after its size word.
MDLBytes LayerFields(uint32_t filter, uint32_t flags, uint32_t texture, int32_t anim, int32_t coord, float alpha) {
  // Six fields of 4 bytes each, 24 in all.
  return MDLBytes().U32(filter).U32(flags).U32(texture).I32(anim).I32(coord).F32(alpha);
}

// The size word counts itself, so a layer without chunks says 4 + 24 = 28. sizeSlack changes what
// the word claims without adding bytes: with 4 it claims 32 while 28 are there.
MDLBytes Layer(const MDLBytes& fields, const MDLBytes& chunks, int32_t sizeSlack = 0) {
  return MDLBytes().U32((uint32_t)(4 + fields.Size() + chunks.Size() + sizeSlack)).Raw(fields).Raw(chunks);
}

// The 12 covers the size word, the priority and the layer count. layerCount is given apart from
// the layer bytes so that the two can disagree.
MDLBytes Material(int32_t priority, uint32_t layerCount, const MDLBytes& layers, int32_t sizeSlack = 0) {
  return MDLBytes().U32((uint32_t)(12 + layers.Size() + sizeSlack)).I32(priority).U32(layerCount).Raw(layers);
}

// The second word is the place of the animated layer count. The 99 matches no test's layers, and
// sections built here still read successfully, so the reader must not depend on it.
MDLBytes Mtls(uint32_t count, const MDLBytes& materials) {
  return MDLBytes().Section("MTLS", MDLBytes().U32(count).U32(99).Raw(materials));
}

}  // namespace

// A layer is 28 fixed bytes, and a track adds a 16-byte header plus its keys. A linear alpha key
// is a time and a value, 8 bytes, giving 28 + 16 + 2 * 8 = 60. A Hermite key also carries two
// tangents, 16 bytes, giving 28 + 16 + 2 * 16 = 76.
TEST_F(MaterialTest, RecordSizes) {
  MDLDATA data;
  data.materials.New();   // a material without layers
  AddAlphaKeys(AddLayer(&data, 1), MDLINTERP_LINEAR, 2);
  AddAlphaKeys(AddLayer(&data, 1), MDLINTERP_HERMITE, 2);
  const MDLTEXLAYER* linear  = &data.materials[1].layers[0];
  const MDLTEXLAYER* hermite = &data.materials[1].layers[1];
  EXPECT_EQ(MDLFileMaterialSize(data.materials[0]), 12u);
  EXPECT_EQ(MDLFileLayerSize(*linear), 60u);
  EXPECT_EQ(MDLFileLayerSize(*hermite), 76u);
  EXPECT_EQ(MDLFileMaterialSize(data.materials[1]), 12u + 60 + 76);

  // Only the third material animates: one layer, its texture ids.
  MDLDATA third;
  // Makes four layers in three materials, with one track among them. The payload is two count
  // words (8), three material heads (36), four fixed layers (112), a track header (16) and three
  // keys (24), 196 bytes together.
  AddLayer(&third, 0);
  AddLayer(&third, 1);
  AddLayer(&third, 2)->textureIdTrack.keys.SetCount(3);
  AddLayer(&third, 2);
  EXPECT_EQ(MDLFileAnimatedLayerCount(&third), 1u);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(third), "MTLS", &section));
  // Must stop the test on failure, because the next lines index the bytes directly.
  ASSERT_GE(section.size(), 8u);
  EXPECT_EQ(section[0], 3) << "the material count";
  EXPECT_EQ(section[4], 1) << "the animated layer count";
  EXPECT_EQ(section.size(), 8u + 3 * 12 + 4 * 28 + 16 + 3 * 8);

  MDLDATA back;
  CStatus status;
  // A material of 12 bytes with a layer count of 0 is a whole record, not a truncated one.
  MDLBytes file = MDLTestFile(Mtls(1, Material(0, 0, MDLBytes())));
  ASSERT_TRUE(MDLTestReadBinary(file, &back, &status)) << StatusText(status);
  ASSERT_EQ(back.materials.Count(), 1u);
  EXPECT_EQ(back.materials[0].layers.Count(), 0u);
}

TEST_F(MaterialTest, BinaryLayers) {
  // The three chunks are ordered so that the one with data comes last: the KMTF keys arrive only
  // if the empty KMTA track and the unknown tag before them are both stepped over by the right
  // number of bytes.
  MDLBytes alpha0  = MDLBytes::Track("KMTA", 0, 1, -1, MDLBytes());   // a count of 0 still has its header
  MDLBytes ids     = MDLBytes::Track("KMTF", 2, 5, 1, MDLBytes().U32(0).U32(3).U32(100).U32(4));
  // The 8 covers the size word itself and the 4 bytes after it, but not the tag.
  MDLBytes unknown = MDLBytes().Tag("KXYZ").U32(8).U32(0);
  MDLBytes layer   = Layer(LayerFields(2, MDLLAYER_WRAPWIDTH | MDLLAYER_SPHEREENVMAP, 7, 1, -1, 0.5f),
                           MDLBytes(alpha0).Raw(unknown).Raw(ids));
  MDLDATA  data;
  CStatus  status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(Mtls(1, Material(-3, 1, layer))), &data, &status)) << StatusText(status);
  ASSERT_EQ(data.materials.Count(), 1u);
  EXPECT_EQ(data.materials[0].priorityPlane, -3);
  ASSERT_EQ(data.materials[0].layers.Count(), 1u);
  const MDLTEXLAYER& l = data.materials[0].layers[0];
  EXPECT_EQ(l.filterMode, MDLFILTER_BLEND);
  EXPECT_EQ(l.shadingFlags, MDLLAYER_WRAPWIDTH | MDLLAYER_SPHEREENVMAP);
  EXPECT_EQ(l.textureId, 7u);
  EXPECT_EQ(l.textureAnimId, 1);
  EXPECT_EQ(l.coordId, -1);
  EXPECT_EQ(l.staticAlpha, 0.5f);
  EXPECT_EQ(l.alpha.Count(), 0u);
  ASSERT_EQ(l.textureIdTrack.Count(), 2u);
  EXPECT_EQ(l.textureIdTrack.globalSeqId, 1);
  // Keys lie in the file as time and value pairs, so the second pair, 100 and 4, becomes keys[1].
  EXPECT_EQ(l.textureIdTrack.keys[1].time, 100u);
  EXPECT_EQ(l.textureIdTrack.keys[1].value, 4u);

  const char* layerOver = "3|Error: Section TexLayer overran remaining buffer.\n";
  const char* matOver   = "3|Error: Section Material overran remaining buffer.\n";
  const char* allOver   = "3|Error: Section MaterialSection overran remaining buffer.\n";
  MDLBytes    fields    = LayerFields(0, 0, 0, -1, 0, 1);
  // Each case breaks one boundary, and the message names the level whose bytes ran out. The alpha
  // track claims two keys (16 bytes) but holds one (8). A layer size of 24 is below the 28 that
  // are fixed. Slack of 4 makes a layer or material claim more than its parent holds, and a stray
  // word after the last layer is refused as well. In the last case 20 bytes could not hold even
  // one layer.
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;
  } cases[] = {
    {"alpha keys past the layer",
     Mtls(1, Material(0, 1, Layer(fields, MDLBytes::Track("KMTA", 2, 0, -1, MDLBytes().U32(0).F32(1))))), layerOver},
    {"layer below its fixed part", Mtls(1, Material(0, 1, MDLBytes().U32(24).Zeros(24))), layerOver},
    {"layer past the material", Mtls(1, Material(0, 1, Layer(fields, MDLBytes(), 4))), matOver},
    {"bytes after the last layer", Mtls(1, Material(0, 1, Layer(fields, MDLBytes()).U32(0))), matOver},
    {"material past the section", Mtls(1, Material(0, 0, MDLBytes(), 4)), allOver},
    // 40 bytes whose layer count would ask for 30 GB of layers: refused before any is made.
    {"layer count past the record", Mtls(1, Material(0, 0x40000000, MDLBytes().Zeros(20))), matOver},
  };
  for (const CASE& c : cases) {
    MDLDATA d;
    CStatus s;
    // A non-fatal check, so one failing case does not hide the rest; its name tells them apart in
    // the output.
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(c.section), &d, &s)) << c.name;
    EXPECT_EQ(StatusText(s), c.status) << c.name;
  }
}

// The order of items inside a layer matters here. SphereEnvMap sets the coordinate id to -1 when
// it is read, so a CoordId 2 before it is lost, while one after it stays as 2.
TEST_F(MaterialTest, SphereMappingAndWrapFlags) {
  const char* text = "Materials 1 {\n"
                     "\tMaterial {\n"
                     "\t\tTwoSided,\n\t\tConstantColor,\n\t\tSortPrimsFarZ,\n"
                     "\t\tLayer { FilterMode Transparent, SphereEnvMap, CoordId 2, static TextureID 0, }\n"
                     "\t\tLayer { FilterMode Additive, CoordId 2, SphereEnvMap, static TextureID 0, }\n"
                     "\t\tLayer { FilterMode Modulate, WrapWidth, WrapHeight, static TextureID 0, }\n"
                     "\t}\n"
                     "}\n";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &data, &status, 1300)) << StatusText(status);
  EXPECT_TRUE(status.IsEmpty()) << StatusText(status) << "material-level words are accepted";
  ASSERT_EQ(data.materials[0].layers.Count(), 3u);
  EXPECT_EQ(data.materials[0].layers[0].coordId, 2) << "CoordId after SphereEnvMap";
  EXPECT_EQ(data.materials[0].layers[1].coordId, -1) << "CoordId before SphereEnvMap";
  EXPECT_EQ(data.materials[0].layers[2].shadingFlags, MDLLAYER_WRAPWIDTH | MDLLAYER_WRAPHEIGHT);

  // Binary keeps the wrap flags and writes -1 for sphere mapping; text keeps neither.
  std::vector<uint8_t> file = MDLTestBinary(data);
  MDLDATA              back;
  ASSERT_TRUE(MDLFileReadBinary(file.data(), (uint32_t)file.size(), &back, &status)) << StatusText(status);
  // The 2 that the first layer held in memory does not survive the binary form, because its sphere
  // mapping flag decides what is written.
  EXPECT_EQ(back.materials[0].layers[0].coordId, -1);
  EXPECT_EQ(back.materials[0].layers[2].shadingFlags, MDLLAYER_WRAPWIDTH | MDLLAYER_WRAPHEIGHT);
  std::string body = MDLTestTextBody(back);
  EXPECT_EQ(body.find("Wrap"), std::string::npos) << body;
  EXPECT_EQ(body.find("TwoSided"), std::string::npos) << "material-level words are not kept";
}

// In version 700 a bare TextureID is a plain value, with or without "static". In version 1300 the
// bare word opens a key track, so a plain value needs "static". When keys are given, textureId
// stays 0 and the ids are in the track.
TEST_F(MaterialTest, TextureIdByVersion) {
  const char* plain = "Materials { Material { Layer { TextureID 3, } } }";
  struct CASE {
    uint32_t    version;
    const char* text;
    int         ok;
    uint32_t    textureId;
    uint32_t    keys;
  } cases[] = {
    {700, plain, 1, 3, 0},
    {700, "Materials { Material { Layer { static TextureID 3, } } }", 1, 3, 0},
    {1300, plain, 0, 0, 0},
    {1300, "Materials { Material { Layer { static TextureID 3, } } }", 1, 3, 0},
    {1300, "Materials { Material { Layer { TextureID 2 { DontInterp, GlobalSeqId 4, 0: 3, 10: 5, } } } }", 1, 0, 2},
    {1300, "Materials { Material { Layer { static Alpha 0.5, static CoordId 1, TextureID { 0: 1, } } } }", 0, 0, 1},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(MDLTestReadText(c.text, &data, &status, c.version), c.ok) << c.version << " " << c.text;
    // These hold for the refused texts too: a failed read still leaves the material, the layer and
    // whatever keys were read, such as the single key of the last case.
    ASSERT_EQ(data.materials.Count(), 1u);
    ASSERT_EQ(data.materials[0].layers.Count(), 1u);
    const MDLTEXLAYER& layer = data.materials[0].layers[0];
    EXPECT_EQ(layer.textureId, c.textureId) << c.text;
    EXPECT_EQ(layer.textureIdTrack.Count(), c.keys) << c.text;
  }
  MDLDATA plainRead;
  CStatus status;
  EXPECT_FALSE(MDLTestReadText(plain, &plainRead, &status, 1300));
  // The 3 is taken as the key count of a track, so the complaint is about the comma after it,
  // where the opening brace should be.
  EXPECT_NE(StatusText(status).find("Expected \"{\", but found \",\""), std::string::npos) << StatusText(status);
}

// One material with three layers covers the choices of the text writer. WrapWidth has no output,
// an alpha of 1 is left out while 0.25 is written, and alpha keys replace the static value. Flags
// come out in the writer's order, whatever the order they were set in.
TEST_F(MaterialTest, TextWriter) {
  MDLDATA data;
  data.textures.New();
  data.materials.New()->priorityPlane = 5;
  MDLTEXLAYER* first = data.materials[0].layers.New();
  first->filterMode  = 9;   // no keyword
  first->shadingFlags = MDLLAYER_NODEPTHSET | MDLLAYER_UNSHADED | MDLLAYER_WRAPWIDTH;
  first->textureId   = 4;
  first->staticAlpha = 1.0f;
  MDLTEXLAYER* second = data.materials[0].layers.New();
  second->coordId     = 1;
  second->staticAlpha = 0.25f;
  second->textureAnimId = 2;
  MDLTEXLAYER* sphere = data.materials[0].layers.New();
  sphere->shadingFlags = MDLLAYER_SPHEREENVMAP;
  // This 3 must not show up in the text: a sphere-mapped layer gets no CoordId line.
  sphere->coordId      = 3;
  AddAlphaKeys(sphere, MDLINTERP_DONTINTERP, 1);
  // The text before the Materials block is cut off, so the comparison covers that block to the end
  // of the output.
  EXPECT_EQ(MDLTestTextBody(data).substr(MDLTestTextBody(data).find("Materials")),
            "Materials 1 {\n"
            "\tMaterial {\n"
            "\t\tPriorityPlane 5,\n"
            "\t\tLayer {\n"
            "\t\t\tFilterMode Unknown,\n"
            "\t\t\tUnshaded,\n"
            "\t\t\tNoDepthSet,\n"
            "\t\t\tstatic TextureID 4,\n"
            "\t\t\tCoordId 0,\n"          // another layer uses another set
            "\t\t}\n"
            "\t\tLayer {\n"
            "\t\t\tFilterMode None,\n"
            "\t\t\tstatic TextureID 0,\n"
            "\t\t\tTVertexAnimId 2,\n"
            "\t\t\tCoordId 1,\n"
            "\t\t\tstatic Alpha 0.25,\n"
            "\t\t}\n"
            "\t\tLayer {\n"
            "\t\t\tFilterMode None,\n"
            "\t\t\tSphereEnvMap,\n"
            "\t\t\tstatic TextureID 0,\n"
            "\t\t\tAlpha 1 {\n"
            "\t\t\t\tDontInterp,\n"
            "\t\t\t\t0: 0,\n"
            "\t\t\t}\n"
            "\t\t}\n"
            "\t}\n"
            "}\n");
  // With set 0 as the sole coordinate set in use, the CoordId line is left out; above, the first
  // layer has to state its 0 because the second uses 1.
  MDLDATA noCoords;
  AddLayer(&noCoords, 0);
  EXPECT_EQ(MDLTestTextBody(noCoords).find("CoordId"), std::string::npos);

  MDLDATA missing;
  CStatus status;
  // A missing required item is reported at error level, yet the read returns true. Callers that
  // care about such gaps must look at the status as well as the result.
  EXPECT_TRUE(MDLTestReadText("Materials { Material { PriorityPlane 1, } Material { Layer { } } }", &missing, &status));
  EXPECT_EQ(StatusText(status), "3|Error: Expected \"Layer\"\n3|Error: Expected \"TextureID\"\n");
}
