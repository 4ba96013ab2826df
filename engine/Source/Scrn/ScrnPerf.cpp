// ScrnPerf: the performance overlay: samples of the profiling categories, their history with
// averages and held peaks, and the eleven lines it shows.
#include "Scrn/ScrnPerf.h"

#include "Base/Activity.h"
#include "Gxu/GxuFont.h"
#include "Os/OsSound.h"
#include "Scrn/ScrnStock.h"
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <cstring>

namespace {

// Turns profiling statistics into on-screen text and into samples for the performance stream. A
// paint of the layer reads the device, heap and sound figures, sums the activities into 20
// category values, folds those into the history, formats the lines and draws them as one batch.
// The settings, history and peaks sit in one shared structure that the painting and the setters
// both use, without a lock. Taking a sample restarts the statistics it was read from, so whoever
// takes it must also pass it on. Initialization has to come before drawing; without it a paint
// still samples and formats.
constexpr uint32_t MAX_ACTIVITIES = 5;

struct CCategoryDef {
  const char* name;                       // as the stream sends it
  const char* label;                      // as the overlay shows it
  // Only the first count entries are read. The unused ones are zero, which is itself a valid
  // activity number (Animate has it), so zero can't mark the end.
  uint32_t    activities[MAX_ACTIVITIES];
  uint32_t    count;
};

// The position in this table is the category number. ScrnPerfFormatLines picks categories by
// literal numbers, and the stream sends names and values in this order, so a moved row would put
// times under the wrong label. "Events" is the one row that adds up several activities.
constexpr CCategoryDef s_categories[SCRN_PERF_CATEGORIES] = {
    {"Events", "evnt", {3, 5, 6, 7, 9}, 5},
    {"Event Idle", "idle", {4}, 1},
    {"Event Paint", "pnt", {8}, 1},
    {"Animate", "anim", {0}, 1},
    {"Animation Event Handlers", "aevt", {1}, 1},
    {"Animation Done Handlers", "aseq", {2}, 1},
    {"Model", "modl", {13}, 1},
    {"Particle", "part", {14}, 1},
    {"Lighting", "lght", {12}, 1},
    {"Render", "rndr", {15}, 1},
    {"Object Manager", "omgr", {11}, 1},
    {"Frame Manager", "fmgr", {10}, 1},
    {"World", "wrld", {17}, 1},
    {"Sound", "snd", {16}, 1},
    {"Perf Display", "perf", {18}, 1},
    {"Custom 0", "p0", {19}, 1},
    {"Custom 1", "p1", {20}, 1},
    {"Custom 2", "p2", {21}, 1},
    {"Custom 3", "p3", {22}, 1},
    {"Other", "othr", {23}, 1}};

// Indexed by the display mode, so the order must match the cases in Statistic.
const char* const s_modeNames[SCRN_PERF_MODES] = {"ms per frame", "percentage CPU", "calls per frame"};

// Overlay state: main thread only.
struct COverlay {
  int                display;
  uint32_t           mode;
  uint32_t           sendMode;
  CScrnPerfCategory  categories[SCRN_PERF_CATEGORIES];
  uint32_t           ringIndex;
  SCRNPERFCUSTOMLINE customLine;
  void*              customParam;
};

COverlay        s_overlay;
HLAYER          s_layer;
CGxStringBatch* s_batch;
float           s_fontHeight;       // stock font 1's, when the overlay was made
// Kept between paints so that ScrnPerfLine can return pointers into it; the next paint overwrites
// the text behind such a pointer.
char            s_lines[SCRN_PERF_LINES][SCRN_PERF_LINE_CHARS];

void PaintLayer(void*, const RECTF*, const RECTF* visible, float) {
  ScrnPerfPaint(visible, s_lines);
}

float Statistic(uint32_t activity) {
  switch (s_overlay.mode) {
    case 1:  return ActivityGetPercentCpu(activity);
    case 2:  return ActivityGetCallsPerFrame(activity);
    default: return ActivityGetMsPerFrame(activity);
  }
}

double Megabytes(size_t bytes) {
  return (double)bytes / (1024.0 * 1024.0);
}

}  // namespace

// ---- settings ----------------------------------------------------------------------------------
void ScrnPerfInitialize() {
  // A repeated call keeps the existing layer and batch instead of leaking them.
  if (s_layer)
    return;
  ScrnLayerCreate(nullptr, SCRN_PERF_LAYER_FLAGS, SCRN_PERF_PRIORITY, nullptr, PaintLayer, &s_layer);
  s_batch      = GxuFontCreateBatch();
  s_fontHeight = ScrnStockHeight(1);
}

// Both pointers are cleared, so a second call does nothing and ScrnPerfInitialize can build the
// overlay again.
void ScrnPerfDestroy() {
  if (s_batch)
    GxuFontDestroyBatch(s_batch);
  s_batch = nullptr;
  if (s_layer)
    HandleClose(s_layer);
  s_layer = nullptr;
}

HLAYER ScrnPerfLayer() {
  return s_layer;
}

const char* ScrnPerfLine(uint32_t line) {
  return line < SCRN_PERF_LINES ? s_lines[line] : "";
}

void ScrnPerfSetDisplay(int display)   { s_overlay.display = display; }
int  ScrnPerfGetDisplay()              { return s_overlay.display; }
uint32_t ScrnPerfGetDisplayMode()      { return s_overlay.mode; }
void ScrnPerfSetSendMode(uint32_t mode) { s_overlay.sendMode = mode < 2 ? mode : 0; }
uint32_t ScrnPerfGetSendMode()         { return s_overlay.sendMode; }

void ScrnPerfSetCustomLine(SCRNPERFCUSTOMLINE callback, void* param) {
  s_overlay.customLine  = callback;
  s_overlay.customParam = param;
}

void ScrnPerfCycleValues() {
  // The reset follows because the history holds values in the old mode's unit, and averaging
  // milliseconds with percentages or call counts would mean nothing.
  s_overlay.mode = (s_overlay.mode + 1) % SCRN_PERF_MODES;
  ScrnPerfResetValues();
}

void ScrnPerfResetValues() {
  for (CScrnPerfCategory& c : s_overlay.categories) {
    memset(c.history, 0, sizeof c.history);
    c.average = 0.0f;
  }
  s_overlay.ringIndex = 0;
}

void ScrnPerfOverlayReset() {
  // This also drops the custom line callback. The layer, the batch and the last painted lines are
  // kept outside this structure and survive.
  s_overlay = COverlay{};
}

const CScrnPerfCategory& ScrnPerfCategory(uint32_t category) {
  // An out-of-range number yields category 0, so the returned reference is valid for any argument.
  return s_overlay.categories[category < SCRN_PERF_CATEGORIES ? category : 0];
}

const char* ScrnPerfCategoryName(uint32_t category) {
  return category < SCRN_PERF_CATEGORIES ? s_categories[category].name : "";
}

const char* ScrnPerfApiName(uint32_t api) {
  return api == 0 ? "OpenGL" : api == 1 ? "Direct3D" : "<unknown 3D API>";
}

// ---- samples and history -----------------------------------------------------------------------
void ScrnPerfTakeSample(float sample[SCRN_PERF_CATEGORIES]) {
  for (uint32_t c = 0; c < SCRN_PERF_CATEGORIES; ++c) {
    float v = 0.0f;
    for (uint32_t i = 0; i < s_categories[c].count; ++i)
      v += Statistic(s_categories[c].activities[i]);
    sample[c] = v;
  }
  // The next sample then covers only what happened since this one. A second sample within a frame
  // would split that frame's statistics between the two.
  ActivityReset();
}

void ScrnPerfSendSample() {
  float sample[SCRN_PERF_CATEGORIES];
  ScrnPerfTakeSample(sample);
  ScrnPerfQueueValues(sample);
}

// A new high is held for 64 frames, then the peak decays by a tenth of its gap each frame.
void ScrnPerfUpdate(const float sample[SCRN_PERF_CATEGORIES]) {
  s_overlay.ringIndex = (s_overlay.ringIndex + 1) % SCRN_PERF_HISTORY;
  for (uint32_t c = 0; c < SCRN_PERF_CATEGORIES; ++c) {
    CScrnPerfCategory& cat = s_overlay.categories[c];
    float v = sample[c];
    // An equal value does not renew the hold; it counts down as a lower one does.
    if (v > cat.peak) {
      cat.peak = v;
      cat.hold = SCRN_PERF_PEAK_HOLD;
    } else if (cat.hold > 0) {
      cat.hold -= 1;
    } else {
      // With a peak of 10 and a steady value of 5, the frames after the hold give 9.5, then 9.05,
      // approaching 5.
      cat.peak = (float)(0.1 * v + 0.9 * cat.peak);
    }
    cat.history[s_overlay.ringIndex] = v;
    double sum = 0.0;
    for (float h : cat.history)
      sum += h;
    // The divisor is the full history length even just after a reset, so the average climbs from
    // zero: a steady 4 shows 0.5 after one frame and 4 after eight.
    cat.average = (float)(sum / SCRN_PERF_HISTORY);
  }
}

// ---- lines ---------------------------------------------------------------------------------------
void ScrnPerfReadFrame(CScrnPerfFrame* frame) {
  *frame = CScrnPerfFrame{};
  if (g_theGxDevicePtr) {
    for (uint32_t i = 0; i < 13; ++i)
      frame->counters[i] = GxPerfCounterGet(i);
    frame->api = GxDevApi();
  } else {
    frame->api = GX_API_NONE;
  }
  YMEMHEAPDETAILS details;
  details.size  = sizeof details;
  // The heap handle is both the cursor and the result: each call continues from the heap found
  // last, starting from 0.
  uint32_t heap = 0;
  while (YMemFindNextHeap(heap, &heap, &details)) {
    frame->heapBytes     += details.bytes;
    frame->heapCommitted += details.committed;
  }
  frame->soundCpu = Sound::GetCPUUsage();
}

void ScrnPerfFormatLines(const CScrnPerfFrame& f, char lines[SCRN_PERF_LINES][SCRN_PERF_LINE_CHARS]) {
  const CScrnPerfCategory* c = s_overlay.categories;
  auto avg = [&](uint32_t i) { return (double)c[i].average; };
  auto pk  = [&](uint32_t i) { return (double)c[i].peak; };
  double totalAverage = 0.0, totalPeak = 0.0;
  // The total covers all 20 categories, idle time and the overlay itself included.
  for (uint32_t i = 0; i < SCRN_PERF_CATEGORIES; ++i) {
    totalAverage += c[i].average;
    totalPeak    += c[i].peak;
  }
  const uint32_t* n = f.counters;
  const uint32_t size = SCRN_PERF_LINE_CHARS;
  YStrPrintf(lines[0], size, "%3u FPS, %5.1f/%5.1fMB mem,  Displaying: %s", n[0], Megabytes(f.heapBytes),
             Megabytes(f.heapCommitted), s_modeNames[s_overlay.mode]);
  YStrPrintf(lines[1], size, "%2u batches, %5u verts, %5u prims, %s", n[4], n[2], n[3], ScrnPerfApiName(f.api));
  YStrPrintf(lines[2], size, "%6u VB, %6u IB", n[11], n[12]);
  YStrPrintf(lines[3], size, "tex:%3u, %4.2fMB   ren:%3u, %3.3fMB   upd:%3u, %2.4fMB", n[5], Megabytes(n[6]), n[9],
             Megabytes(n[10]), n[7], Megabytes(n[8]));
  YStrPrintf(lines[4], size, "%6.1f idle @%4.0f, %6.1f evnt @%4.0f, %6.1f snd  @%4.0f, %6.1f pnt  @%4.0f", avg(1), pk(1),
             avg(0), pk(0), avg(13), pk(13), avg(2), pk(2));
  YStrPrintf(lines[5], size, "%6.1f fmgr @%4.0f, %6.1f wrld @%4.0f, %6.1f lght @%4.0f, %6.1f modl @%4.0f", avg(11),
             pk(11), avg(12), pk(12), avg(8), pk(8), avg(6), pk(6));
  YStrPrintf(lines[6], size, "%6.1f part @%4.0f, %6.1f rndr @%4.0f, %6.1f omgr @%4.0f", avg(7), pk(7), avg(9), pk(9),
             avg(10), pk(10));
  YStrPrintf(lines[7], size, "%6.1f anim @%4.0f, %6.1f aevt @%4.0f, %6.1f aseq @%4.0f", avg(3), pk(3), avg(4), pk(4),
             avg(5), pk(5));
  YStrPrintf(lines[8], size, "%6.1f p0   @%4.0f, %6.1f p1   @%4.0f, %6.1f p2   @%4.0f, %6.1f p3   @%4.0f", avg(15),
             pk(15), avg(16), pk(16), avg(17), pk(17), avg(18), pk(18));
  YStrPrintf(lines[9], size, "%6.1f perf @%4.0f, %6.1f othr @%4.0f, %6.1f totl @%4.0f,   miles %d%%", avg(14), pk(14),
             avg(19), pk(19), totalAverage, totalPeak, (int)f.soundCpu);
  // Without a callback, or with one that writes nothing, the line is an empty string rather than
  // old text.
  lines[10][0] = 0;
  if (s_overlay.customLine)
    s_overlay.customLine(lines[10], size, s_overlay.customParam);
  // Ends the line even when the callback filled the whole buffer.
  lines[10][size - 1] = 0;
}

// ---- painting ------------------------------------------------------------------------------------
// Eleven strings of stock font 1 down from the top of the visible rect, drawn as one batch and
// destroyed again.
void ScrnPerfDrawLines(const RECTF* visible, const char lines[SCRN_PERF_LINES][SCRN_PERF_LINE_CHARS]) {
  if (!s_batch || !visible)
    return;
  HTEXTFONT stock  = ScrnStockObject(1);
  CGxFont*  theFont = stock ? TextBlockGetFontPtr(stock) : nullptr;
  if (!theFont) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "theFont", 0, 1);
    return;
  }
  const NQuillan::CImVector color(SCRN_PERF_TEXT_COLOR);
  CGxString* strings[SCRN_PERF_LINES] = {};
  for (uint32_t n = 0; n < SCRN_PERF_LINES; ++n) {
    // The rect's bottom member is its upper edge here, as y grows upward. With it at 1.0, the
    // first line sits at 0.95 and the eleventh at 0.7.
    NQuillan::C3Vector position(visible->left, (float)(visible->bottom - (n + 2) * (double)SCRN_PERF_LINE_STEP), 0.0f);
    if (GxuFontCreateString(theFont, lines[n], 0.0f, &position, 1.0f, s_fontHeight, 0.0f, &strings[n], GxVJ_Middle,
                            GxHJ_Left, SCRN_PERF_TEXT_FLAGS, &color, 1.0f))
      GxuFontAddToBatch(s_batch, strings[n]);
  }
  GxuFontRenderBatch(s_batch);
  // The strings are destroyed only after the batch that refers to them has been rendered. Entries
  // still null had no string created.
  for (CGxString*& string : strings)
    if (string)
      GxuFontDestroyString(&string);
}

void ScrnPerfPaint(const RECTF* visible, char lines[SCRN_PERF_LINES][SCRN_PERF_LINE_CHARS]) {
  float sample[SCRN_PERF_CATEGORIES];
  if (!s_overlay.display) {
    // In send mode 1 nothing is sampled here, so the statistics keep accumulating until
    // ScrnPerfSendSample takes them.
    if (s_overlay.sendMode == 0) {
      ScrnPerfTakeSample(sample);
      ScrnPerfQueueValues(sample);
    }
    return;
  }
  CScrnPerfFrame frame;
  ActivityPush(SCRN_PERF_ACTIVITY);
  ScrnPerfReadFrame(&frame);
  // The activity is closed before the sample is taken, so the time spent reading the frame counts
  // in this sample. The work after the sample runs in a second span, which falls after the reset
  // and shows up in the next one.
  ActivityPop(SCRN_PERF_ACTIVITY);
  ScrnPerfTakeSample(sample);
  ActivityPush(SCRN_PERF_ACTIVITY);
  if (s_overlay.sendMode == 0)
    ScrnPerfQueueValues(sample);
  ScrnPerfUpdate(sample);
  char own[SCRN_PERF_LINES][SCRN_PERF_LINE_CHARS];
  // A caller that passes no buffer still gets its lines drawn, from the local one.
  char (*text)[SCRN_PERF_LINE_CHARS] = lines ? lines : own;
  ScrnPerfFormatLines(frame, text);
  ScrnPerfDrawLines(visible, text);
  ActivityPop(SCRN_PERF_ACTIVITY);
}
