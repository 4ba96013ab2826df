// YFile: the file facade and the archive reader.
#pragma once

void YFileDestroyArchives();
void YFileDestroy();
