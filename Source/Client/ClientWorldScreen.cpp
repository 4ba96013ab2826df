/*
 * Draws a few lines of centred text over the world view and handles the Escape key that logs the
 * character out. ClientWorldScreenShow fills the lines, sees to it that an interface root and a
 * world frame exist, then creates a transparent layer whose paint callback draws the text, and
 * installs the key handler. ClientWorldScreenHide undoes this in one go. Both work on a single
 * static struct, whose shown flag decides whether there is anything to take down or a key to act
 * on.
 */
#include "Client/ClientWorldScreen.h"

#include "Console/ConsoleCommand.h"
#include "Frame/CSimpleTop.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Ui/CGInputControl.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/ScreenFade.h"
#include "Event/EvtApi.h"
#include "Event/FrameCoords.h"
#include "Gxu/GxuFont.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "Scrn/Scrn.h"
#include "Scrn/ScrnStock.h"
#include "Services/TextBlock.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <initializer_list>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

constexpr uint32_t KEY_ESCAPE       = 512;
constexpr float    TITLE_HEIGHT     = 0.05f;    // fractions of the screen height
constexpr float    TEXT_HEIGHT      = 0.03f;
constexpr uint32_t TITLE_COLOR      = 0xFFFFD200;
constexpr uint32_t TEXT_COLOR       = 0xFFFFFFFF;
constexpr size_t   LINE_CHARS       = 128;

struct WORLDSCREEN {
  bool      shown = false;
  HLAYER    layer = nullptr;
  HTEXTFONT title = nullptr;
  HTEXTFONT text  = nullptr;
  // Root and frame are set only when this screen had to make them. Null means the object belongs
  // to the game interface, and HideWorldFrame then has nothing to delete.
  CSimpleTop*   root  = nullptr;   // the in-game interface's root, until the game interface makes it
  CGWorldFrame* frame = nullptr;
  char      lines[CLIENTWORLDSCREEN_LINES][LINE_CHARS] = {};
};

WORLDSCREEN s_screen;

const char* const s_help[CLIENTWORLDSCREEN_LINES - 1] = {
    "You are in the world.",
    "W, A, S, D or the arrows move and turn; the mouse buttons steer and look",
    "Escape: log out to character selection",
    "` opens the console: \"logout\", \"quit\"",
};

// Without a font, or with an empty text, the line is simply left out.
void DrawLine(HTEXTFONT handle, const char* text, float height, float y, uint32_t color) {
  CGxFont* font = handle ? TextBlockGetFontPtr(handle) : nullptr;
  if (!font || !*text)
    return;
  C3Vector pos(0.0f, y, -0.5f);
  GxuFontDrawText(font, text, height, &pos, CImVector(color), 1.0f, height, GxVJ_Bottom, GxHJ_Center, 0, 0.0f);
}

HTEXTFONT Font(float height);

// The fonts are made at the first paint, when the screen module is up.
void Paint(void*, const RECTF*, const RECTF*, float) {
  if (!s_screen.title)
    s_screen.title = Font(TITLE_HEIGHT);
  if (!s_screen.text)
    s_screen.text = Font(TEXT_HEIGHT);
  // The lines are drawn over what the world frame and the interface show.
  DrawLine(s_screen.title, s_screen.lines[0], TITLE_HEIGHT, 0.66f, TITLE_COLOR);
  for (uint32_t i = 1; i < CLIENTWORLDSCREEN_LINES; ++i)
    DrawLine(s_screen.text, s_screen.lines[i], TEXT_HEIGHT, 0.56f - 0.06f * (float)i, TEXT_COLOR);
}

HTEXTFONT Font(float height) {
  char name[64];
  YStrPrintf(name, sizeof name, "Fonts\\%s", SCRN_STOCK_FONT);
  return TextBlockGenerateFont(name, 0, NormalizedToInterfaceY(height));
}

// The world seen through the world frame. The game interface makes the root and its layout makes
// "WorldFrame"; without them (no interface files) the screen makes both itself.
void ShowWorldFrame() {
  if (!CSimpleTop::s_instance)
    s_screen.root = new CSimpleTop();
  if (!CGWorldFrame::GetWorldFrame()) {
    s_screen.frame = new CGWorldFrame(nullptr);
    s_screen.frame->SetName("WorldFrame", 0);
  }
  // Set whoever made the frame, with the active player as it is at this moment, so a player object
  // that appears later is not picked up here.
  CGWorldFrame::SetCameraTarget(CGPlayer_C::GetActivePtr());
}

// The fade and the held movement controls are ended even when the frame is not ours. Frame and
// root are then deleted in the reverse of the order they were made in.
void HideWorldFrame() {
  ScreenFadeEnd();
  CGInputControl::ClearControlBit(CONTROL_ALL);
  delete s_screen.frame;
  s_screen.frame = nullptr;
  delete s_screen.root;
  s_screen.root = nullptr;
}

}  // namespace

// The console, which sees keys first, keeps its own.
int ClientWorldScreenKeyDown(const void* data, void*) {
  const EvtKeyData* key = static_cast<const EvtKeyData*>(data);
  // Returning 1 lets the key go on to other handlers.
  if (!key || key->key != KEY_ESCAPE || !s_screen.shown)
    return 1;
  // Overwrites the Escape hint before the command runs; the next ClientWorldScreenShow puts it
  // back.
  YStrCopy(s_screen.lines[3], "Logging out...", LINE_CHARS);
  ConsoleCommandExecute("logout", 0);
  return 0;
}

void ClientWorldScreenShow(const char* mapName) {
  // Takes down a screen that is still up, so that the layer and the key handler are not set up
  // twice.
  ClientWorldScreenHide();
  YStrCopy(s_screen.lines[0], mapName && *mapName ? mapName : "The world", LINE_CHARS);
  for (uint32_t i = 1; i < CLIENTWORLDSCREEN_LINES; ++i)
    YStrCopy(s_screen.lines[i], s_help[i - 1], LINE_CHARS);
  RECTF whole{0.0f, 0.0f, 1.0f, 1.0f};
  ShowWorldFrame();
  ScrnLayerCreate(&whole, SCRNLAYER_TRANSPARENT | SCRNLAYER_ORTHO | SCRNLAYER_FULLVIEWPORT, CLIENTWORLDSCREEN_LAYER_PRIORITY,
                  nullptr, Paint, &s_screen.layer);
  EventRegisterEx(EVENT_ID_KEYDOWN, ClientWorldScreenKeyDown, nullptr, CLIENTWORLDSCREEN_INPUT_PRIORITY);
  s_screen.shown = true;
}

void ClientWorldScreenHide() {
  if (!s_screen.shown)
    return;
  EventUnregisterEx(EVENT_ID_KEYDOWN, ClientWorldScreenKeyDown, nullptr, EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER);
  if (s_screen.layer)
    HandleClose(s_screen.layer);
  // The handles are cleared as well as closed, since Paint takes null as the sign to make a font
  // again after the next show.
  for (HTEXTFONT* font : {&s_screen.title, &s_screen.text}) {
    if (*font)
      HandleClose((HOBJECT)*font);
    *font = nullptr;
  }
  s_screen.layer = nullptr;
  s_screen.shown = false;
  HideWorldFrame();
}

bool ClientWorldScreenIsShown() { return s_screen.shown; }

const char* ClientWorldScreenLine(uint32_t index) {
  // An index past the end gives an empty string, not null.
  return index < CLIENTWORLDSCREEN_LINES ? s_screen.lines[index] : "";
}
