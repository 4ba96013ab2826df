// CSimpleEditBox: the frame behind "EditBox", an editable UTF-8 text with the font system's inline
// codes (colours, hyperlinks, escaped bars) shown through one font string. It takes typed
// characters and editing keys while it has the keyboard focus (one box at a time), selects with
// the mouse or Shift, copies, cuts and pastes through the clipboard, recalls lines from a history
// ring and takes input-method compositions. Single-line boxes scroll horizontally to keep the
// cursor in view; multi-line boxes wrap and grow. Editing only sets update flags: the layout,
// highlights and cursor are placed once per frame update. Main thread only.
#pragma once

#include "Frame/CSimpleFrame.h"

#include "Quillan/CImVector.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class CSimpleFontString;
class CSimpleMessageFrame;
class CSimpleTexture;

// ---- constants -------------------------------------------------------------------------------
// Update flags.
constexpr uint32_t EDITBOX_UPDATE_TEXT      = 0x1;
constexpr uint32_t EDITBOX_UPDATE_SELECTION = 0x2;
constexpr uint32_t EDITBOX_UPDATE_CURSOR    = 0x4;

// Character information: one entry per byte.
constexpr uint32_t EDITBOX_CHAR_LENGTH      = 0x0000FFFF;   // bytes of the code starting here
constexpr uint32_t EDITBOX_CHAR_KIND_SHIFT  = 16;           // EGxuFontCode in bits 16..23
constexpr uint32_t EDITBOX_CHAR_IN_LINK     = 0x80000000;   // from a link's start code to its stop code

constexpr int32_t  EDITBOX_CAPACITY_STEP    = 32;
constexpr int32_t  EDITBOX_PASTE_MAX        = 64 * 1024;    // a paste without a byte limit
constexpr int32_t  EDITBOX_LIMIT_MAX        = 1024 * 1024;  // bytes and letters from layouts
constexpr int32_t  EDITBOX_HISTORY_MAX      = 256;
constexpr float    EDITBOX_CURSOR_WIDTH     = 0.003f;

enum EDITBOX_HANDLER : uint32_t {
  EDITBOX_ONENTERPRESSED, EDITBOX_ONESCAPEPRESSED, EDITBOX_ONSPACEPRESSED, EDITBOX_ONTABPRESSED,
  EDITBOX_ONTEXTCHANGED, EDITBOX_ONTEXTSET, EDITBOX_HANDLERS
};

// ---- CSimpleEditBox --------------------------------------------------------------------------
class CSimpleEditBox : public CSimpleFrame {
public:
  explicit                CSimpleEditBox(CSimpleFrame* parent);
                          ~CSimpleEditBox() override;

  // ---- frame -------------------------------------------------------------------------------
  void                    OnFrameSizeChanged(const NQuillan::CRect& newRect) override;
  using CSimpleFrame::OnFrameSizeChanged;
  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  const FrameScript_Class* GetScriptClass() override;
  void                    LoadScripts(const XMLNode* node, CStatus* status) override;
  void                    OnFrameShow() override;
  void                    OnFrameHide() override;
  void                    OnFrameUpdate(float elapsedSec) override;
  bool                    OnFrameMouseMove(const CSimpleMouseEvent& event) override;
  bool                    OnIMEEvent(const EvtImeData& event) override;
  bool                    OnKeyRepeat(const EvtKeyData& event) override;
  bool                    OnChar(const EvtCharData& event) override;
  bool                    OnKeyDown(const EvtKeyData& event) override;
  bool                    OnKeyUp(const EvtKeyData& event) override;
  bool                    OnMouseDown(const CSimpleMouseEvent& event) override;
  bool                    OnMouseUp(const CSimpleMouseEvent& event) override;

  // ---- text --------------------------------------------------------------------------------
  // Refused (nothing inserted) with the cursor inside a hyperlink; limits cut from the end.
  void                    Insert(const char* text, bool select);
  void                    Insert(const char* text, int32_t bytes, bool select);
  // OnTextSet runs at once, OnTextChanged at the next update.
  void                    SetText(const char* text);
  const char*             GetText() const            { return m_text.data(); }
  // Bytes [from, to), widened to whole hyperlinks.
  void                    DeleteRange(int32_t from, int32_t to);
  void                    DeleteSelection()          { DeleteRange(m_selectionStart, m_selectionEnd); }
  // Characters after (count > 0) or before the cursor, a hyperlink counting as one.
  void                    DeleteChars(int32_t count);
  void                    MoveCursor(int32_t count, bool extend);
  void                    MoveLines(int32_t count, bool extend);
  void                    SelectAll();
  bool                    HasSelection() const       { return m_selectionStart != m_selectionEnd; }
  // A typed character (a UTF-32 value): tabs become four spaces, bars are escaped, controls dropped.
  void                    TypeChar(uint32_t c);
  void                    Copy();
  void                    Paste();
  int32_t                 CountLetters(int32_t from, int32_t to) const;

  // ---- settings ----------------------------------------------------------------------------
  void                    SetMultiLine(bool multiLine);
  void                    SetTextInsets(float left, float right, float top, float bottom);
  void                    SetHistoryLines(int32_t count);
  void                    AddHistoryLine(const char* text);
  void                    PreviousHistoryLine()      { RecallHistory(-1); }
  void                    NextHistoryLine()          { RecallHistory(1); }
  void                    SetTextColor(const NQuillan::CImVector& color);
  void                    SetHandler(EDITBOX_HANDLER handler, const char* source);
  void                    SetFocus();
  static void             ClearFocus(CSimpleEditBox* box);
  static CSimpleEditBox*  GetFocus()                 { return s_focusedEditBox; }
  bool                    HasFocus() const           { return s_focusedEditBox == this; }

  // Fills the candidate frame with a page of n candidates; false (frame unchanged) for none.
  bool                    SetCandidates(int32_t n, int32_t total, int32_t selected, const char* const* candidates);

  static void             RegisterScriptMethods();

  // ---- data ----------------------------------------------------------------------------------
  uint32_t                m_updateFlags;       // EDITBOX_UPDATE_*
  CSimpleFontString*      m_string;
  std::vector<char>       m_text;              // capacity bytes, terminated at m_textLength
  std::vector<uint32_t>   m_charInfo;          // capacity entries
  std::string             m_passwordText;
  int32_t                 m_textLength;
  int32_t                 m_byteLimit;
  int32_t                 m_letterLimit;
  int32_t                 m_capacity;
  int32_t                 m_visiblePos;
  int32_t                 m_visibleLen;
  CSimpleTexture*         m_selectionTextures[3];
  int32_t                 m_selectionStart;
  int32_t                 m_selectionEnd;
  int32_t                 m_mouseSelecting;
  CSimpleTexture*         m_cursor;
  int32_t                 m_cursorPos;
  float                   m_blinkSpeed;
  float                   m_blinkTimer;
  int32_t                 m_password;
  int32_t                 m_multiline;
  std::vector<int32_t>    m_lineStarts;        // each shown line's first byte, then the end
  int32_t                 m_autoFocus;
  int32_t                 m_historySize;
  int32_t                 m_historyPos;
  std::vector<std::string> m_historyLines;     // empty strings for unused entries
  int32_t                 m_imeInputMode;
  CSimpleTexture*         m_compositionHighlight;
  int32_t                 m_compositionStart;
  int32_t                 m_compositionEnd;
  CSimpleMessageFrame*    m_candidateFrame;
  CSimpleTexture*         m_candidateHighlight;
  float                   m_insetBottom;
  float                   m_insetLeft;
  float                   m_insetTop;
  float                   m_insetRight;
  int                     m_editHandlers[EDITBOX_HANDLERS];
  uint32_t                m_highSurrogate;     // a typed UTF-16 pair's first half
  float                   m_textWidth;         // of the text area, interface units at scale 1
  int32_t                 m_imeEnabled;        // this box counts in the input method's enables

  static CSimpleEditBox*  s_focusedEditBox;

private:
  // ---- characters --------------------------------------------------------------------------
  uint32_t                Kind(int32_t pos) const    { return (m_charInfo[pos] >> EDITBOX_CHAR_KIND_SHIFT) & 0xFF; }
  int32_t                 CodeLength(int32_t pos) const { return (int32_t)(m_charInfo[pos] & EDITBOX_CHAR_LENGTH); }
  bool                    InLink(int32_t pos) const  { return m_charInfo[pos] & EDITBOX_CHAR_IN_LINK; }
  int32_t                 Span(int32_t pos) const     { return std::max(CodeLength(pos), 1); }
  int32_t                 CodeStart(int32_t pos) const;
  int32_t                 PrevCode(int32_t pos) const;
  int32_t                 StepForward(int32_t pos, bool linkAsOne) const;
  int32_t                 StepBack(int32_t pos, bool linkAsOne) const;
  int32_t                 Advance(int32_t pos, int32_t count, bool linkAsOne) const;
  bool                    IsSpaceAt(int32_t pos) const;
  void                    RebuildCharInfo();
  void                    Reserve(int32_t bytes);
  void                    EnforceLimits();
  void                    SetCursor(int32_t pos, bool extend);
  void                    ExtendSelection(int32_t newPos);
  void                    ClearSelection();
  void                    WordRight();
  void                    WordLeft();
  void                    DeleteWordForward();
  void                    DeleteWordBackward();
  void                    RecallHistory(int32_t direction);
  void                    RunEditHandler(EDITBOX_HANDLER handler);
  bool                    TakesInput();
  void                    EnableIME(bool on);
  bool                    HandleKey(const EvtKeyData& event);
  void                    AppendTyped(uint32_t c, std::string* out) const;

  // ---- layout ------------------------------------------------------------------------------
  const char*             ShownText() const;
  float                   TextWidth() const;
  float                   LineHeight() const;
  int32_t                 LineOf(int32_t pos) const;
  int32_t                 FitFrom(int32_t pos) const;
  void                    ScrollTo(int32_t pos, float leftWidth);
  void                    LayoutText();
  void                    LayoutTextArea();
  void                    PlaceRect(CSimpleTexture* texture, int32_t a, int32_t b);
  void                    PlaceHighlights();
  void                    PlaceCursor();
  float                   WidthBetween(int32_t lineStart, int32_t pos) const;
  int32_t                 HitTestText(const NQuillan::C2Vector& point);
  bool                    BuildCandidateList(uint32_t listIndex);
  void                    EnsureCandidateFrame();
};
