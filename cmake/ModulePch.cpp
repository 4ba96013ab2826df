// The object library that makes the modules' precompiled header (cmake/QorModule.cmake).
