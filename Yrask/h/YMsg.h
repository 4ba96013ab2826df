// YMsg: window-message handler registry.
#pragma once

void YMsgDestroy();
