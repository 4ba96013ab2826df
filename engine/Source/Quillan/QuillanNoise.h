// Integer lattice hashes through the generator table of CRandom, and smooth value-and-slope
// noise interpolated from the hashes of the surrounding lattice corners.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

namespace NQuillan {

// ---- hashes ------------------------------------------------------------------------------------
// Pure functions of their arguments; several coordinates fold from the last one.
uint32_t LatticeHash(uint32_t x);
uint32_t LatticeHash(uint32_t x, uint32_t y);
uint32_t LatticeHash(uint32_t x, uint32_t y, uint32_t z);
uint32_t LatticeHash(uint32_t x, uint32_t y, uint32_t z, uint32_t w);

// Corner hashes of the cell at (i, j, k), x fastest: 2, 4 or 8 entries (vtx != 0).
void LatticeCorners(uint32_t i, uint32_t* vtx);
void LatticeCorners(uint32_t i, uint32_t j, uint32_t* vtx);
void LatticeCorners(uint32_t i, uint32_t j, uint32_t k, uint32_t* vtx);
// Hashes of the coordinates i - 1 .. i + 1 on each axis, x fastest: 3, 9 or 27 entries.
void LatticeNeighbours(uint32_t i, uint32_t* vtx);
void LatticeNeighbours(uint32_t i, uint32_t j, uint32_t* vtx);
void LatticeNeighbours(uint32_t i, uint32_t j, uint32_t k, uint32_t* vtx);

// ---- what a corner's hash supplies -------------------------------------------------------------
// Value noise: the top 11 bits as a value in [0, 1); 7 bits per axis (axis 0 lowest) as a slope
// in [-1, 1).
float    LatticeValue(uint32_t hash);
float    LatticeSlope(uint32_t hash, uint32_t axis);
// Slope-output noise: four-bit fields (value lowest, then x, y, z) into s_latticeSlopes.
extern const float s_latticeSlopes[16];   // -1 + 2k/15

// ---- noise -------------------------------------------------------------------------------------
// Cubic Hermite blends of the corner values and slopes, shaped: one and three axes by
// 3G^2 - 2G^3, two axes by 1.171875 B^2 - 0.48828125 B^3.
double Noise1(double x);
double Noise2(double x, double y);
double Noise3(double x, double y, double z);
// Slope-output form: blend B mapped to 0.625 B + 0.1875 and shaped; slope = dB/d(x, y, z).
double Noise3(double x, double y, double z, C3Vector& slope);
// Five octaves (weights 1 .. 1/16) of the slope-output form; value sum times 16/31, slope the
// sum of the octaves' slopes.
double FractalNoise3(double x, double y, double z, C3Vector& slope);

}  // namespace NQuillan
