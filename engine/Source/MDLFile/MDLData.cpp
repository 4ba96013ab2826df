/*
 * Builds an empty description, setting version because it lacks a default initializer.
 */
#include "MDLFile/MDLData.h"

MDLDATA::MDLDATA() : version(0) {}
