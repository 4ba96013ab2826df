// YCmd: command-line options.
#pragma once

void YCmdDestroy();
