// MDLScanner: the lexical layer of text model files. Token ids, the keyword table with the
// texts of every token, and CMDLScanner, which cuts a NUL-terminated text into tokens by the
// longest match (a keyword beats an identifier of the same length).
#pragma once

#include <cstdint>

class CStatus;

// ---- token ids -------------------------------------------------------------------------------
// 1..255 are single punctuation characters (the id is the character code).
enum : int32_t {
  MDLTOK_ERROR                    = -2,    // token longer than the limit, or a float literal out of range
  MDLTOK_EOF                      = 0,
  MDLTOK_FIRST_TOKEN              = 256,
  MDLTOK_LONG                     = 256,   // integer literal
  MDLTOK_FLOAT                    = 257,   // float literal
  MDLTOK_STRING                   = 258,   // string literal
  MDLTOK_VERSION                  = 259,
  MDLTOK_MODEL                    = 260,
  MDLTOK_SEQUENCES                = 261,
  MDLTOK_GLOBALSEQUENCES          = 262,
  MDLTOK_TEXTUREANIMS             = 263,
  MDLTOK_TEXTURES                 = 264,
  MDLTOK_MATERIALS                = 265,
  MDLTOK_GEOSET                   = 266,
  MDLTOK_GEOSETANIM               = 267,
  MDLTOK_BONE                     = 268,
  MDLTOK_MESH                     = 269,
  MDLTOK_LIGHT                    = 270,
  MDLTOK_HELPER                   = 271,
  MDLTOK_ATTACHMENT               = 272,
  MDLTOK_PIVOTPOINTS              = 273,
  MDLTOK_PARTICLEEMITTER          = 274,
  MDLTOK_PARTICLEEMITTER2         = 275,
  MDLTOK_CAMERA                   = 276,
  MDLTOK_EVENTOBJECT              = 277,
  MDLTOK_HITTESTSHAPE             = 278,
  MDLTOK_COLLISIONSHAPE           = 279,
  MDLTOK_RIBBONEMITTER            = 280,
  MDLTOK_COLLISION                = 281,
  MDLTOK_ADDITIVE                 = 282,
  MDLTOK_ADDALPHA                 = 283,
  MDLTOK_ALPHA                    = 284,
  MDLTOK_ALPHAKEY                 = 285,
  MDLTOK_ALWAYSANIMATE            = 286,
  MDLTOK_AMBCOLOR                 = 287,
  MDLTOK_AMBINTENSITY             = 288,
  MDLTOK_AMBIENT                  = 289,
  MDLTOK_ANIM                     = 290,
  MDLTOK_ANIMATIONFILE            = 291,
  MDLTOK_ATTACHMENTID             = 292,
  MDLTOK_ATTENUATION              = 293,
  MDLTOK_ATTENUATIONSTART         = 294,
  MDLTOK_ATTENUATIONEND           = 295,
  MDLTOK_BEZIER                   = 296,
  MDLTOK_BILLBOARDED              = 297,
  MDLTOK_BILLBOARDEDLOCKX         = 298,
  MDLTOK_BILLBOARDEDLOCKY         = 299,
  MDLTOK_BILLBOARDEDLOCKZ         = 300,
  MDLTOK_BITMAP                   = 301,
  MDLTOK_BLEND                    = 302,
  MDLTOK_BLENDCOLORS              = 303,
  MDLTOK_BLENDTIME                = 304,
  MDLTOK_BONEINDICES              = 305,
  MDLTOK_BONEWEIGHTS              = 306,
  MDLTOK_BOTH                     = 307,
  MDLTOK_BOUNDSRADIUS             = 308,
  MDLTOK_BOX                      = 309,
  MDLTOK_COLOR                    = 310,
  MDLTOK_COLUMNS                  = 311,
  MDLTOK_COMPONENTSKIN            = 312,
  MDLTOK_CONNECT                  = 313,
  MDLTOK_CONSTANTCOLOR            = 314,
  MDLTOK_COORDID                  = 315,
  MDLTOK_CYLINDER                 = 316,
  MDLTOK_DECAYUVANIM              = 317,
  MDLTOK_DIRECTIONAL              = 318,
  MDLTOK_DONTINHERIT              = 319,
  MDLTOK_DONTINTERP               = 320,
  MDLTOK_DRAG                     = 321,
  MDLTOK_DUPLICATES               = 322,
  MDLTOK_DURATION                 = 323,
  MDLTOK_EMISSIONRATE             = 324,
  MDLTOK_EMITTERUSESMDL           = 325,
  MDLTOK_EMITTERUSESTGA           = 326,
  MDLTOK_EVENTTRACK               = 327,
  MDLTOK_FACES                    = 328,
  MDLTOK_FARCLIP                  = 329,
  MDLTOK_FIELDOFVIEW              = 330,
  MDLTOK_FILTERMODE               = 331,
  MDLTOK_FORMATVERSION            = 332,
  MDLTOK_FPS                      = 333,
  MDLTOK_FREQUENCY                = 334,
  MDLTOK_FULLRESOLUTION           = 335,
  MDLTOK_GEOSETID                 = 336,
  MDLTOK_GEOSETANIMID             = 337,
  MDLTOK_GLOBALSEQID              = 338,
  MDLTOK_GRAVITY                  = 339,
  MDLTOK_GROUNDTRACK              = 340,
  MDLTOK_GROUP                    = 341,
  MDLTOK_GROUPS                   = 342,
  MDLTOK_HEAD                     = 343,
  MDLTOK_HEIGHT                   = 344,
  MDLTOK_HEIGHTABOVE              = 345,
  MDLTOK_HEIGHTBELOW              = 346,
  MDLTOK_HERMITE                  = 347,
  MDLTOK_IMAGE                    = 348,
  MDLTOK_INITVELOCITY             = 349,
  MDLTOK_INTAN                    = 350,
  MDLTOK_INTENSITY                = 351,
  MDLTOK_INTERVAL                 = 352,
  MDLTOK_LATITUDE                 = 353,
  MDLTOK_LONGITUDE                = 354,
  MDLTOK_LAYER                    = 355,
  MDLTOK_LENGTH                   = 356,
  MDLTOK_LIFESPAN                 = 357,
  MDLTOK_LIFESPANUVANIM           = 358,
  MDLTOK_LINEAR                   = 359,
  MDLTOK_LINES                    = 360,
  MDLTOK_LINEEMITTER              = 361,
  MDLTOK_LINELOOP                 = 362,
  MDLTOK_LINESTRIP                = 363,
  MDLTOK_MATERIAL                 = 364,
  MDLTOK_MATERIALID               = 365,
  MDLTOK_MATRICES                 = 366,
  MDLTOK_MAXIMUMEXTENT            = 367,
  MDLTOK_MINIMUMEXTENT            = 368,
  MDLTOK_MODELSPACE               = 369,
  MDLTOK_MODULATE                 = 370,
  MDLTOK_MODULATE2X               = 371,
  MDLTOK_MOVESPEED                = 372,
  MDLTOK_MULTIPLE                 = 373,
  MDLTOK_NEARCLIP                 = 374,
  MDLTOK_NODEPTHTEST              = 375,
  MDLTOK_NODEPTHSET               = 376,
  MDLTOK_NONE                     = 377,
  MDLTOK_NONLOOPING               = 378,
  MDLTOK_NORMALS                  = 379,
  MDLTOK_NUMATTACHMENTS           = 380,
  MDLTOK_NUMBONES                 = 381,
  MDLTOK_NUMEVENTS                = 382,
  MDLTOK_NUMGEOSETS               = 383,
  MDLTOK_NUMGEOSETANIMS           = 384,
  MDLTOK_NUMHELPERS               = 385,
  MDLTOK_NUMLIGHTS                = 386,
  MDLTOK_NUMMESHES                = 387,
  MDLTOK_NUMPARTICLEEMITTERS      = 388,
  MDLTOK_NUMPARTICLEEMITTERS2     = 389,
  MDLTOK_NUMRIBBONEMITTERS        = 390,
  MDLTOK_OBJECTID                 = 391,
  MDLTOK_OMNIDIRECTIONAL          = 392,
  MDLTOK_OPACITY                  = 393,
  MDLTOK_OUTTAN                   = 394,
  MDLTOK_PARENT                   = 395,
  MDLTOK_PARTICLE                 = 396,
  MDLTOK_PARTICLE0XKILL           = 397,
  MDLTOK_PARTICLEEXTRUDE          = 398,
  MDLTOK_PARTICLEFOLLOW           = 399,
  MDLTOK_PARTICLEFOLLOWPARAMS     = 400,
  MDLTOK_PARTICLEINHERITSCALE     = 401,
  MDLTOK_PARTICLEIVELLIN          = 402,
  MDLTOK_PARTICLEIVELSCALE        = 403,
  MDLTOK_PARTICLEGEOMETRYMDL      = 404,
  MDLTOK_PARTICLEPROJECT          = 405,
  MDLTOK_PARTICLERECURSIONMDL     = 406,
  MDLTOK_PARTICLEROTATION         = 407,
  MDLTOK_PARTICLESCALING          = 408,
  MDLTOK_PARTICLETUMBLE           = 409,
  MDLTOK_PARTICLETUMBLER          = 410,
  MDLTOK_PARTICLETWINKLEONOFF     = 411,
  MDLTOK_PARTICLETWINKLESCALE     = 412,
  MDLTOK_PARTICLEXYQUADS          = 413,
  MDLTOK_PARTICLEZSOURCE          = 414,
  MDLTOK_PARTICLEZVELONLY         = 415,
  MDLTOK_PATH                     = 416,
  MDLTOK_PITCH                    = 417,
  MDLTOK_PLANE                    = 418,
  MDLTOK_POINTS                   = 419,
  MDLTOK_POLYGONS                 = 420,
  MDLTOK_POSITION                 = 421,
  MDLTOK_PRIORITYPLANE            = 422,
  MDLTOK_PROJECT                  = 423,
  MDLTOK_QUADS                    = 424,
  MDLTOK_QUADSTRIP                = 425,
  MDLTOK_REPLACEABLEID            = 426,
  MDLTOK_REPLAY                   = 427,
  MDLTOK_ROLL                     = 428,
  MDLTOK_ROTATION                 = 429,
  MDLTOK_ROWS                     = 430,
  MDLTOK_SCALING                  = 431,
  MDLTOK_SEGMENTCOLOR             = 432,
  MDLTOK_SELECTIONGROUP           = 433,
  MDLTOK_MAXIMUMDISTANCE          = 434,
  MDLTOK_MINIMUMDISTANCE          = 435,
  MDLTOK_SPHERE                   = 436,
  MDLTOK_SPHEREENVMAP             = 437,
  MDLTOK_SPLINE                   = 438,
  MDLTOK_SORTPRIMSFARZ            = 439,
  MDLTOK_SORTPRIMSNEARZ           = 440,
  MDLTOK_SPEED                    = 441,
  MDLTOK_SQUIRT                   = 442,
  MDLTOK_STATIC                   = 443,
  MDLTOK_TAIL                     = 444,
  MDLTOK_TAILGROWS                = 445,
  MDLTOK_TAILLENGTH               = 446,
  MDLTOK_TAILDECAYUVANIM          = 447,
  MDLTOK_TAILUVANIM               = 448,
  MDLTOK_TARGET                   = 449,
  MDLTOK_TEAMCOLOR                = 450,
  MDLTOK_TEXTUREID                = 451,
  MDLTOK_TEXTURESLOT              = 452,
  MDLTOK_TFACES                   = 453,
  MDLTOK_TIME                     = 454,
  MDLTOK_TRANSLATION              = 455,
  MDLTOK_TRANSPARENT              = 456,
  MDLTOK_TRIANGLES                = 457,
  MDLTOK_TRIANGLEFAN              = 458,
  MDLTOK_TRIANGLESTRIP            = 459,
  MDLTOK_TVERTEXANIM              = 460,
  MDLTOK_TVERTEXANIMID            = 461,
  MDLTOK_TVERTICES                = 462,
  MDLTOK_TWOSIDED                 = 463,
  MDLTOK_TYPE                     = 464,
  MDLTOK_UNFOGGED                 = 465,
  MDLTOK_UNSELECTABLE             = 466,
  MDLTOK_UNSHADED                 = 467,
  MDLTOK_VARIATION                = 468,
  MDLTOK_VERTEX                   = 469,
  MDLTOK_VERTEXCOUNT              = 470,
  MDLTOK_VERTEXGROUP              = 471,
  MDLTOK_VERTICES                 = 472,
  MDLTOK_VISIBILITY               = 473,
  MDLTOK_WIDTH                    = 474,
  MDLTOK_WIND                     = 475,
  MDLTOK_WRAPHEIGHT               = 476,
  MDLTOK_WRAPWIDTH                = 477,
  MDLTOK_YAW                      = 478,
  MDLTOK_UNKNOWN                  = 479,   // any other identifier
  MDLTOK_LAST_TOKEN               = 479,
};

// ---- constants -------------------------------------------------------------------------------
constexpr int32_t  MDLSCAN_TOKEN_LIMIT   = 255;    // longest token of a model file
constexpr uint32_t MDLTOK_TABLE_SIZE     = MDLTOK_LAST_TOKEN - MDLTOK_FIRST_TOKEN + 1;   // 224

// ---- types -----------------------------------------------------------------------------------
struct MDLTOKENTEXT {
  int32_t               token;
  const char*           text;
};

// The value of the last literal: integer, float, or the text between a string's quotes.
union MDLTOKENVALUE {
  int32_t               i;
  float                 f;
  const char*           s;
};

// ---- token texts -----------------------------------------------------------------------------
// One-character strings for ids below 256 (filled by MDLFileInitialize), the table's text for
// 256..479, "Unknown" above. Negative ids are never passed.
const char*             MDLTokenText(int32_t token);
// Keyword id of a text matched whole and case-sensitively; MDLTOK_UNKNOWN when it is none.
int32_t                 MDLTokenLookup(const char* text, uint32_t length);

// ---- CMDLScanner -----------------------------------------------------------------------------
class CMDLScanner {
public:
  // The text stays the caller's and must outlive the scanner.
                        CMDLScanner(const char* text, int32_t tokenLimit);
                        ~CMDLScanner();
                        CMDLScanner(const CMDLScanner&) = delete;
  CMDLScanner&          operator=(const CMDLScanner&) = delete;

  // Messages go to the status ("Error (line %d): %s\n", severity 3); without one to stderr.
  void                  SetStatus(CStatus* status)   { m_status = status; }
  CStatus*              GetStatus() const            { return m_status; }

  // Next token id; literals set the value. MDLTOK_EOF at the end of the text, every time.
  int32_t               Scan();
  // Back to the start of the text at line 1.
  void                  Reset();

  int32_t               GetLine() const              { return m_line; }
  // The current token's own characters (a string with its quotes), at most the token limit.
  const char*           GetText() const              { return m_token; }
  const MDLTOKENVALUE&  GetValue() const             { return m_value; }
  bool                  GetError() const             { return m_error != 0; }
  // Characters of the text not yet scanned: an upper bound for anything counted from here on.
  uint32_t              BytesLeft() const            { return (uint32_t)(m_end - m_input); }

  // Reports through the status and sets the error flag (cleared at the start of each token).
  void                  Error(const char* message);
  void                  Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
  int32_t               ScanString();
  int32_t               ScanNumber();
  int32_t               ScanWord();
  int32_t               Overflow(const char* start, uint32_t length);
  void                  SetToken(const char* start, uint32_t length);
  void                  SkipBlockComment();

  int32_t               m_tokenLimit;
  int32_t               m_error;
  int32_t               m_line;
  int32_t               m_pendingLines;    // line feeds inside the current token
  MDLTOKENVALUE         m_value;
  char*                 m_token;           // the current token, zero-terminated
  char*                 m_string;          // a string literal's text, zero-terminated
  const char*           m_text;
  const char*           m_input;           // next unread character
  const char*           m_end;             // the text's terminating zero
  CStatus*              m_status;
};
