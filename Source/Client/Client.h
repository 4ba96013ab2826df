// Client: the program's spine from the entry to the return code. The main function starts the
// utility library and the error reports, ClientInitialize brings up the options, the session
// record, the data paths and archives, the console, the device and the event system and
// creates the main context; the event loop runs; ClientShutdown takes it all down in reverse.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------------
constexpr int      CLIENT_BUILD           = 3368;
constexpr int      CLIENT_EXIT_OK         = 0;
constexpr int      CLIENT_EXIT_LAUNCH     = 2;   // not started by the updater
constexpr int      CLIENT_EXIT_USAGE      = 64;  // a switch that no table takes
constexpr uint32_t CLIENT_ARCHIVES        = 8;
constexpr uint32_t CLIENT_MAIN_IDLE_MS    = 10;
inline constexpr char CLIENT_REGKEY[]     = "Qor\\Client";
inline constexpr char CLIENT_TITLE[]      = "Qorvandel";

// ---- the program -------------------------------------------------------------------------------------
// WinMain of the client: 0 after a normal run or "-help", CLIENT_EXIT_LAUNCH after a launch
// error, CLIENT_EXIT_USAGE after an unknown switch.
int  ClientMain                (int argc, char** argv);
// Everything before the main loop; false when the client must not run.
bool ClientInitialize          ();
// Everything after the main loop.
void ClientShutdown            ();
// false when the command line holds a switch that no table takes.
bool ClientRegisterOptions     ();
void ClientSetDataPaths        ();
void ClientOpenArchives        ();
// What the utility library and the platform layer ask of the window system: the freeze
// watchdog's hot key, the error dialog's owner window and the active window. Installed once the
// device's window has been given to the platform layer.
void ClientInstallPlatformHooks();
// What the modules below ask of the client and the world: the device start-up's client switches
// and world video variables, the glue's loading screen and world entry and exit, the client
// services' world exit and quit. Installed first in ClientInitialize, removed last in
// ClientShutdown; 0 removes them.
void ClientSetModuleHooks      (int install);
// Registers the software Direct3D library as "d3d9.dll" when QOR_D3D9_SOFTWARE=1.
void ClientRegisterPlatformLibraries();

// ---- error reports ---------------------------------------------------------------------------------------
// Log-text callback: adds the build and the client's state to every error log.
int  ClientErrorLogText        (char* buffer, size_t size);
// Error handler: starts the external reporter with the path of the log just written.
int  ClientErrorReportLauncher (uint32_t code, const char* errorText, const char* name, int lineOrKind,
                                const char* text);
