// CGTabardModelFrame: the frame type "TabardModel", the guild tabard designer. It shows a private
// copy of the active player's paper doll wearing a tabard of five design values that scripts
// cycle, names the design's textures, hands out white-on-alpha copies of the emblem images for
// colouring, and saves the design through the player. Main thread only.
#pragma once

#include "Ui/CGCharacterModelBase.h"

#include <cstddef>
#include <cstdint>

class CSimpleTexture;
class CTexComponent;

// ---- constants -------------------------------------------------------------------------------
enum TABARDVARS : uint32_t {
  TABARDVARS_EMBLEM_STYLE,
  TABARDVARS_EMBLEM_COLOR,
  TABARDVARS_BORDER_STYLE,
  TABARDVARS_BORDER_COLOR,
  TABARDVARS_BACKGROUND_COLOR,
  TABARDVARS_NUMVARS
};
// Variations per design value: value v is valid when 0 <= v < count.
constexpr int32_t  TABARD_VARIATIONS[TABARDVARS_NUMVARS] = {42, 4, 2, 4, 19};
constexpr uint32_t TABARD_HIDDEN_GEOSET          = 1202;
constexpr uint32_t UPPER_EMBLEM_TEXTURE_WIDTH    = 128;
constexpr uint32_t UPPER_EMBLEM_TEXTURE_HEIGHT   = 64;
constexpr uint32_t LOWER_EMBLEM_TEXTURE_WIDTH    = 128;
constexpr uint32_t LOWER_EMBLEM_TEXTURE_HEIGHT   = 32;
constexpr uint32_t TABARD_NAME_CHARS             = 260;
constexpr uint32_t TABARD_CANSAVE_CHANGED        = 359;

// ---- CGTabardModelFrame ----------------------------------------------------------------------
class CGTabardModelFrame : public CGCharacterModelBase {
public:
  enum FILEKIND { FILE_BACKGROUND, FILE_EMBLEM, FILE_BORDER };

  explicit                CGTabardModelFrame(CSimpleFrame* parent);
                          ~CGTabardModelFrame() override;

  const FrameScript_Class* GetScriptClass() override;
  // Builds the tabard on the new private model.
  void                    OnModelCreated(HMODEL model) override;
  bool                    WantsPrivateModel() override { return true; }

  // index 0..TABARDVARS_NUMVARS - 1; |delta| at or above the count changes nothing.
  void                    CycleVariation(uint32_t index, int32_t delta);
  // "Textures\GuildEmblems\..." of the design with the section suffix ("_TU" or "_TL").
  void                    GetFileName(FILEKIND kind, const char* suffix, char* buffer, size_t size) const;
  // 1 when the guild is known, has no design yet, and the player leads it.
  int                     CanSave();
  void                    Save();
  // The emblem's alpha as white texels, set on the region (upper: 128 x 64, lower: 128 x 32).
  void                    SetEmblemTexture(CSimpleTexture* region, bool upper);
  void                    ApplyDesign();

  static CSimpleFrame*    Create(CSimpleFrame* parent);
  // The emblem texels the textures hand out (kept for the program's run).
  static const uint32_t*  EmblemPixels(bool upper);
  static void             RegisterScriptMethods();
  static void             UnregisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  int32_t                 m_tabardVars[TABARDVARS_NUMVARS];
  CTexComponent*          m_texComponent;    // the composed body texture of the shown model
};
