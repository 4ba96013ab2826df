// A development aid for checks that look at the screen: with QOR_FRAME_RECTS naming a file, the
// main context's idle event writes the window rectangle of every visible named frame of the
// interface root to it whenever that set changes, so that a check knows what is shown and where
// without guessing. One "name left top width height" line per frame, in window pixels from the
// top-left corner, sorted by name, after "time SECONDS" (the wall clock when this set was first
// seen) and "window WIDTH HEIGHT". The file is replaced whole (a temporary file and a rename).
#include "Client/ClientContext.h"

#include "Frame/CSimpleTop.h"
#include "gx/GxApi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr float INTERFACE_WIDTH  = 0.8f;   // the root's size in interface units
constexpr float INTERFACE_HEIGHT = 0.6f;

bool        s_running;
std::string s_path;
std::string s_written;   // the lines of the last write, without its time

struct WINDOWSIZE {
  float width, height;
};

int AddFrame(CSimpleFrame* frame, void* param) {
  auto*           lines = static_cast<std::pair<WINDOWSIZE, std::vector<std::string>>*>(param);
  const char*     name  = frame->GetName();
  NQuillan::CRect rect;
  if (!name || !*name || !frame->IsVisible() || !frame->GetRect(&rect))
    return 1;
  const WINDOWSIZE& size = lines->first;   // interface y runs upwards, window y downwards
  long left   = std::lround(rect.l / INTERFACE_WIDTH * size.width);
  long top    = std::lround((INTERFACE_HEIGHT - std::max(rect.t, rect.b)) / INTERFACE_HEIGHT * size.height);
  long right  = std::lround(rect.r / INTERFACE_WIDTH * size.width);
  long bottom = std::lround((INTERFACE_HEIGHT - std::min(rect.t, rect.b)) / INTERFACE_HEIGHT * size.height);
  lines->second.push_back(std::string(name) + " " + std::to_string(left) + " " + std::to_string(top) + " " +
                          std::to_string(right - left) + " " + std::to_string(bottom - top));
  return 1;
}

std::string Describe() {
  NQuillan::CRect window;
  if (!CSimpleTop::s_instance || !GxDevWindowRect(&window))
    return "";
  std::pair<WINDOWSIZE, std::vector<std::string>> lines;
  lines.first = {std::fabs(window.r - window.l), std::fabs(window.b - window.t)};
  CSimpleTop::s_instance->EnumerateFrames(AddFrame, &lines);
  std::sort(lines.second.begin(), lines.second.end());
  std::string text = "window " + std::to_string(std::lround(lines.first.width)) + " " +
                     std::to_string(std::lround(lines.first.height)) + "\n";
  for (const std::string& line : lines.second)
    text += line + "\n";
  return text;
}

void Write(const std::string& text) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::string temporary = s_path + ".tmp";
  FILE*       file      = fopen(temporary.c_str(), "w");
  if (!file)
    return;
  fprintf(file, "time %lld.%03ld\n%s", (long long)now.tv_sec, now.tv_nsec / 1000000, text.c_str());
  if (fclose(file) == 0)
    rename(temporary.c_str(), s_path.c_str());
}

int FramesIdle(const void*, void*) {
  std::string text = Describe();
  if (text != s_written) {
    s_written = text;
    Write(text);
  }
  return 1;
}

}  // namespace

void ClientDevFramesStart() {
  const char* path = getenv("QOR_FRAME_RECTS");
  if (s_running || !path || !*path)
    return;
  s_running = true;
  s_path    = path;
  s_written.clear();
  EventRegister(EVENT_ID_IDLE, FramesIdle);
}

void ClientDevFramesStop() {
  if (!s_running)
    return;
  s_running = false;
  EventUnregister(EVENT_ID_IDLE, FramesIdle);
}
