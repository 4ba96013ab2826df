// A main window on SDL's dummy video driver (no display needed), registered as the device window,
// with the input layer back in its initial state. The window is the platform layer's own, made
// as the graphics device makes its window: 1024 x 768, the input layer's window procedure.
#pragma once

#include "Os/Input.h"
#include "Os/Linux/OsSdlInt.h"
#include "Os/OsGui.h"
#include "Os/OsIME.h"
#include "Os/OsSdlEvents.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

struct Rec {
  int32_t kind, a, b, c, d;
};

class OsWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    OsInputReset();
    OsIMEInitialize();
    ASSERT_TRUE(OsSdlInitialize()) << SDL_GetError();
    m_window = OsGuiCreateWindow("Qorvandel", 1024, 768, 1, OsWindowProc);
    ASSERT_NE(m_window, nullptr) << SDL_GetError();
    OsGuiSetGxDevWindow(m_window);
    OsSdlFlushMessages();
    OsInputReset();
    SDL_SetModState(KMOD_NONE);
  }
  void TearDown() override {
    OsGuiDestroyWindow(m_window);
    m_window = nullptr;
    OsSdlShutdown();
    OsInputReset();
    OsIMEDestroy();
  }

  intptr_t Send(uint32_t msg, uintptr_t wparam = 0, intptr_t lparam = 0) {
    return OsGuiSendMessage(m_window, msg, wparam, lparam);
  }
  // Every record OsInputGet delivers until it returns false.
  std::vector<Rec> Drain() {
    std::vector<Rec> out;
    Rec r;
    while (OsInputGet(&r.kind, &r.a, &r.b, &r.c, &r.d))
      out.push_back(r);
    return out;
  }
  uint32_t WindowId() const { return SDL_GetWindowID((SDL_Window*)OsGuiGetNativeWindow(m_window)); }

  void PushKey(uint32_t type, SDL_Scancode sc, SDL_Keycode sym, uint16_t mod) {
    SDL_Event e = {};
    e.type = type;
    e.key.windowID = WindowId();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushText(const char* text) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushEditing(const char* text, int32_t start, int32_t length) {
    SDL_Event e = {};
    e.type = SDL_TEXTEDITING;
    e.edit.windowID = WindowId();
    SDL_strlcpy(e.edit.text, text, sizeof e.edit.text);
    e.edit.start = start;
    e.edit.length = length;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushWindowEvent(uint8_t event, int32_t data1 = 0, int32_t data2 = 0) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  OsWindow* m_window = nullptr;
};
