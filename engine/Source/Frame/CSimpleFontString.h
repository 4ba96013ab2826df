// CSimpleFontString: the region that shows text. It holds a font of the text block service, a
// text buffer, justification, wrapping, shadow, spacing and an alpha gradient; the text is laid
// out into a text block whose string its layer's batch draws. The natural size (one line wide,
// as tall as its wrapped lines) is cached. A named one is the script object "FontString".
// Sizes are interface units at scale 1; the string multiplies them by its layout scale when it
// talks to the text service. Main thread only.
#pragma once

#include "Frame/CSimpleNamedRegion.h"

#include "Quillan/C2Vector.h"
#include "Quillan/CRect.h"
#include "Services/TextBlock.h"

#include <cstdint>
#include <string>

// ---- constants -------------------------------------------------------------------------------
// The flags word.
constexpr uint32_t FONTSTRING_JUSTIFY_H        = 0x0007;
constexpr uint32_t FONTSTRING_JUSTIFY_V        = 0x0038;
constexpr uint32_t FONTSTRING_PASSED           = 0x0080;
constexpr uint32_t FONTSTRING_SHADOW           = 0x0100;
constexpr uint32_t FONTSTRING_FONT_HEIGHT      = 0x0200;   // drawn at the font's own height
constexpr uint32_t FONTSTRING_NO_COLOR_CODES   = 0x0400;   // added for a text without colour codes
constexpr uint32_t FONTSTRING_WRAP_ON_SPACES   = 0x1000;
constexpr uint32_t FONTSTRING_COLOR_AS_TEXT    = 0x2000;
constexpr uint32_t FONTSTRING_NEWLINE_AS_TEXT  = 0x4000;
constexpr uint32_t FONTSTRING_LINKS_AS_TEXT    = 0x8000;
constexpr uint32_t FONTSTRING_DEFAULT_FLAGS    = 0x0292;   // CENTER, MIDDLE, 0x80, font height

constexpr uint32_t FONTSTRING_FONT_NAME_BYTES  = 128;
constexpr int32_t  FONTSTRING_MAX_BYTES        = 1024 * 1024;   // layouts asking more are capped

// The grammar codes: "|1first;second;" becomes one of the two, chosen by the last letter, digit
// or Hangul syllable before it. false (and out untouched) for a text without such a code.
bool FontStringApplyGrammar(const char* text, std::string* out);

// ---- CSimpleFontString -----------------------------------------------------------------------
class CSimpleFontString : public CSimpleNamedRegion {
public:
                          CSimpleFontString(CSimpleFrame* frame, uint32_t drawlayer, bool show);
                          ~CSimpleFontString() override;

  // ---- script object -----------------------------------------------------------------------
  const FrameScript_Class* GetScriptClass() override;

  // ---- region ------------------------------------------------------------------------------
  void                    OnFrameSizeChanged(const NQuillan::CRect& newRect) override;
  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  void                    SetLayoutScale(float scale, bool force) override;
  float                   GetWidth() override;
  float                   GetHeight() override;
  void                    OnColorChanged() override;
  void                    Draw(CRenderBatch* batch) override;

  // ---- text --------------------------------------------------------------------------------
  bool                    SetFont(const char* fontName, float height, uint32_t fontFlags);
  // A height of 0 or less (or NaN) is refused and leaves the string unchanged.
  void                    SetTextHeight(float height);
  // Bytes kept are limit - 1; a text already held is cut to the new limit.
  void                    SetByteLimit(int32_t bytes);
  // Without a font the text is kept and laid out when a font arrives.
  void                    SetText(const char* text);
  const char*             GetText() const                 { return m_text; }
  void                    SetSpacing(float spacing);
  void                    SetShadow(NQuillan::CImVector color, float x, float y);
  void                    ClearShadow();
  void                    SetTextOffset(float x, float y);
  bool                    SetAlphaGradient(int32_t start, int32_t length);
  void                    SetJustifyH(uint32_t justify);
  void                    SetJustifyV(uint32_t justify);
  void                    SetFlag(uint32_t flag, bool on);
  // Lays the text out in rect, or the layout's own rectangle when null.
  void                    UpdateString(const NQuillan::CRect* rect);
  float                   GetStringWidth();
  float                   GetStringHeight();

  // ---- measuring for widgets ---------------------------------------------------------------
  float                   GetTextWidth(const char* text, uint32_t bytes);
  uint32_t                GetCharsWithinWidth(const char* text, uint32_t bytes, float width);
  uint32_t                GetCharsWithinWidthFromEnd(const char* text, uint32_t bytes, float width);
  uint32_t                GetWrappedLineStarts(const char* text, float width, uint32_t* offsets, uint32_t room);

  void                    AnchorToFrameIfUnplaced();

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  HTEXTFONT               m_font;
  float                   m_fontHeight;
  int32_t                 m_byteLimit;
  int32_t                 m_bufferSize;
  char*                   m_text;
  float                   m_spacing;
  HTEXTBLOCK              m_string;
  float                   m_cachedWidth;
  float                   m_cachedHeight;
  NQuillan::CImVector     m_shadowColor;
  NQuillan::C2Vector      m_shadowOffset;
  NQuillan::C2Vector      m_textOffset;
  int32_t                 m_gradientStart;
  int32_t                 m_gradientLength;
  uint32_t                m_stringFlags;     // FONTSTRING_*

protected:
  bool                    AddToRegistry     (const char* name, uint32_t context) override;
  void                    RemoveFromRegistry(const char* name, uint32_t context) override;
  const char*             KindName          () const override { return "FontString"; }

private:
  void                    ReleaseString();
  void                    ReleaseFont();
  void                    StoreText(const char* text, size_t length);
  void                    ClearCache()                    { m_cachedWidth = m_cachedHeight = 0.0f; }
  void                    Relayout();
  uint32_t                LayoutFlags() const;
  NQuillan::C3Vector      StringPosition(const NQuillan::CRect& rect) const;
};

// ---- CSimpleFontStringAttributes -------------------------------------------------------------
// A font description that text widgets keep and hand to the strings they create. Each group
// (font, flags word, colour, shadow, spacing) has a dirty bit; Update applies the dirty groups.
constexpr uint32_t FONTATTR_FONT    = 0x01;
constexpr uint32_t FONTATTR_FLAGS   = 0x02;
constexpr uint32_t FONTATTR_COLOR   = 0x04;
constexpr uint32_t FONTATTR_SHADOW  = 0x08;
constexpr uint32_t FONTATTR_SPACING = 0x10;
constexpr uint32_t FONTATTR_ALL     = 0x1F;

class CSimpleFontStringAttributes {
public:
                          CSimpleFontStringAttributes();

  // Takes every group from the string; all groups become dirty.
  void                    Fill(CSimpleFontString* string);
  // Takes each group that differs from other and marks it dirty.
  void                    Merge(const CSimpleFontStringAttributes& other);
  void                    CopyDirty(const CSimpleFontStringAttributes& other) { m_dirty = other.m_dirty; }
  // Applies the dirty groups (all of them when forced) to string and clears their bits.
  void                    Update(CSimpleFontString* string, bool force);

  // ---- data ----------------------------------------------------------------------------------
  uint32_t                m_dirty;           // FONTATTR_*
  std::string             m_fontName;
  float                   m_fontHeight;
  uint32_t                m_fontFlags;
  float                   m_spacing;
  uint32_t                m_flags;           // the string's FONTSTRING_* word
  NQuillan::CImVector     m_color;
  NQuillan::CImVector     m_shadowColor;
  NQuillan::C2Vector      m_shadowOffset;    // (0, 0): no shadow
};
