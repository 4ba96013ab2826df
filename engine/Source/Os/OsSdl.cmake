# SDL2 carries the window, its input and the message boxes of the Os module.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(Os PUBLIC PkgConfig::SDL2 Base)
