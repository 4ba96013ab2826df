// FrameCoords: conversions between normalized window positions (0 to 1 from the left edge,
// 0 to 1 from the bottom edge) and the user interface's own coordinates (0.8 by 0.6 units).
// Either output may be null; only the outputs given are written.
#pragma once

// ---- interface -------------------------------------------------------------------------------
void NormalizedToInterfaceCoords(float* x, float* y, float normalizedX, float normalizedY);
void InterfaceToNormalizedCoords(float* x, float* y, float interfaceX, float interfaceY);
// A height in normalized window units in interface units (x 0.6).
float NormalizedToInterfaceY(float normalizedY);
