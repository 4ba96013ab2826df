// YEvt: event handler registry.
#pragma once

void YEvtDestroy();
