// qor-shot: screenshots and their figures for tools/readme-run-check.
//   qor-shot grab OUT.png [NAME=X,Y,W,H ...]      the root window of $DISPLAY, then its figures
//   qor-shot measure SHOT.png NAME=X,Y,W,H ...    one line of figures a rectangle:
//       NAME flat=F ink=I edge=E colours=C fill=L mean=R,G,B band=R,G,B   (Shot.h says what they are)
//   qor-shot changed A.png B.png NAME=X,Y,W,H ... NAME changed=P (per mille of its pixels)
// Rectangles are in pixels from the top-left corner. Status 1 with the reason on failure.
#include "Shot.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char s_usage[] =
  "usage: qor-shot grab OUT.png [NAME=X,Y,W,H ...]\n"
  "       qor-shot measure SHOT.png NAME=X,Y,W,H ...\n"
  "       qor-shot changed A.png B.png NAME=X,Y,W,H ...\n";

bool ParseRegion(const char* text, std::string* name, shot::Rect* rect) {
  const char* equals = strchr(text, '=');
  char        end    = 0;
  if (!equals || equals == text ||
      sscanf(equals + 1, "%d,%d,%d,%d%c", &rect->x, &rect->y, &rect->w, &rect->h, &end) != 4 || rect->w < 0 ||
      rect->h < 0) {
    fprintf(stderr, "qor-shot: not a region NAME=X,Y,W,H: %s\n", text);
    return false;
  }
  name->assign(text, (size_t)(equals - text));
  return true;
}

int MeasureAll(const shot::Image& image, int count, char** regions) {
  for (int i = 0; i < count; ++i) {
    std::string name;
    shot::Rect  rect;
    if (!ParseRegion(regions[i], &name, &rect))
      return 2;
    shot::Figures f = shot::Measure(image, rect);
    printf("%s flat=%u ink=%u edge=%d colours=%u fill=%u mean=%d,%d,%d band=%d,%d,%d\n", name.c_str(), f.flat, f.ink,
           f.edge, f.colours, f.fill, f.mean[0], f.mean[1], f.mean[2], f.band[0], f.band[1], f.band[2]);
  }
  return 0;
}

int Fail(const std::string& error) {
  fprintf(stderr, "qor-shot: %s\n", error.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  shot::Image a, b;
  if (argc >= 3 && !strcmp(argv[1], "grab")) {
    if (!shot::Grab(nullptr, &a, &error) || !shot::WritePng(argv[2], a, &error))
      return Fail(error);
    return MeasureAll(a, argc - 3, argv + 3);
  }
  if (argc >= 4 && !strcmp(argv[1], "measure")) {
    if (!shot::ReadPng(argv[2], &a, &error))
      return Fail(error);
    return MeasureAll(a, argc - 3, argv + 3);
  }
  if (argc >= 5 && !strcmp(argv[1], "changed")) {
    if (!shot::ReadPng(argv[2], &a, &error) || !shot::ReadPng(argv[3], &b, &error))
      return Fail(error);
    if (a.width != b.width || a.height != b.height)
      return Fail("the two images differ in size");
    for (int i = 4; i < argc; ++i) {
      std::string name;
      shot::Rect  rect;
      if (!ParseRegion(argv[i], &name, &rect))
        return 2;
      printf("%s changed=%u\n", name.c_str(), shot::Changed(a, b, rect));
    }
    return 0;
  }
  fputs(s_usage, stderr);
  return 2;
}
