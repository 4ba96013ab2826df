// The client's main function and its error-report services.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int CLIENT_BUILD = 3368;

int ClientMain(int argc, char** argv);
// What the utility library and the platform layer ask of the window system: the freeze
// watchdog's hot key, the error dialog's owner window and the active window. Run by ClientMain
// right after the exception filter.
void ClientInstallPlatformHooks();

// Log-text callback: adds the build and the client's state to every error log.
int ClientErrorLogText(char* buffer, size_t size);
// Error handler: starts the external reporter with the path of the log just written.
int ClientErrorReportLauncher(uint32_t code, const char* errorText, const char* name, int lineOrKind,
                              const char* text);
