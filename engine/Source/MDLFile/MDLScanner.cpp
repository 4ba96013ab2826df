/*
 * Turns the text of a model file into a stream of token ids, with the value of each literal and
 * the characters of each token kept in the scanner. Scan is the driver: it skips blanks and
 * comments, looks at one to three characters, and hands strings, numbers and words to a
 * specialised method that starts at m_input and moves it past what it consumed. Words go through a
 * hash built from the keyword table, so the table's order and the id enum must stay in step. Token
 * and string buffers are reused, so their contents last only until a later Scan overwrites them.
 * MDLFileInitTokenTexts has to run before MDLTokenText can name punctuation.
 */
#include "MDLFile/MDLScanner.h"

#include "MDLFile/MDLFileInt.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <initializer_list>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// ---- the keyword table: entry i holds id 256 + i ---------------------------------------------
const MDLTOKENTEXT s_tokentext[MDLTOK_TABLE_SIZE] = {
  {MDLTOK_LONG, "Literal Long"},
  {MDLTOK_FLOAT, "Literal Float"},
  {MDLTOK_STRING, "Literal String"},
  {MDLTOK_VERSION, "Version"},
  {MDLTOK_MODEL, "Model"},
  {MDLTOK_SEQUENCES, "Sequences"},
  {MDLTOK_GLOBALSEQUENCES, "GlobalSequences"},
  {MDLTOK_TEXTUREANIMS, "TextureAnims"},
  {MDLTOK_TEXTURES, "Textures"},
  {MDLTOK_MATERIALS, "Materials"},
  {MDLTOK_GEOSET, "Geoset"},
  {MDLTOK_GEOSETANIM, "GeosetAnim"},
  {MDLTOK_BONE, "Bone"},
  {MDLTOK_MESH, "Mesh"},
  {MDLTOK_LIGHT, "Light"},
  {MDLTOK_HELPER, "Helper"},
  {MDLTOK_ATTACHMENT, "Attachment"},
  {MDLTOK_PIVOTPOINTS, "PivotPoints"},
  {MDLTOK_PARTICLEEMITTER, "ParticleEmitter"},
  {MDLTOK_PARTICLEEMITTER2, "ParticleEmitter2"},
  {MDLTOK_CAMERA, "Camera"},
  {MDLTOK_EVENTOBJECT, "EventObject"},
  {MDLTOK_HITTESTSHAPE, "HitTestShape"},
  {MDLTOK_COLLISIONSHAPE, "CollisionShape"},
  {MDLTOK_RIBBONEMITTER, "RibbonEmitter"},
  {MDLTOK_COLLISION, "Collision"},
  {MDLTOK_ADDITIVE, "Additive"},
  {MDLTOK_ADDALPHA, "AddAlpha"},
  {MDLTOK_ALPHA, "Alpha"},
  {MDLTOK_ALPHAKEY, "AlphaKey"},
  {MDLTOK_ALWAYSANIMATE, "AlwaysAnimate"},
  {MDLTOK_AMBCOLOR, "AmbColor"},
  {MDLTOK_AMBINTENSITY, "AmbIntensity"},
  {MDLTOK_AMBIENT, "Ambient"},
  {MDLTOK_ANIM, "Anim"},
  {MDLTOK_ANIMATIONFILE, "AnimationFile"},
  {MDLTOK_ATTACHMENTID, "AttachmentID"},
  {MDLTOK_ATTENUATION, "Attenuation"},
  {MDLTOK_ATTENUATIONSTART, "AttenuationStart"},
  {MDLTOK_ATTENUATIONEND, "AttenuationEnd"},
  {MDLTOK_BEZIER, "Bezier"},
  {MDLTOK_BILLBOARDED, "Billboarded"},
  {MDLTOK_BILLBOARDEDLOCKX, "BillboardedLockX"},
  {MDLTOK_BILLBOARDEDLOCKY, "BillboardedLockY"},
  {MDLTOK_BILLBOARDEDLOCKZ, "BillboardedLockZ"},
  {MDLTOK_BITMAP, "Bitmap"},
  {MDLTOK_BLEND, "Blend"},
  {MDLTOK_BLENDCOLORS, "BlendColors"},
  {MDLTOK_BLENDTIME, "BlendTime"},
  {MDLTOK_BONEINDICES, "BoneIndices"},
  {MDLTOK_BONEWEIGHTS, "BoneWeights"},
  {MDLTOK_BOTH, "Both"},
  {MDLTOK_BOUNDSRADIUS, "BoundsRadius"},
  {MDLTOK_BOX, "Box"},
  {MDLTOK_COLOR, "Color"},
  {MDLTOK_COLUMNS, "Columns"},
  {MDLTOK_COMPONENTSKIN, "ComponentSkin"},
  {MDLTOK_CONNECT, "Connect"},
  {MDLTOK_CONSTANTCOLOR, "ConstantColor"},
  {MDLTOK_COORDID, "CoordId"},
  {MDLTOK_CYLINDER, "Cylinder"},
  {MDLTOK_DECAYUVANIM, "DecayUVAnim"},
  {MDLTOK_DIRECTIONAL, "Directional"},
  {MDLTOK_DONTINHERIT, "DontInherit"},
  {MDLTOK_DONTINTERP, "DontInterp"},
  {MDLTOK_DRAG, "Drag"},
  {MDLTOK_DUPLICATES, "Duplicates"},
  {MDLTOK_DURATION, "Duration"},
  {MDLTOK_EMISSIONRATE, "EmissionRate"},
  {MDLTOK_EMITTERUSESMDL, "EmitterUsesMDL"},
  {MDLTOK_EMITTERUSESTGA, "EmitterUsesTGA"},
  {MDLTOK_EVENTTRACK, "EventTrack"},
  {MDLTOK_FACES, "Faces"},
  {MDLTOK_FARCLIP, "FarClip"},
  {MDLTOK_FIELDOFVIEW, "FieldOfView"},
  {MDLTOK_FILTERMODE, "FilterMode"},
  {MDLTOK_FORMATVERSION, "FormatVersion"},
  {MDLTOK_FPS, "FPS"},
  {MDLTOK_FREQUENCY, "Frequency"},
  {MDLTOK_FULLRESOLUTION, "FullResolution"},
  {MDLTOK_GEOSETID, "GeosetId"},
  {MDLTOK_GEOSETANIMID, "GeosetAnimId"},
  {MDLTOK_GLOBALSEQID, "GlobalSeqId"},
  {MDLTOK_GRAVITY, "Gravity"},
  {MDLTOK_GROUNDTRACK, "GroundTrack"},
  {MDLTOK_GROUP, "Group"},
  {MDLTOK_GROUPS, "Groups"},
  {MDLTOK_HEAD, "Head"},
  {MDLTOK_HEIGHT, "Height"},
  {MDLTOK_HEIGHTABOVE, "HeightAbove"},
  {MDLTOK_HEIGHTBELOW, "HeightBelow"},
  {MDLTOK_HERMITE, "Hermite"},
  {MDLTOK_IMAGE, "Image"},
  {MDLTOK_INITVELOCITY, "InitVelocity"},
  {MDLTOK_INTAN, "InTan"},
  {MDLTOK_INTENSITY, "Intensity"},
  {MDLTOK_INTERVAL, "Interval"},
  {MDLTOK_LATITUDE, "Latitude"},
  {MDLTOK_LONGITUDE, "Longitude"},
  {MDLTOK_LAYER, "Layer"},
  {MDLTOK_LENGTH, "Length"},
  {MDLTOK_LIFESPAN, "LifeSpan"},
  {MDLTOK_LIFESPANUVANIM, "LifeSpanUVAnim"},
  {MDLTOK_LINEAR, "Linear"},
  {MDLTOK_LINES, "Lines"},
  {MDLTOK_LINEEMITTER, "LineEmitter"},
  {MDLTOK_LINELOOP, "LineLoop"},
  {MDLTOK_LINESTRIP, "LineStrip"},
  {MDLTOK_MATERIAL, "Material"},
  {MDLTOK_MATERIALID, "MaterialID"},
  {MDLTOK_MATRICES, "Matrices"},
  {MDLTOK_MAXIMUMEXTENT, "MaximumExtent"},
  {MDLTOK_MINIMUMEXTENT, "MinimumExtent"},
  {MDLTOK_MODELSPACE, "ModelSpace"},
  {MDLTOK_MODULATE, "Modulate"},
  {MDLTOK_MODULATE2X, "Modulate2x"},
  {MDLTOK_MOVESPEED, "MoveSpeed"},
  {MDLTOK_MULTIPLE, "Multiple"},
  {MDLTOK_NEARCLIP, "NearClip"},
  {MDLTOK_NODEPTHTEST, "NoDepthTest"},
  {MDLTOK_NODEPTHSET, "NoDepthSet"},
  {MDLTOK_NONE, "None"},
  {MDLTOK_NONLOOPING, "NonLooping"},
  {MDLTOK_NORMALS, "Normals"},
  {MDLTOK_NUMATTACHMENTS, "NumAttachments"},
  {MDLTOK_NUMBONES, "NumBones"},
  {MDLTOK_NUMEVENTS, "NumEvents"},
  {MDLTOK_NUMGEOSETS, "NumGeosets"},
  {MDLTOK_NUMGEOSETANIMS, "NumGeosetAnims"},
  {MDLTOK_NUMHELPERS, "NumHelpers"},
  {MDLTOK_NUMLIGHTS, "NumLights"},
  {MDLTOK_NUMMESHES, "NumMeshes"},
  {MDLTOK_NUMPARTICLEEMITTERS, "NumParticleEmitters"},
  {MDLTOK_NUMPARTICLEEMITTERS2, "NumParticleEmitters2"},
  {MDLTOK_NUMRIBBONEMITTERS, "NumRibbonEmitters"},
  {MDLTOK_OBJECTID, "ObjectId"},
  {MDLTOK_OMNIDIRECTIONAL, "Omnidirectional"},
  {MDLTOK_OPACITY, "Opacity"},
  {MDLTOK_OUTTAN, "OutTan"},
  {MDLTOK_PARENT, "Parent"},
  {MDLTOK_PARTICLE, "Particle"},
  {MDLTOK_PARTICLE0XKILL, "Particle0XKill"},
  {MDLTOK_PARTICLEEXTRUDE, "ParticleExtrude"},
  {MDLTOK_PARTICLEFOLLOW, "ParticleFollow"},
  {MDLTOK_PARTICLEFOLLOWPARAMS, "ParticleFollowParams"},
  {MDLTOK_PARTICLEINHERITSCALE, "ParticleInheritScale"},
  {MDLTOK_PARTICLEIVELLIN, "ParticleIVelLin"},
  {MDLTOK_PARTICLEIVELSCALE, "ParticleIVelScale"},
  {MDLTOK_PARTICLEGEOMETRYMDL, "ParticleGeometryMdl"},
  {MDLTOK_PARTICLEPROJECT, "ParticleProject"},
  {MDLTOK_PARTICLERECURSIONMDL, "ParticleRecursionMdl"},
  {MDLTOK_PARTICLEROTATION, "ParticleRotation"},
  {MDLTOK_PARTICLESCALING, "ParticleScaling"},
  {MDLTOK_PARTICLETUMBLE, "ParticleTumble"},
  {MDLTOK_PARTICLETUMBLER, "ParticleTumbleR"},
  {MDLTOK_PARTICLETWINKLEONOFF, "ParticleTwinkleOnOff"},
  {MDLTOK_PARTICLETWINKLESCALE, "ParticleTwinkleScale"},
  {MDLTOK_PARTICLEXYQUADS, "ParticleXYQuads"},
  {MDLTOK_PARTICLEZSOURCE, "ParticleZSource"},
  {MDLTOK_PARTICLEZVELONLY, "ParticleZVelOnly"},
  {MDLTOK_PATH, "Path"},
  {MDLTOK_PITCH, "Pitch"},
  {MDLTOK_PLANE, "Plane"},
  {MDLTOK_POINTS, "Points"},
  {MDLTOK_POLYGONS, "Polygons"},
  {MDLTOK_POSITION, "Position"},
  {MDLTOK_PRIORITYPLANE, "PriorityPlane"},
  {MDLTOK_PROJECT, "Project"},
  {MDLTOK_QUADS, "Quads"},
  {MDLTOK_QUADSTRIP, "QuadStrip"},
  {MDLTOK_REPLACEABLEID, "ReplaceableId"},
  {MDLTOK_REPLAY, "Replay"},
  {MDLTOK_ROLL, "Roll"},
  {MDLTOK_ROTATION, "Rotation"},
  {MDLTOK_ROWS, "Rows"},
  {MDLTOK_SCALING, "Scaling"},
  {MDLTOK_SEGMENTCOLOR, "SegmentColor"},
  {MDLTOK_SELECTIONGROUP, "SelectionGroup"},
  {MDLTOK_MAXIMUMDISTANCE, "MaximumDistance"},
  {MDLTOK_MINIMUMDISTANCE, "MinimumDistance"},
  {MDLTOK_SPHERE, "Sphere"},
  {MDLTOK_SPHEREENVMAP, "SphereEnvMap"},
  {MDLTOK_SPLINE, "Spline"},
  {MDLTOK_SORTPRIMSFARZ, "SortPrimsFarZ"},
  {MDLTOK_SORTPRIMSNEARZ, "SortPrimsNearZ"},
  {MDLTOK_SPEED, "Speed"},
  {MDLTOK_SQUIRT, "Squirt"},
  {MDLTOK_STATIC, "static"},
  {MDLTOK_TAIL, "Tail"},
  {MDLTOK_TAILGROWS, "TailGrows"},
  {MDLTOK_TAILLENGTH, "TailLength"},
  {MDLTOK_TAILDECAYUVANIM, "TailDecayUVAnim"},
  {MDLTOK_TAILUVANIM, "TailUVAnim"},
  {MDLTOK_TARGET, "Target"},
  {MDLTOK_TEAMCOLOR, "TeamColor"},
  {MDLTOK_TEXTUREID, "TextureID"},
  {MDLTOK_TEXTURESLOT, "TextureSlot"},
  {MDLTOK_TFACES, "TFaces"},
  {MDLTOK_TIME, "Time"},
  {MDLTOK_TRANSLATION, "Translation"},
  {MDLTOK_TRANSPARENT, "Transparent"},
  {MDLTOK_TRIANGLES, "Triangles"},
  {MDLTOK_TRIANGLEFAN, "TriangleFan"},
  {MDLTOK_TRIANGLESTRIP, "TriangleStrip"},
  {MDLTOK_TVERTEXANIM, "TVertexAnim"},
  {MDLTOK_TVERTEXANIMID, "TVertexAnimId"},
  {MDLTOK_TVERTICES, "TVertices"},
  {MDLTOK_TWOSIDED, "TwoSided"},
  {MDLTOK_TYPE, "Type"},
  {MDLTOK_UNFOGGED, "Unfogged"},
  {MDLTOK_UNSELECTABLE, "Unselectable"},
  {MDLTOK_UNSHADED, "Unshaded"},
  {MDLTOK_VARIATION, "Variation"},
  {MDLTOK_VERTEX, "Vertex"},
  {MDLTOK_VERTEXCOUNT, "VertexCount"},
  {MDLTOK_VERTEXGROUP, "VertexGroup"},
  {MDLTOK_VERTICES, "Vertices"},
  {MDLTOK_VISIBILITY, "Visibility"},
  {MDLTOK_WIDTH, "Width"},
  {MDLTOK_WIND, "Wind"},
  {MDLTOK_WRAPHEIGHT, "WrapHeight"},
  {MDLTOK_WRAPWIDTH, "WrapWidth"},
  {MDLTOK_YAW, "Yaw"},
  {MDLTOK_UNKNOWN, "Unknown"},
};

// One two-byte string per character code, so MDLTokenText can return a lasting pointer for
// punctuation ids. Entries are empty strings until MDLFileInitTokenTexts fills them.
char s_charText[256][2];

// ---- character classes -------------------------------------------------------------------------
enum : uint8_t { CC_OTHER = 0, CC_SPACE = 1, CC_DIGIT = 2, CC_ALPHA = 4, CC_PUNCT = 8, CC_HEX = 16 };

// Lookup from byte to class bits. The terminating zero stays CC_OTHER, which is what stops the
// class-driven loops of the scanner at the end of the text without a length check.
struct CHARCLASSES {
  uint8_t c[256];
  CHARCLASSES() {
    memset(c, CC_OTHER, sizeof c);
    for (char ch : {' ', '\t', '\n', '\f', '\r'})
      c[(uint8_t)ch] = CC_SPACE;
    for (int ch = '0'; ch <= '9'; ++ch)
      c[ch] = CC_DIGIT | CC_HEX;
    // One pass sets both cases: ch - 'a' + 'A' is the capital of the same letter.
    for (int ch = 'a'; ch <= 'z'; ++ch)
      c[ch] = c[ch - 'a' + 'A'] = CC_ALPHA;
    // Must come after the full alphabet loop, which assigns rather than ORs and would wipe the hex
    // bit from a to f.
    for (int ch = 'a'; ch <= 'f'; ++ch)
      c[ch] = c[ch - 'a' + 'A'] = CC_ALPHA | CC_HEX;
    // An underscore counts as a letter, so it can start or continue a word.
    c[(uint8_t)'_'] = CC_ALPHA;
    // A character missing from this list, and from the classes above, is dropped silently by Scan.
    // The double quote is absent because Scan handles it before it tests for punctuation.
    for (const char* p = "(){}[];,.=><!~?:+-|^&*/%"; *p; ++p)
      c[(uint8_t)*p] = CC_PUNCT;
  }
};

const CHARCLASSES s_classes;

// The cast to uint8_t keeps bytes above 127 from becoming negative indexes where char is signed.
// cls may combine several bits; one match is enough.
inline bool IsClass(char ch, uint8_t cls) { return (s_classes.c[(uint8_t)ch] & cls) != 0; }
inline bool IsDigit(char ch)              { return ch >= '0' && ch <= '9'; }
inline bool IsOctal(char ch)              { return ch >= '0' && ch <= '7'; }

// ---- keyword lookup: open addressing over the 220 keywords -------------------------------------
constexpr uint32_t KEYWORD_SLOTS = 1024;

// FNV-1a in 32 bits, with the length mixed into the starting value. Building and lookup both use
// it, so a change here affects them together.
uint32_t HashWord(const char* text, uint32_t length) {
  uint32_t h = 2166136261u ^ length;
  for (uint32_t i = 0; i < length; ++i)
    h = (h ^ (uint8_t)text[i]) * 16777619u;
  return h;
}

// Maps a word to its table index by linear probing. With 220 keywords in 1024 slots there are
// always empty slots, which is what ends every probe; the slot count must remain a power of two
// for the masking to work.
struct KEYWORDHASH {
  int16_t  slot[KEYWORD_SLOTS];   // index into s_tokentext, -1 empty
  uint8_t  length[MDLTOK_TABLE_SIZE];
  KEYWORDHASH() {
    // Filling with 0xFF bytes makes each int16_t slot -1, the empty mark.
    memset(slot, 0xFF, sizeof slot);
    // Runs over indexes 3 to 222. The three literal descriptions and "Unknown" are left out
    // because they are display texts, not words of the language; the word Unknown in a file still
    // yields MDLTOK_UNKNOWN, as a failed lookup.
    for (int32_t i = MDLTOK_STRING - MDLTOK_FIRST_TOKEN + 1; i < MDLTOK_UNKNOWN - MDLTOK_FIRST_TOKEN; ++i) {
      length[i] = (uint8_t)strlen(s_tokentext[i].text);
      uint32_t h = HashWord(s_tokentext[i].text, length[i]) & (KEYWORD_SLOTS - 1);
      // On a collision, step to the next slot and wrap from 1023 to 0. MDLTokenLookup walks the
      // same path, so entries must not be removed once placed.
      while (slot[h] >= 0)
        h = (h + 1) & (KEYWORD_SLOTS - 1);
      slot[h] = (int16_t)i;
    }
  }
};

// Built on the first call and shared by all scanners afterwards.
const KEYWORDHASH& Keywords() {
  static const KEYWORDHASH s_hash;
  return s_hash;
}

// Literals out of the float range: the C library's conversion, in the C locale.
float ConvertFloatSlow(const char* start, const char* end) {
  // The locale is created once and kept for the life of the process. It matters because plain
  // strtof follows the current locale, where the decimal separator may be a comma; that call is
  // only the fallback if newlocale fails.
  static locale_t s_c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  char text[MDLSCAN_TOKEN_LIMIT + 1];
  size_t length = (size_t)(end - start);
  memcpy(text, start, length);
  text[length] = 0;
  return s_c ? strtof_l(text, nullptr, s_c) : strtof(text, nullptr);
}

// std::from_chars ignores the locale and needs no terminator, so it can read straight from the
// source text. When the result is out of range it leaves value untouched, hence the second
// conversion: strtof gives infinity for a huge literal, which ScanNumber rejects, and zero or a
// tiny value for one too small.
float ConvertFloat(const char* start, const char* end) {
  float value = 0.0f;
  std::from_chars_result r = std::from_chars(start, end, value);
  if (r.ec == std::errc::result_out_of_range)
    return ConvertFloatSlow(start, end);
  return value;
}

}  // namespace

// ---- token texts -----------------------------------------------------------------------------

void MDLFileInitTokenTexts() {
  for (int i = 0; i < 256; ++i) {
    s_charText[i][0] = (char)i;
    s_charText[i][1] = 0;
  }
}

const char* MDLTokenText(int32_t token) {
  // The mask keeps the index inside the 256 entries: '{' maps to itself, and even MDLTOK_ERROR
  // (-2) would land on entry 254.
  if (token < MDLTOK_FIRST_TOKEN)
    return s_charText[token & 0xFF];
  if (token > MDLTOK_LAST_TOKEN)
    return "Unknown";
  // Catches a table row out of order with the enum, which would otherwise give the wrong text for
  // an id.
  YASSERT(s_tokentext[token - MDLTOK_FIRST_TOKEN].token == token);
  return s_tokentext[token - MDLTOK_FIRST_TOKEN].text;
}

// The text need not be zero-terminated, so callers can point into the source. Reaching an empty
// slot proves the word is not a keyword, since insertion would have used that slot.
int32_t MDLTokenLookup(const char* text, uint32_t length) {
  const KEYWORDHASH& k = Keywords();
  for (uint32_t h = HashWord(text, length) & (KEYWORD_SLOTS - 1); k.slot[h] >= 0; h = (h + 1) & (KEYWORD_SLOTS - 1)) {
    int16_t i = k.slot[h];
    // Comparing lengths first keeps memcmp within the keyword and stops "Geoset" from matching
    // "GeosetAnim".
    if (k.length[i] == length && !memcmp(s_tokentext[i].text, text, length))
      return s_tokentext[i].token;
  }
  return MDLTOK_UNKNOWN;
}

// ---- CMDLScanner -----------------------------------------------------------------------------

CMDLScanner::CMDLScanner(const char* text, int32_t tokenLimit)
    : m_tokenLimit(tokenLimit), m_error(0), m_line(1), m_pendingLines(0), m_token(nullptr),
      m_string(nullptr), m_text(text), m_input(text), m_end(text), m_status(nullptr) {
  YPARAMCHECK(text, "text");
  // A string token spends two characters on its quotes, and ScanString subtracts them from the
  // limit as an unsigned number.
  YPARAMCHECK(tokenLimit > 2, "tokenLimit > 2");
  m_end    = text + strlen(text);
  // Both buffers have one extra byte for the terminating zero.
  m_token  = (char*)YMemAlloc((size_t)tokenLimit + 1, __FILE__, __LINE__, 0);
  m_string = (char*)YMemAlloc((size_t)tokenLimit + 1, __FILE__, __LINE__, 0);
  m_token[0]  = 0;
  m_string[0] = 0;
  m_value.i   = 0;
}

// The source text belongs to the caller and is not freed. Pointers from GetText and a string value
// from GetValue die here with the buffers.
CMDLScanner::~CMDLScanner() {
  YMemFree(m_token, __FILE__, __LINE__, 0);
  YMemFree(m_string, __FILE__, __LINE__, 0);
}

// The status, the token limit and the buffers are kept, so the same scanner can make a second pass
// over the text.
void CMDLScanner::Reset() {
  m_input        = m_text;
  m_line         = 1;
  m_pendingLines = 0;
  m_error        = 0;
  m_token[0]     = 0;
  m_value.i      = 0;
}

// Formats into a fixed buffer first, so a message longer than 255 characters is cut. The error
// flag is not touched; only Error sets it.
void CMDLScanner::Print(const char* format, ...) {
  char    text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (m_status)
    m_status->Append(3, "Error (line %d): %s\n", m_line, text);
  else if (m_line)
    fprintf(stderr, "%d: %s\n", m_line, text);
  else
    fprintf(stderr, "%s\n", text);
}

void CMDLScanner::Error(const char* message) {
  // Passing the message through "%s" keeps percent signs in it from being read as conversions.
  Print("%s", message);
  m_error = 1;
}

// Keeps at most the token limit, so an oversized token is still available to GetText as its
// leading part.
void CMDLScanner::SetToken(const char* start, uint32_t length) {
  if (length > (uint32_t)m_tokenLimit)
    length = (uint32_t)m_tokenLimit;
  memcpy(m_token, start, length);
  m_token[length] = 0;
}

// Takes the full length of the oversized token, not the cut one, so that m_input moves past all of
// it and the next Scan starts on fresh text.
int32_t CMDLScanner::Overflow(const char* start, uint32_t length) {
  SetToken(start, length);
  m_input = start + length;
  Error("Token buffer overflow");
  return MDLTOK_ERROR;
}

// Each turn of the loop either returns a token or consumes something that yields none: a comment,
// a stray quote or an unknown character.
int32_t CMDLScanner::Scan() {
  m_error        = 0;
  m_line        += m_pendingLines;
  m_pendingLines = 0;
  for (;;) {
    const char* p = m_input;
    char        c;
    while (IsClass(c = *p, CC_SPACE)) {
      // Only line feeds count, so a carriage return and line feed pair is one line.
      m_line += c == '\n';
      ++p;
    }
    m_input = p;
    // m_input stays on the terminating zero, which is why further calls keep returning MDLTOK_EOF.
    if (!c) {
      m_token[0] = 0;
      return MDLTOK_EOF;
    }
    // A line comment ends at a carriage return or a line feed, so files with either ending read.
    if (c == '/' && p[1] == '/') {
      p += 2;
      while (*p && *p != '\r' && *p != '\n')
        ++p;
      // Stops before the line ending so that the blank-skipping loop counts it.
      m_input = p;
      continue;
    }
    if (c == '/' && p[1] == '*') {
      SkipBlockComment();
      continue;
    }
    if (c == '"') {
      int32_t token = ScanString();
      // Zero here means the opening quote was dropped, not the end of the text; scanning resumes
      // just after it.
      if (token)
        return token;
      continue;
    }
    char next = p[1];
    // A sign directly before a digit belongs to the number, so "5-3" gives the integers 5 and -3
    // with no minus token between them. p[2] is read only when p[1] is a point, so the lookahead
    // cannot pass the terminating zero.
    if (IsDigit(c) || (c == '.' && IsDigit(next)) ||
        ((c == '+' || c == '-') && (IsDigit(next) || (next == '.' && IsDigit(p[2])))))
      return ScanNumber();
    if (IsClass(c, CC_ALPHA))
      return ScanWord();
    // Advance before the class test, so that a dropped character is consumed too and the loop
    // cannot stall on it.
    m_input = p + 1;
    if (IsClass(c, CC_PUNCT)) {
      m_token[0] = c;
      m_token[1] = 0;
      return (uint8_t)c;
    }
    // Any other character is not part of the language and is dropped.
  }
}

void CMDLScanner::SkipBlockComment() {
  const char* p = m_input + 2;
  for (; *p; ++p) {
    if (*p == '\n')
      ++m_line;
    else if (*p == '*' && p[1] == '/') {
      m_input = p + 2;
      return;
    }
  }
  // Leaves m_input on the terminating zero, so Scan returns MDLTOK_EOF next. The message goes
  // through Print, so GetError stays false.
  m_input = p;
  Print("end of file in comment");
}

// A quote without a closing one is dropped; a string whose token (quotes included) runs past the
// token limit is the overflow error, whether a closing quote follows or not.
int32_t CMDLScanner::ScanString() {
  const char* open  = m_input;
  const char* text  = open + 1;
  // With a limit of 255 the text may hold 253 characters. The loop runs one index further, to find
  // a closing quote right after the last allowed character.
  uint32_t    limit = (uint32_t)m_tokenLimit - 2;   // the text between the quotes
  uint32_t    lines = 0;
  uint32_t    k = 0;
  for (; k <= limit; ++k) {
    char c = text[k];
    // There are no escapes: a backslash is an ordinary character and the next quote always ends
    // the string.
    if (c == '"')
      break;
    if (!c) {
      // Only the quote is skipped, so the words after it are scanned as ordinary tokens.
      m_input = open + 1;
      return 0;
    }
    lines += c == '\n';
  }
  if (k > limit) {
    // The loop met no terminating zero before k, so the search starts within the text. It lets the
    // whole string be skipped; with no closing quote, the rest of the text is consumed.
    const char* close = strchr(text + k, '"');
    return Overflow(open, close ? (uint32_t)(close + 1 - open) : (uint32_t)(m_end - open));
  }
  memcpy(m_string, text, k);
  m_string[k]    = 0;
  m_value.s      = m_string;
  m_pendingLines = (int32_t)lines;
  SetToken(open, k + 2);
  m_input = text + k + 1;
  return MDLTOK_STRING;
}

// Measures how far each number rule matches, then converts the longest. "0x1F" is hex 31, "017" is
// octal 15, "010.5" is a float since five characters beat three, and "089" splits into 0 and 89
// because 8 is no octal digit.
int32_t CMDLScanner::ScanNumber() {
  const char* start = m_input;
  const char* q     = start;
  bool        neg   = false;
  if (*q == '+' || *q == '-') {
    neg = *q == '-';
    ++q;
  }
  // Lengths of the matches of the four number rules, counted from q.
  uint32_t decLen = 0, hexLen = 0, octLen = 0, fltLen = 0, fltMant = 0;
  if (q[0] >= '1' && q[0] <= '9') {
    decLen = 1;
    while (IsDigit(q[decLen]))
      ++decLen;
  }
  // Without a hex digit after the x this rule fails, and "0x" is read as 0 followed by a word.
  if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && IsClass(q[2], CC_HEX)) {
    hexLen = 2;
    while (IsClass(q[hexLen], CC_HEX))
      ++hexLen;
  }
  if (q[0] == '0') {
    octLen = 1;
    while (IsOctal(q[octLen]))
      ++octLen;
  }
  uint32_t r = 0;
  while (IsDigit(q[r]))
    ++r;
  // A float needs a marker: a point, an exponent or a suffix. Bare digits leave fltLen at 0, which
  // leaves them to the integer rules.
  uint32_t intDigits = r;
  bool     marker    = false;
  if (q[r] == '.') {
    uint32_t f = r + 1;
    while (IsDigit(q[f]))
      ++f;
    // A point needs a digit on at least one side: "5." and ".5" qualify.
    if (intDigits || f > r + 1) {
      r      = f;
      marker = true;
    }
  }
  if (intDigits || marker) {
    if (q[r] == 'e' || q[r] == 'E') {
      uint32_t e = r + 1;
      if (q[e] == '+' || q[e] == '-')
        ++e;
      // An exponent counts only if digits follow; "12e" stays the integer 12, and the e begins the
      // next word.
      if (IsDigit(q[e])) {
        while (IsDigit(q[e]))
          ++e;
        r      = e;
        marker = true;
      }
    }
    // Recorded before the suffix, so the conversion sees "1.5" for "1.5f". The suffix also makes a
    // float by itself: "1f" is 1.0.
    fltMant = r;
    if (q[r] == 'f' || q[r] == 'F' || q[r] == 'd' || q[r] == 'D') {
      ++r;
      marker = true;
    }
    if (marker)
      fltLen = r;
  }
  // Longest match; on equal lengths the earlier rule (decimal, hex, octal, float) wins.
  uint32_t best = decLen;
  int      rule = 0;
  if (hexLen > best) { best = hexLen; rule = 1; }
  if (octLen > best) { best = octLen; rule = 2; }
  if (fltLen > best) { best = fltLen; rule = 3; }
  uint32_t total = (uint32_t)(q - start) + best;
  if (!best) {
    // A sign before a lone point cannot start a number; the caller checked digits follow.
    m_input    = start + 1;
    m_token[0] = *start;
    m_token[1] = 0;
    return (uint8_t)*start;
  }
  if (total > (uint32_t)m_tokenLimit)
    return Overflow(start, total);
  SetToken(start, total);
  m_input = start + total;
  if (rule == 3) {
    // std::from_chars accepts a leading minus but not a plus, so the sign is passed along only for
    // negative numbers.
    m_value.f = ConvertFloat(neg ? start : q, q + fltMant);
    // The token and m_input are already set, so the caller can read the bad literal and go on
    // scanning after it.
    if (std::isinf(m_value.f)) {
      Error("Float literal out of range");
      return MDLTOK_ERROR;
    }
    return MDLTOK_FLOAT;
  }
  uint32_t value = 0;
  // For example, 4294967295 is stored as -1 and 4294967297 as 1.
  if (rule == 0) {
    // Decimal literals wrap in 32 bits.
    for (uint32_t i = 0; i < best; ++i)
      value = value * 10u + (uint32_t)(q[i] - '0');
  } else {
    // Hex and octal literals saturate at 0xFFFFFFFF, so "0x%08X" of any value reads back.
    uint32_t first = rule == 1 ? 2 : 1;
    uint32_t shift = rule == 1 ? 4 : 3;
    uint64_t wide  = 0;
    // Stopping at the first value over 32 bits keeps the 64-bit accumulator from overflowing
    // however many digits follow.
    for (uint32_t i = first; i < best && wide <= 0xFFFFFFFFull; ++i) {
      char     c = q[i];
      // OR with 0x20 turns a capital into its small letter, so 'F' and 'f' both give 15.
      uint32_t d = IsDigit(c) ? (uint32_t)(c - '0') : (uint32_t)((c | 0x20) - 'a' + 10);
      wide = (wide << shift) | d;
    }
    value = wide > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)wide;
  }
  // Negating as unsigned makes -2147483648 work, whose magnitude does not fit in int32_t.
  m_value.i = (int32_t)(neg ? 0u - value : value);
  return MDLTOK_LONG;
}

// Scan has already checked that the first character is a letter or underscore, so counting starts
// at 1. Digits may follow, which keeps "ParticleEmitter2" in one piece.
int32_t CMDLScanner::ScanWord() {
  const char* start  = m_input;
  uint32_t    length = 1;
  while (IsClass(start[length], CC_ALPHA | CC_DIGIT))
    ++length;
  if (length > (uint32_t)m_tokenLimit)
    return Overflow(start, length);
  SetToken(start, length);
  m_input = start + length;
  // A word that is no keyword returns MDLTOK_UNKNOWN, and GetText still gives its spelling. The
  // value is left as the last literal set it.
  return MDLTokenLookup(start, length);
}
