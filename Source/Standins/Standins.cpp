#include "Standins/Standins.h"

const char* StandinsActive() { return QOR_STANDINS; }
