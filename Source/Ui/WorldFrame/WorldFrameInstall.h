// WorldFrameInstall: the world frame's module answers the hooks of the modules below it (the
// interface's WorldFrameHooks, the world's active camera). The client installs them at start-up,
// before the interface registers its frame types.
#pragma once

void WorldFrameInstallHooks();
