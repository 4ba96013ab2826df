// GxuFontFace: TrueType faces shared by file name. The first request for a name reads the whole
// file through the file layer (loose or in an archive) and opens it with FreeType; every later
// request for the same name, in any letter case, gets a new reference to the same face. The
// record holds a reference on itself, so a face with one user counts 2; when the last user
// closes it, the face, its file bytes and its name are freed. Main thread only.
#pragma once

#include "Base/Handle.h"
#include "stpl.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>

// ---- types -----------------------------------------------------------------------------------
class FACEDATA;
typedef FACEDATA* HFACE;

class FACEDATA : public CHandleObject, public TYHashObject<FACEDATA, HASHKEY_STRI> {
public:
                    ~FACEDATA            () override;
  static void*      operator new         (size_t bytes);
  static void       operator delete      (void* ptr);
  static void*      operator new         (size_t, void* place) { return place; }

  void*             m_data       = nullptr;   // the whole file; FreeType reads the face from it
  uint32_t          m_dataSize   = 0;
  FT_Face           m_face       = nullptr;
  HFACE             selfReference = nullptr;
};

// ---- interface -------------------------------------------------------------------------------
// A new reference, or null (no name, no library, an unreadable file, no face, no Unicode map).
HFACE       GxuFontFaceCreate    (const char* fileName, FT_Library library);
FT_Face     GxuFontFaceGetFace   (HFACE handle);
const char* GxuFontFaceGetName   (HFACE handle);
void        GxuFontFaceClose     (HFACE handle);
// Faces alive, for tests.
uint32_t    GxuFontFaceCount     ();
// Frees the face table's slots once no face is left (at the font system's shutdown).
void        GxuFontFaceShutdown  ();
