// Names of the stand-ins linked into this build, ", "-separated; empty when none remain.
#pragma once

const char* StandinsActive();
