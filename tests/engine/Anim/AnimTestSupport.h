// Helpers shared by the animation tests: an instance with hand-set sequences, and a builder of
// binary model images with every animated section, whose parts a test can replace or break.
#pragma once

#include "Anim/AnimCreate.h"
#include "Anim/AnimData.h"

#include "Base/Status.h"
#include "MDLGen.h"
#include "TestSupport.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// ---- an instance without objects, sequences set by hand ----------------------------------------
struct AnimFixture {
  // All object counts are zero, so the instance starts with no bones, lights or other objects.
  AnimFixture() {
    uint32_t counts[NUM_OBJ_TYPES] = {};
    unique = AnimDataCreate(counts, 0, 0, 0);
    // A shortcut to unique->shared; the destructor deletes unique alone.
    shared = unique->shared;
  }
  ~AnimFixture() { delete unique; }
  // Sizes the shared ranges and the per-instance states alike, since the same index is used for
  // both. Only the ranges are filled in; times and play states are left to the caller.
  void SetSequences(const std::vector<std::pair<uint32_t, uint32_t>>& seqs) {
    shared->seq.Alloc((uint32_t)seqs.size());
    unique->seqState.Alloc((uint32_t)seqs.size());
    for (uint32_t i = 0; i < seqs.size(); ++i) {
      shared->seq[i].start = seqs[i].first;
      shared->seq[i].end   = seqs[i].second;
    }
  }
  // As with sequences, durations are shared while the running time is kept per instance, and both
  // arrays must have the same length.
  void SetGlobalSequences(const std::vector<uint32_t>& durations) {
    shared->globalSeqs.Alloc((uint32_t)durations.size());
    unique->globalSeqTime.Alloc((uint32_t)durations.size());
    for (uint32_t i = 0; i < durations.size(); ++i)
      shared->globalSeqs[i] = durations[i];
  }
  CAnimInfo Info() const { return {unique, shared}; }

  HANIM     unique;
  HANIMDATA shared;
};

// ---- binary images -----------------------------------------------------------------------------
// Key bytes of a track: {time, values...} per key.
inline MDLBytes Keys(std::initializer_list<std::vector<float>> keys, int timeFirst = 1) {
  MDLBytes b;
  for (const std::vector<float>& k : keys) {
    // The first value of a key is its time, written as an integer, so no key may be empty. With
    // the default timeFirst, {500, 1, 2} becomes the integer 500 followed by the floats 1 and 2.
    b.I32((int32_t)k[0]);
    for (size_t i = timeFirst; i < k.size(); ++i)
      b.F32(k[i]);
  }
  return b;
}

inline MDLBytes FloatTrack(const char* tag, std::initializer_list<std::pair<int32_t, float>> keys,
                           int32_t globalSeq = -1, uint32_t type = 1) {
  MDLBytes k;
  for (const auto& [t, v] : keys)
    k.I32(t).F32(v);
  // The key count comes from the list itself, so it matches the bytes written.
  return MDLBytes::Track(tag, (uint32_t)keys.size(), type, globalSeq, k);
}

// The size word counts itself: a body of 24 bytes is preceded by 28.
inline MDLBytes SizedElement(const MDLBytes& body) {
  MDLBytes b;
  return b.U32((uint32_t)(4 + body.Size())).Raw(body);
}

// The count is written as given and never compared with the elements, so a test can state a wrong
// one. extraWord puts a zero word between the count and the elements.
inline MDLBytes CountedSection(const char* tag, uint32_t count, const MDLBytes& elements, int extraWord = 0) {
  MDLBytes data;
  data.U32(count);
  if (extraWord)
    data.U32(0);
  data.Raw(elements);
  MDLBytes s;
  return s.Section(tag, data);
}

// Every animated section of a small model: objects in the writer's order. Object ids:
// 0-1 bones, 2 light, 3 helper, 4 attachment, 5 emitter, 6 ribbon, 7 event, 8 hit-test shape.
struct AnimImageParts {
  // Nine objects, ids 0 to 8. The constructor writes this into modl, so changing it afterwards
  // does not alter bytes already built.
  uint32_t  modlCount = 9;
  MDLBytes  modl, seqs, glbs, geos, geoa, txan, mtls, cams;
  MDLBytes  bone, lite, help, atch, pre2, ribb, evts, htst;

  AnimImageParts() {
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    modl = MDLBytes().Section("MODL", MDLBytes::Model("m", "", 1, lo, hi, 0, modlCount));
    MDLBytes s;
    s.U32(2);
    AddSeq(s, "Stand", 0, 1000, 1.0f, 200);
    AddSeq(s, "Walk", 1000, 2000, 0.5f, 300);
    seqs = MDLBytes().Section("SEQS", s);
    // The durations follow directly, with no count in front: a single global sequence of 5000.
    glbs = MDLBytes().Section("GLBS", MDLBytes().U32(5000));
    MDLBytes g;
    // Eight geosets, each nothing but a size word of 4, that is, an element with an empty body.
    // The geoset id 5 used below stays within these eight.
    g.U32(8);
    for (int i = 0; i < 8; ++i)
      g.U32(4);
    geos = MDLBytes().Section("GEOS", g);
    geoa = GeosetAnimSection(5);
    txan = CountedSection("TXAN", 1, SizedElement(VectorTrack("KTAT")));
    mtls = Materials();
    MDLBytes cam;
    cam.U32(0).Text("Cam", 80).F32(1).F32(2).F32(3).F32(0).F32(0).F32(0).F32(4).F32(5).F32(6)
        .Raw(FloatTrack("KCRL", {{0, 0.5f}, {500, 1.0f}}));
    cams = CountedSection("CAMS", 1, cam);
    // The numbers after a node's name are its object id and its parent's: Root has no parent (-1),
    // Arm hangs under object 0. These elements carry no size word around them, unlike the lights
    // below.
    bone = CountedSection("BONE", 2,
                          MDLBytes().Raw(MDLBytes::Node("Root", 0, -1, 0, VectorTrack("KGTR"))).U32(0).U32(0)
                              .Raw(MDLBytes::Node("Arm", 1, 0, 0x4)).U32(0xFFFFFFFF).U32(0xFFFFFFFF));
    lite = CountedSection("LITE", 1,
                          SizedElement(MDLBytes().Raw(MDLBytes::Node("Light", 2, 0, 0)).Zeros(44)
                                           .Raw(FloatTrack("KLAI", {{0, 1.0f}, {500, 0.5f}}))));
    help = CountedSection("HELP", 1, MDLBytes::Node("Helper", 3, 1, 0));
    MDLBytes at;
    at.Raw(MDLBytes::Node("Hand", 4, 1, 0)).U32(7).U8(0).Text("", 260).Raw(FloatTrack("KVIS", {{0, 1}, {500, 0}}));
    // The only section here that asks for the extra word after its count.
    atch = CountedSection("ATCH", 1, SizedElement(at), 1);
    MDLBytes em;
    em.Raw(MDLBytes::Node("Smoke", 5, 0, 0)).U32(8).U32(0).U32(1).Raw(FloatTrack("KP2S", {{0, 2}, {900, 3}}));
    pre2 = CountedSection("PRE2", 1, SizedElement(em));
    MDLBytes rb;
    MDLBytes tex;
    // These keys hold integers, so they are written by hand instead of through FloatTrack, which
    // would store floats.
    tex.I32(0).U32(1).I32(500).U32(2);
    rb.Raw(MDLBytes::Node("Trail", 6, 0, 0)).U32(4).Raw(MDLBytes::Track("KRTX", 2, 2, -1, tex));
    ribb = CountedSection("RIBB", 1, SizedElement(rb));
    MDLBytes ev;
    // Event keys are bare times without values. One falls into each sequence: 100 into Stand (0 to
    // 1000) and 1200 into Walk (1000 to 2000).
    ev.Raw(MDLBytes::Node("Step", 7, 0, 0)).Tag("KEVT").U32(2).I32(-1).I32(100).I32(1200);
    evts = CountedSection("EVTS", 1, SizedElement(ev));
    htst = CountedSection("HTST", 1, SizedElement(MDLBytes().Raw(MDLBytes::Node("Shape", 8, 0, 0)).U8(0).Zeros(24)));
  }

  // Appends one fixed-size record; the caller must already have written the number of sequences.
  // Fields without a parameter are zero.
  static void AddSeq(MDLBytes& s, const char* name, uint32_t start, uint32_t end, float freq, uint32_t blend) {
    s.Text(name, 80).U32(start).U32(end).F32(0).U32(0).F32(0).Zeros(24).F32(freq).U32(0).U32(0).U32(blend);
  }
  // Always two keys, (0, 0, 0) at 0 and (1, 2, 3) at 500, so a wrong component order would show.
  static MDLBytes VectorTrack(const char* tag, int32_t globalSeq = -1) {
    return MDLBytes::Track(tag, 2, 1, globalSeq, MDLBytes().I32(0).F32(0).F32(0).F32(0).I32(500).F32(1).F32(2).F32(3));
  }
  static MDLBytes GeosetAnimSection(uint32_t geosetId) {
    MDLBytes r;
    r.U32(geosetId).F32(1).F32(1).F32(1).F32(1).U32(0).Raw(FloatTrack("KGAO", {{0, 1}, {500, 0}}));
    return CountedSection("GEOA", 1, SizedElement(r));
  }
  // Three materials of two layers; only the third material's second layer is animated.
  static MDLBytes Materials(uint32_t counted = 1, bool extraAnimated = false) {
    // counted goes into the section unchecked. With extraAnimated set and counted left at 1, two
    // layers carry a track while the word still says 1, which lets a test make the two disagree.
    MDLBytes all;
    for (int m = 0; m < 3; ++m) {
      MDLBytes layers;
      for (int l = 0; l < 2; ++l) {
        MDLBytes layer;
        layer.Zeros(24);
        if ((m == 2 && l == 1) || (extraAnimated && m == 0 && l == 0))
          layer.Raw(FloatTrack("KMTA", {{0, 1}, {500, 0.5f}}));
        // Sizes nest: every layer gets its own size word, and the material wrapped around both
        // layers counts those words too.
        layers.Raw(SizedElement(layer));
      }
      MDLBytes material;
      material.U32(0).U32(2).Raw(layers);
      all.Raw(SizedElement(material));
    }
    MDLBytes data;
    data.U32(3).U32(counted).Raw(all);
    return MDLBytes().Section("MTLS", data);
  }

  MDLBytes Image() const {
    // Joined anew on each call, so a part replaced after construction is picked up, and one set to
    // empty bytes drops its section. The order in the list is the order in the image.
    MDLBytes b;
    for (const MDLBytes* p : {&modl, &seqs, &glbs, &geos, &geoa, &txan, &mtls, &cams, &bone, &lite, &help, &atch,
                              &pre2, &ribb, &evts, &htst})
      b.Raw(*p);
    return b;
  }
};

inline std::string StatusLinesText(const CStatus& status) {
  // The entries are joined without separators, so the result suits searches for a fragment rather
  // than line by line comparison.
  std::string text;
  for (const STATUSENTRY* e = status.Head(); e; e = status.Next(e))
    text += e->text;
  return text;
}

// The result is handed back unchecked, so a test with a broken image sees exactly what the create
// call returned.
inline HANIM CreateFromBytes(const MDLBytes& image, uint32_t flags) {
  return AnimCreateFromImage(image.Data(), (uint32_t)image.Size(), flags);
}
