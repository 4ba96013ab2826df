/*
 * Checks keyframe tracks for floats, vectors, colours, quaternions and integers. RoundTrips fills
 * a track, sends it through the binary and the text form and compares both results, with overloads
 * of MakeValue, Fill, ExpectNear and Compare supplying what differs by key type. Further tests
 * take the parts singly: the 64-bit packing of rotations, tracks whose counts exceed their input,
 * the text syntax and its messages, and the choice between a static constant and a track.
 */
#include "MDLFile/MDLKeyframe.h"

#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextWriter.h"

#include "MDLTestSupport.h"
#include "YMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using NQuillan::C3Color;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

namespace {

// ---- per key type: a value for key i and a comparison ----------------------------------------------
void MakeValue(float& v, int i)         { v = 0.5f * i - 1.25f; }
void MakeValue(C3Vector& v, int i)      { v = C3Vector(i + 0.5f, -2.0f * i, 1e-3f * i); }
void MakeValue(C3Color& v, int i)       { v = C3Color(0.1f * i, 0.2f, 1.0f - 0.1f * i); }
// The axis (0.6, 0.8, 0) has length 1, so the quaternion is a unit one. Fill asks for i up to 4,
// an angle of 1.1, where the cosine is still positive; a negative w would come back from packing
// with all signs turned.
void MakeValue(C4Quaternion& v, int i) {
  float a = 0.3f + 0.2f * i, c = std::cos(a), s = std::sin(a);
  v.Set(s * 0.6f, s * 0.8f, 0.0f, c);   // unit, w > 0
}

void ExpectNear(float a, float b)                           { EXPECT_NEAR(a, b, 1e-5f); }
void ExpectNear(const C3Vector& a, const C3Vector& b)       { ExpectNear(a.x, b.x); ExpectNear(a.y, b.y); ExpectNear(a.z, b.z); }
void ExpectNear(const C3Color& a, const C3Color& b)         { ExpectNear(a.b, b.b); ExpectNear(a.g, b.g); ExpectNear(a.r, b.r); }
void ExpectNear(const C4Quaternion& a, const C4Quaternion& b) {
  // Packing keeps 20 bits of each component.
  EXPECT_NEAR(a.x, b.x, 2e-6f);
  EXPECT_NEAR(a.y, b.y, 2e-6f);
  EXPECT_NEAR(a.z, b.z, 2e-6f);
  // w is not stored but worked out from x, y and z, which magnifies their rounding errors when w
  // is small. Hence the wider tolerance.
  EXPECT_NEAR(a.w, b.w, 2e-3f);
}

// Type 1 gets a global sequence and the others -1, so both kinds pass through each form. The
// tangents are the values of the next two indices, which makes a mix-up of value, inTan and outTan
// show in the comparison.
template <class T> void Fill(MDLTRACK<MDLKEYFRAME<T>>& track, int type) {
  track.interpolationType = type;
  track.globalSeqId       = type == 1 ? 4 : -1;
  for (int i = 0; i < 3; ++i) {
    MDLKEYFRAME<T>* key = track.keys.New();
    key->time = 100u * i + 7u;
    MakeValue(key->value, i);
    MakeValue(key->inTan, i + 1);
    MakeValue(key->outTan, i + 2);
  }
}

void Fill(MDLINTTRACK& track, int type) {
  track.globalSeqId = type == 1 ? 4 : -1;
  for (uint32_t i = 0; i < 3; ++i) {
    MDLINTKEY* key = track.keys.New();
    key->time  = 100u * i + 7u;
    // These values lie above the signed 32-bit range, so a reader or writer that treated them as
    // signed would fail.
    key->value = 0xFFFFFFF0u + i;
  }
}

template <class T> void Compare(const MDLTRACK<MDLKEYFRAME<T>>& a, const MDLTRACK<MDLKEYFRAME<T>>& b) {
  EXPECT_EQ(a.interpolationType, b.interpolationType);
  EXPECT_EQ(a.globalSeqId, b.globalSeqId);
  ASSERT_EQ(a.Count(), b.Count());
  // Below Hermite neither form stores tangents, so those that Fill set are lost on the way and
  // must not be compared.
  bool tangents = a.interpolationType >= MDLINTERP_HERMITE;
  for (uint32_t i = 0; i < a.Count(); ++i) {
    EXPECT_EQ(a.keys[i].time, b.keys[i].time);
    ExpectNear(a.keys[i].value, b.keys[i].value);
    if (tangents) {
      ExpectNear(a.keys[i].inTan, b.keys[i].inTan);
      ExpectNear(a.keys[i].outTan, b.keys[i].outTan);
    }
  }
}

// Integer keys have no tangents, and the interpolation type is left out of the comparison since
// Fill does not set it for them.
void Compare(const MDLINTTRACK& a, const MDLINTTRACK& b) {
  EXPECT_EQ(a.globalSeqId, b.globalSeqId);
  ASSERT_EQ(a.Count(), b.Count());
  for (uint32_t i = 0; i < a.Count(); ++i) {
    EXPECT_EQ(a.keys[i].time, b.keys[i].time);
    EXPECT_EQ(a.keys[i].value, b.keys[i].value);
  }
}

// keySizes gives the expected bytes of one binary key for each interpolation type from 0 to 3.
template <class K> void RoundTrips(const char* label, const uint32_t keySizes[4]) {
  MDLFileInitialize();
  for (int type = 0; type < 4; ++type) {
    SCOPED_TRACE(std::string(label) + " interpolation " + std::to_string(type));
    MDLTRACK<K> track;
    Fill(track, type);
    EXPECT_EQ(MDLKeySize<K>(type), keySizes[type]);

    CMDLBuffer out;
    MDLFileWriteTrack(out, MDLTag("KTST"), track);
    // The 16 bytes are the tag, the key count, the interpolation type and the global sequence id,
    // four bytes each. Three Hermite vector keys therefore give 16 + 3 * 40 = 136.
    ASSERT_EQ(out.WritePos(), 16 + 3 * keySizes[type]);
    EXPECT_EQ(MDLFileTrackSize(track), out.WritePos());
    // The track reader starts at the key count, so the four bytes of the tag are skipped, as if a
    // caller had already read them to pick the track.
    CMDLBuffer  in(out.Data() + 4, out.WritePos() - 4);
    MDLTRACK<K> binary;
    ASSERT_TRUE(MDLFileReadTrack(in, &binary));
    // Nothing may be left over: in a real section the next chunk starts right behind the last key.
    EXPECT_EQ(in.Bytes(), 0u);
    Compare(track, binary);

    CMDLTextBuffer text;
    MDLFileWriteTextTrack(text, "\t", MDLTOK_TRANSLATION, track);
    TextReaderFixture f(text.Data());
    // The keyword has to be taken from the reader first, because MDLFileReadTextTrack begins with
    // the key count behind it.
    EXPECT_EQ(f.m_reader.NextToken(), MDLTOK_TRANSLATION);
    MDLTRACK<K> parsed;
    EXPECT_TRUE(MDLFileReadTextTrack(f.m_reader, &parsed)) << text.Data() << StatusText(f.m_status);
    EXPECT_TRUE(f.m_status.IsEmpty());
    Compare(track, parsed);
  }
}

}  // namespace

TEST(MDLKeyframe, EveryKeyTypeRoundTripsInBothForms) {
  // A key is a 4-byte time and one value, or three values with tangents: 4 + 12 = 16 and 4 + 36 =
  // 40 for a vector. A quaternion packs into 8 bytes, giving 12 and 28. Integer keys stay at 8
  // throughout.
  const uint32_t floats[4] = {8, 8, 16, 16}, vectors[4] = {16, 16, 40, 40}, quats[4] = {12, 12, 28, 28},
                 ints[4] = {8, 8, 8, 8};
  RoundTrips<MDLKEYFRAME<float>>("float", floats);
  RoundTrips<MDLKEYFRAME<C3Vector>>("vector", vectors);
  RoundTrips<MDLKEYFRAME<C3Color>>("colour", vectors);
  RoundTrips<MDLKEYFRAME<C4Quaternion>>("quaternion", quats);
  RoundTrips<MDLINTKEY>("integer", ints);
}

TEST(MDLKeyframe, PackedQuaternions) {
  C4Quaternion q;
  // This is the identity with its sign turned. It is negated before packing, which leaves x, y and
  // z at zero and so a packed value of 0.
  q.Set(0.0f, 0.0f, 0.0f, -1.0f);
  EXPECT_EQ(MDLPackQuaternion(q), 0u);
  EXPECT_EQ(MDLUnpackQuaternion(0), C4Quaternion()) << "the identity";

  q.Set(0.6f, 0.0f, 0.0f, 0.8f);
  uint64_t packed = MDLPackQuaternion(q);
  // x sits in the top 22 bits, scaled by 2^21: 0.6 * 2097152 is about 1258291.2, stored as
  // 1258291. y and z share the 42 bits below.
  EXPECT_EQ(packed >> 42, 1258291u);
  EXPECT_EQ(packed & ((1ull << 42) - 1), 0u);
  C4Quaternion back = MDLUnpackQuaternion(packed);
  EXPECT_NEAR(back.x, 0.6f, 1e-6f);
  EXPECT_NEAR(back.w, 0.8f, 1e-5f);

  // w < 0 stores the negated quaternion: the same rotation.
  q.Set(-0.6f, 0.0f, 0.0f, -0.8f);
  EXPECT_EQ(MDLPackQuaternion(q), packed);

  // +-1 wraps to the opposite extreme, w 0: the same half-turn.
  struct CASE {
    float        x, y, z;
    // The constructor takes w first, so the first row expects x = -1. An x of 1 scales to 2^21,
    // one more than a signed 22-bit field can hold, and its bits read back as -1.
    C4Quaternion expected;
  } extremes[] = {
    {1.0f, 0.0f, 0.0f, C4Quaternion(0.0f, -1.0f, 0.0f, 0.0f)},
    {0.0f, 1.0f, 0.0f, C4Quaternion(0.0f, 0.0f, -1.0f, 0.0f)},
    {0.0f, 0.0f, -1.0f, C4Quaternion(0.0f, 0.0f, 0.0f, -1.0f)},
  };
  for (const CASE& c : extremes) {
    q.Set(c.x, c.y, c.z, 0.0f);
    EXPECT_EQ(MDLUnpackQuaternion(MDLPackQuaternion(q)), c.expected) << c.x << " " << c.y << " " << c.z;
  }

  // A damaged value (x and y near 1) has no real w: 0, and nothing fatal.
  uint64_t damaged = (0x1FFFFFull << 42) | (0x0FFFFFull << 21);
  // Has to exist before the unpack, so that a report made during it would be caught.
  ReportCapture capture;
  C4Quaternion  d = MDLUnpackQuaternion(damaged);
  EXPECT_EQ(d.w, 0.0f);
  EXPECT_TRUE(capture.Reports().empty());
}

// A rotation track's reader unpacks its keys in pairs: every key must come out bit for bit as
// MDLUnpackQuaternion gives it alone, with and without tangents, for odd and even counts, and for
// packed values at the edges (zero, w just above and below 0, values with no real w).
TEST(MDLKeyframe, ReadRotationKeysMatchTheSingleUnpack) {
  std::vector<uint64_t> packed = {0, ~0ull, 1ull << 63, (0x1FFFFFull << 42) | (0x0FFFFFull << 21),
                                  0x3FFFFFull << 42, 0x200000ull << 42, (0x100000ull << 21) | 0x100000ull};
  C4Quaternion q;
  // These need not be unit quaternions, as both sides of the later comparison start from the same
  // packed value.
  for (float x : {0.0f, 0.5f, 0.70710677f, 0.9999f, 1.0f}) {
    q.Set(x, std::sqrt(std::max(0.0f, 1.0f - x * x)) * 0.5f, 0.0f, 0.5f);
    packed.push_back(MDLPackQuaternion(q));
  }
  // A fixed start value gives the same 200 numbers on every run, so a failure can be repeated.
  uint64_t random = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 200; ++i) {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    packed.push_back(random);
  }
  for (uint32_t type : {1u, 2u}) {
    // With three values to a key even a count of 1 leaves an odd value behind the last pair. The
    // largest run takes 66 * 3 = 198 of the 212 packed values.
    for (uint32_t count : {1u, 2u, 3u, 66u}) {
      uint32_t             per = type == 2 ? 3 : 1;
      // The 12 bytes are the track header without its tag: count, type and a global sequence id of
      // -1.
      std::vector<uint8_t> bytes(12);
      int32_t              none = -1;
      memcpy(&bytes[0], &count, 4);
      memcpy(&bytes[4], &type, 4);
      memcpy(&bytes[8], &none, 4);
      for (uint32_t k = 0; k < count; ++k) {
        uint32_t time = 100 * k;
        // The 4-byte time in front of the 8-byte values puts keys 12 or 28 bytes apart, so the
        // packed values cannot all lie on 8-byte boundaries.
        bytes.insert(bytes.end(), (uint8_t*)&time, (uint8_t*)&time + 4);
        for (uint32_t v = 0; v < per; ++v) {
          uint64_t p = packed[(k * per + v) % packed.size()];
          bytes.insert(bytes.end(), (uint8_t*)&p, (uint8_t*)&p + 8);
        }
      }
      MDLQUATTRACK track;
      CMDLBuffer   in(bytes.data(), (uint32_t)bytes.size());
      ASSERT_TRUE(MDLFileReadTrack(in, &track)) << type << " " << count;
      ASSERT_EQ(track.Count(), count);
      EXPECT_EQ(in.Bytes(), 0u);
      for (uint32_t k = 0; k < count; ++k) {
        const MDLKEYFRAME<C4Quaternion>& key = track.keys[k];
        EXPECT_EQ(key.time, 100 * k);
        // The order in the file is value, inTan, outTan; the index v matches the one used to write
        // the bytes.
        const C4Quaternion* got[3] = {&key.value, &key.inTan, &key.outTan};
        for (uint32_t v = 0; v < per; ++v) {
          C4Quaternion alone = MDLUnpackQuaternion(packed[(k * per + v) % packed.size()]);
          // memcmp compares the bits, so it also tells 0 from -0, which operator== on floats would
          // accept as equal.
          EXPECT_EQ(memcmp(got[v], &alone, sizeof alone), 0) << "type " << type << " key " << k << " value " << v;
        }
      }
    }
  }
}

// The count must be checked against the bytes present before memory is taken for the keys. Two
// vector keys without tangents need 32 bytes, so 31 fail. 0x10000000 Hermite keys of 40 bytes come
// to 0x280000000, which no longer fits in 32 bits, so the check must not wrap. Type 3 has
// tangents, while the unknown type 7 is read without them.
TEST(MDLKeyframe, BinaryTracksAreBoundedByTheirInput) {
  struct CASE {
    const char* name;
    uint32_t    count, type, keyBytes;
    bool        ok;
  } cases[] = {
    {"count 0",                       0,           2, 0,   false},
    {"keys past the end",             2,           0, 31,  false},
    {"keys exactly there",            2,           0, 32,  true},
    {"huge count of Hermite keys",    0x10000000u, 2, 40,  false},
    {"tangents by type 3",            1,           3, 40,  true},
    {"no tangents by an odd type",    1,           7, 16,  true},
  };
  for (const CASE& c : cases) {
    std::vector<uint8_t> bytes(12 + c.keyBytes);
    memcpy(&bytes[0], &c.count, 4);
    memcpy(&bytes[4], &c.type, 4);
    int32_t none = -1;
    memcpy(&bytes[8], &none, 4);
    MDLVECTORTRACK track;
    CMDLBuffer     in(bytes.data(), (uint32_t)bytes.size());
    uint64_t       before = 0, after = 0;
    // The counter is read after the track and the buffer are built, so the difference covers the
    // read alone.
    YMemGetCallCounts(&before, nullptr);
    int ok = MDLFileReadTrack(in, &track);
    YMemGetCallCounts(&after, nullptr);
    EXPECT_EQ(ok != 0, c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(after, before) << c.name << ": nothing is allocated for keys that are not there";
      EXPECT_EQ(track.Count(), 0u) << c.name;
    }
  }
  uint8_t    shortChunk[11] = {1};
  CMDLBuffer in(shortChunk, sizeof shortChunk);
  MDLFLOATTRACK track;
  EXPECT_FALSE(MDLFileReadTrack(in, &track)) << "fewer than 12 bytes";
}

TEST(MDLKeyframe, TextTrackSyntax) {
  MDLFileInitialize();
  // The first message; an error is followed by those of the structure still open.
  struct CASE {
    const char* text;
    int         ok;
    const char* first;
  } cases[] = {
    {"3 { Linear, 0: { 1, 2, 3 }, 10: { 4, 5, 6 }, }", 1,
     "1|Warning (line 1): Expected 3 \"key frames\", but found 2\n"},
    // Without an interpolation keyword the track is Hermite and wants tangents.
    {"{ 0: { 1, 2, 3 },\n}", 0, "3|Error (line 2): Expected \"InTan\", but found \"}\"\n"},
    {"{ GlobalSeqId 2, Bezier, 5: { 1, 2, 3 }, InTan { 0, 0, 0 }, OutTan { 1, 1, 1 }, }", 1, ""},
    {"{ DontInterp, 0: 1, }", 0, "3|Error (line 1): Expected \"{\", but found \"Literal Long\"\n"},
    // Keys run in time order; two at one time make a step.
    {"{ Linear, 0: { 1, 2, 3 },\n500: { 1, 2, 3 },\n200: { 4, 5, 6 }, }", 0,
     "3|Error (line 3): Key frame 2 at time 200 comes before the time 500 of the key frame before it\n"},
    {"{ Linear, 0: { 1, 2, 3 }, 500: { 1, 2, 3 }, 500: { 4, 5, 6 }, }", 1, ""},
    {"{ Linear,\n0: { 1, 1e39, 3 }, }", 0, "3|Error (line 2): Float literal out of range\n"},
  };
  for (const CASE& c : cases) {
    TextReaderFixture f(c.text);
    MDLVECTORTRACK    track;
    EXPECT_EQ(MDLFileReadTextTrack(f.m_reader, &track), c.ok) << c.text;
    std::vector<std::string> lines = StatusLines(f.m_status);
    // Only the first line is compared, since the messages that follow an error depend on how many
    // blocks were open.
    EXPECT_EQ(lines.empty() ? "" : lines[0], c.first) << c.text;
  }
  // Only the id matters here. The key has neither an interpolation keyword nor tangents, so the
  // result of the read is not looked at.
  TextReaderFixture f("{ GlobalSeqId 1, 3: { 1, 2, 3 }, }");
  MDLVECTORTRACK    track;
  MDLFileReadTextTrack(f.m_reader, &track);
  EXPECT_EQ(track.globalSeqId, 1);

  // Integer keys stand without braces and may use the full unsigned range; 4294967295 would not
  // fit a signed 32-bit value.
  TextReaderFixture ints("2 { DontInterp, GlobalSeqId 0, 0: 4294967295, 33: 2, }");
  MDLINTTRACK       slots;
  EXPECT_TRUE(MDLFileReadTextTrack(ints.m_reader, &slots)) << StatusText(ints.m_status);
  ASSERT_EQ(slots.Count(), 2u);
  EXPECT_EQ(slots.keys[0].value, 0xFFFFFFFFu);
  EXPECT_EQ(slots.keys[1].time, 33u);
}

TEST(MDLKeyframe, TextRotationsAreNormalised) {
  MDLFileInitialize();
  // Text gives x, y, z, w. The first key has length 2 and becomes z = 1; the second has length 0,
  // which cannot be divided out.
  TextReaderFixture f("{ Linear, 0: { 0, 0, 2, 0 }, 5: { 0, 0, 0, 0 }, }");
  MDLQUATTRACK      track;
  ASSERT_TRUE(MDLFileReadTextTrack(f.m_reader, &track));
  ASSERT_EQ(track.Count(), 2u);
  EXPECT_EQ(track.keys[0].value, C4Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(track.keys[1].value, C4Quaternion()) << "a zero-length rotation is the identity";
}

TEST(MDLKeyframe, StaticConstantsOrTracks) {
  MDLFileInitialize();
  MDLFLOATTRACK  alpha;
  float          constant = 0.75f;
  CMDLTextBuffer out;
  // The track has no keys yet, so the constant is written on a static line.
  MDLFileWriteTextTrackOrStatic(out, "\t", MDLTOK_ALPHA, alpha, &constant, 1);
  EXPECT_STREQ(out.Data(), "\tstatic Alpha 0.75,\n");

  TextReaderFixture f(out.Data());
  const char*       text;
  int               isStatic = 0;
  // The first token is the word static here. MDLFileReadTextStatic takes it, sets the flag and
  // returns the keyword behind it, leaving the value unread for ReadFloat.
  int32_t           token    = f.m_reader.NextToken(&text);
  EXPECT_EQ(MDLFileReadTextStatic(f.m_reader, token, &text, &isStatic), MDLTOK_ALPHA);
  EXPECT_TRUE(isStatic);
  EXPECT_EQ(f.m_reader.ReadFloat(), 0.75f);

  alpha.interpolationType      = MDLINTERP_LINEAR;
  // One key is enough to make the writer use the track and ignore the constant.
  alpha.keys.New()->value      = 1;
  CMDLTextBuffer animated;
  MDLFileWriteTextTrackOrStatic(animated, "\t", MDLTOK_ALPHA, alpha, &constant, 1);
  EXPECT_STREQ(animated.Data(), "\tAlpha 1 {\n\t\tLinear,\n\t\t0: 1,\n\t}\n");
  TextReaderFixture g(animated.Data());
  token = g.m_reader.NextToken(&text);
  EXPECT_EQ(MDLFileReadTextStatic(g.m_reader, token, &text, &isStatic), MDLTOK_ALPHA);
  // isStatic still held 1 from the call above, so the function must also clear it when the word
  // static is absent.
  EXPECT_FALSE(isStatic);
}
