// MDLGen: model fixtures for tests, tools and benchmarks. A byte-level builder of binary model
// files (any section, any size, broken on purpose), and named models built as MDLDATA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MDLDATA;

// ---- byte-level builder ----------------------------------------------------------------------
class MDLBytes {
public:
  MDLBytes&                   Magic()                             { return Raw("MDLX", 4); }
  MDLBytes&                   Tag(const char* tag)                { return Raw(tag, 4); }
  MDLBytes&                   U8(uint8_t v)                       { return Raw(&v, 1); }
  MDLBytes&                   U32(uint32_t v)                     { return Raw(&v, 4); }
  MDLBytes&                   I32(int32_t v)                      { return Raw(&v, 4); }
  MDLBytes&                   U64(uint64_t v)                     { return Raw(&v, 8); }
  MDLBytes&                   F32(float v)                        { return Raw(&v, 4); }
  MDLBytes&                   Zeros(size_t n)                     { m_data.resize(m_data.size() + n); return *this; }
  // A fixed-width text field: the characters (at most width), then zeros.
  MDLBytes&                   Text(const char* text, size_t width);
  MDLBytes&                   Raw(const void* data, size_t n);
  MDLBytes&                   Raw(const MDLBytes& other)          { return Raw(other.Data(), other.Size()); }
  // Tag, the data's size and the data.
  MDLBytes&                   Section(const char* tag, const MDLBytes& data);

  const uint8_t*              Data() const                        { return m_data.data(); }
  size_t                      Size() const                        { return m_data.size(); }
  const std::vector<uint8_t>& Vector() const                      { return m_data; }

  // A track chunk: tag, count, interpolation type, global sequence, then the keys' bytes.
  static MDLBytes             Track(const char* tag, uint32_t count, uint32_t type, int32_t globalSeq,
                                    const MDLBytes& keys);
  // A node record: its size (96 + chunks), name, ids, flags, then the chunks.
  static MDLBytes             Node(const char* name, uint32_t objectId, int32_t parent, uint32_t flags,
                                   const MDLBytes& chunks = MDLBytes());
  // The 373 bytes of a "MODL" section's data.
  static MDLBytes             Model(const char* name, const char* animationFile, float radius,
                                    const float minimum[3], const float maximum[3], uint8_t flags,
                                    uint32_t nodes);

private:
  std::vector<uint8_t>        m_data;
};

// ---- named models ----------------------------------------------------------------------------
// "empty": a fresh record. "header": the version and model sections filled. "cube": one bone,
// texture, material and geoset of 24 vertices. "skinned": every section of geometry and
// skeleton with tracks of every interpolation type (see MDLGen.cpp). "effects": lights, both
// kinds of particle emitters, ribbons, cameras and events. "collision": the collision mesh and a
// hit-test shape of each kind. "animfile": effects and collision naming an animation file.
// "scene": a glue screen's stage (floor, backdrop, light, camera 0) with link points 0 and 1 on
// bones 0 and 1. "character": a standing figure of skin and tinted cloth with two hair styles
// (selection groups 1 and 2), two units tall, triangles only. "cursor": the interface's pointer,
// a textured quad sized in interface units. "tree": a trunk and two cones of leaves on one bone,
// about 11 units high, one texture ("Textures\Tree.blp": bark left, leaves right).
// Values are exact in text, but for the box corners of "scene" and "character", which are sums.
bool                          MDLGenBuild(const char* name, MDLDATA* mdldata);
const char* const*            MDLGenModelNames();   // null-terminated

// ---- models described by what their users need --------------------------------------------
// One bone, moving up through every sequence. The textures: a plain one (empty path), then one
// per replaceable id, each shown by a layer of the first material. Each geoset is a small
// triangle in its selection group, with a material of its own (the first for the first geoset),
// so that merging joins none. Named bones hang from the root. Each attachment node hangs from the bone, with its id and the
// model it names ("" for none); lights are omnidirectional. Sequences last 1000 ms each, 100 ms
// apart, and loop unless named in nonLooping. Cameras (named "Camera<n>" unless given a name): an eye and a target, each moved by its
// linear keys (ms, offset) from the fixed point, and a constant roll.
struct MDLGENCAMERA {
  float                                         position[3] = {};
  float                                         target[3]   = {};
  std::vector<std::pair<uint32_t, std::vector<float>>> positionKeys;   // (time, x y z)
  std::vector<std::pair<uint32_t, std::vector<float>>> targetKeys;
  float                                         roll        = 0.0f;
  std::string                                   name;        // "" for "Camera<n>"
};
struct MDLGENDESC {
  std::vector<uint32_t>                         geosets;
  std::vector<std::string>                      sequences{"Stand"};
  std::vector<std::string>                      nonLooping;
  std::vector<uint32_t>                         replaceables;
  std::vector<std::pair<uint32_t, std::string>> attachments;
  std::vector<std::string>                      bones;   // named bones under the root, without keys
  uint32_t                                      lights = 0;
  std::vector<MDLGENCAMERA>                     cameras;
};
void                          MDLGenDescribed(const MDLGENDESC& desc, MDLDATA* mdldata);

// ---- large fixtures --------------------------------------------------------------------------
// A geometry-heavy model of about the given binary size: the cube with many large geosets.
void                          MDLGenGeometry(MDLDATA* mdldata, size_t bytes);
// A track-heavy model of about the given binary size: the effects with many bones of rotation
// keys and lights of intensity keys.
void                          MDLGenTracks(MDLDATA* mdldata, size_t bytes);
// A binary file of about the given size: the header sections, then sections of a tag no reader
// knows.
MDLBytes                      MDLGenLargeBinary(size_t bytes);
// A text model of about the given size, almost all numbers (tracks of keys in a block); the
// numbers also go to *numbers when given.
std::string                   MDLGenNumberText(size_t bytes, std::vector<std::string>* numbers);
