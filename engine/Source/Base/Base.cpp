#include "Base/Base.h"

#include "Base/FileCache.h"
#include "Base/Prop.h"

void BaseInitialize() {
  PropInitialize();
}

// The interned-string table stays: it lives in static storage so that strings released by
// static destructors after this still find it.
void BaseDestroy() {
  FileCacheDestroy();
  PropDestroy();
}
