// YLog: buffered log files.
#pragma once

void YLogInitialize();
int  YLogIsInitialized();
void YLogDestroy();
