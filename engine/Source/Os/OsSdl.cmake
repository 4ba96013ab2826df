# SDL2 carries the window, its input and the message boxes of the Os module.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(Os PUBLIC PkgConfig::SDL2 Base)
# The freeze-log hot key reads the X server's key map directly (it must answer while the main
# loop is frozen, when SDL's own key state stands still).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(Os PUBLIC PkgConfig::X11)
