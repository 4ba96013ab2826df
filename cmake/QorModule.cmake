# qor_module(<name> [DIRS <dir>...] [DEPS <target>...])
# One static library per module folder, built from every .cpp/.c in the listed folders
# (the module's own folder when none is given). Targets that every module may include from
# are reached through the include roots below.
set(QOR_INCLUDE_ROOTS
  ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/Yrask/h
  ${PROJECT_SOURCE_DIR}/engine/Source
  ${PROJECT_SOURCE_DIR}/Source
  ${PROJECT_SOURCE_DIR}/Platform)

function(qor_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  if(NOT M_DIRS)
    set(M_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(srcs)
  foreach(d ${M_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${QOR_INCLUDE_ROOTS})
  qor_module_pch(${name})
  if(M_DEPS)
    # Modules are added lowest first: the order of the programs' link lines follows it, and a
    # module that links one added after it makes every program name archives twice.
    get_property(known GLOBAL PROPERTY QOR_MODULES)
    foreach(dep ${M_DEPS})
      if(NOT TARGET ${dep} AND NOT dep MATCHES "::")
        message(FATAL_ERROR "module ${name} links ${dep}, which is not added before it (modules go lowest first)")
      endif()
    endforeach()
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QOR_MODULES ${name})
  qor_layer_record(${name} ${CMAKE_CURRENT_SOURCE_DIR} ${srcs})
endfunction()

# qor_module_pch(<target>): the target's C++ sources take the standard headers precompiled
# (cmake/ModulePch.h), from one header made for all modules. The compiler takes it only where it
# sees the options it was made with and otherwise reads the header as text, so a module with
# other options is only slower. It is named as an include, not by its path, so that the compiler
# cache finds it again from another checkout.
option(QOR_MODULE_PCH "Modules compile with the precompiled standard headers" ON)
function(qor_module_pch name)
  if(NOT QOR_MODULE_PCH)
    return()
  endif()
  if(NOT TARGET qor_modpch)
    add_library(qor_modpch OBJECT ${PROJECT_SOURCE_DIR}/cmake/ModulePch.cpp)
    target_include_directories(qor_modpch PRIVATE ${QOR_INCLUDE_ROOTS})
    target_precompile_headers(qor_modpch PRIVATE [["cmake/ModulePch.h"]])
  endif()
  target_precompile_headers(${name} REUSE_FROM qor_modpch)
endfunction()

# The layering check's manifest (tools/check-layers): each module's folder and sources, recorded
# as the modules are made, and the modules each one links, written once every target exists.
function(qor_layer_record name dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  set(lines "module ${name} ${rel}")
  foreach(src ${ARGN})
    file(RELATIVE_PATH f ${PROJECT_SOURCE_DIR} ${src})
    list(APPEND lines "file ${name} ${f}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QOR_LAYER_LINES ${lines})
  set_property(GLOBAL APPEND PROPERTY QOR_LAYER_MODULES ${name})
endfunction()

function(qor_write_layer_manifest program)
  get_property(lines GLOBAL PROPERTY QOR_LAYER_LINES)
  get_property(mods GLOBAL PROPERTY QOR_LAYER_MODULES)
  foreach(m ${mods})
    get_target_property(libs ${m} LINK_LIBRARIES)
    foreach(l ${libs})
      if(l AND TARGET ${l})
        list(APPEND lines "link ${m} ${l}")
      endif()
    endforeach()
  endforeach()
  get_target_property(libs ${program} LINK_LIBRARIES)
  foreach(l ${libs})
    if(l AND TARGET ${l})
      list(APPEND lines "program ${l}")
    endif()
  endforeach()
  # The program's own sources are the top layer, whichever module's folder holds them.
  get_target_property(program_dir ${program} SOURCE_DIR)
  get_target_property(program_srcs ${program} SOURCES)
  foreach(src ${program_srcs})
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${program_dir})
    file(RELATIVE_PATH f ${PROJECT_SOURCE_DIR} ${src})
    list(APPEND lines "programfile ${f}")
  endforeach()
  list(JOIN lines "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/qor-layers.txt "${text}\n")
endfunction()

# The stand-in guard: a symbol defined both by the stand-ins and by a real module fails the build,
# naming both (tools/check-standins over the archives). The client program and the shared library
# of the modules wait for it.
function(qor_standin_guard)
  get_property(mods GLOBAL PROPERTY QOR_MODULES)
  set(files)
  foreach(m ${mods})
    list(APPEND files $<TARGET_FILE:${m}>)
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/standins-guard.stamp)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${PROJECT_SOURCE_DIR}/tools/check-standins $<TARGET_FILE:Standins> ${files}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS Standins ${mods} ${PROJECT_SOURCE_DIR}/tools/check-standins
                     COMMENT "Checking that no module defines a stand-in's symbol" VERBATIM)
  add_custom_target(standins_guard ALL DEPENDS ${stamp})
  foreach(t ${ARGN})
    if(TARGET ${t})
      qor_link_after(${t} standins_guard ${stamp})
    endif()
  endforeach()
endfunction()

# qor_link_after(<target> <other> <file>): <other>, which makes <file>, is built before <target>
# is linked. With Ninja only the link waits for it; add_dependencies would also hold back the
# compiling of <target>'s sources, and of every program that links <target>, until <other> and
# all it needs (for a program linked with every module: the whole build) are done.
function(qor_link_after target other file)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
  else()
    add_dependencies(${target} ${other})
  endif()
endfunction()

# With QOR_SHARED, every module (and the stand-ins) is also linked whole into one shared
# library, qor_modules_shared, and the test, benchmark and fuzz programs link it ahead of the
# module archives: the archives then only carry the modules' usage requirements, since every
# symbol they hold is already defined, so each program holds its own code alone. A static
# link copies most of the client into each of some three hundred programs, which is tens of
# gigabytes in a sanitizer build.
function(qor_shared_library)
  if(NOT QOR_SHARED)
    return()
  endif()
  get_property(mods GLOBAL PROPERTY QOR_MODULES)
  list(APPEND mods Standins)
  set(files)
  foreach(m ${mods})
    list(APPEND files $<TARGET_FILE:${m}>)
  endforeach()
  add_library(qor_modules_shared SHARED ${PROJECT_SOURCE_DIR}/cmake/QorShared.cpp)
  target_link_options(qor_modules_shared PRIVATE LINKER:--whole-archive ${files} LINKER:--no-whole-archive)
  target_link_libraries(qor_modules_shared PRIVATE ${mods})
  add_dependencies(qor_modules_shared ${mods})
endfunction()

# qor_program_libraries(<var>): what a test, benchmark or fuzz program links for the modules,
# in <var>, and what its link must name before anything else, in <var>_FIRST: the shared
# library, ahead of every archive that could otherwise lend the program a copy of a module.
function(qor_program_libraries var)
  if(QOR_SHARED)
    # The shared library holds the stand-ins whole; the archives only carry usage requirements.
    get_property(mods GLOBAL PROPERTY QOR_MODULES)
    list(REVERSE mods)
    set(${var} Standins ${mods} PARENT_SCOPE)
    set(${var}_FIRST qor_modules_shared PARENT_SCOPE)
  else()
    qor_static_libraries(mods)
    set(${var} ${mods} PARENT_SCOPE)
    set(${var}_FIRST "" PARENT_SCOPE)
  endif()
endfunction()

# qor_link_standins(<program>...): the client program links the stand-ins with the modules, once
# every module exists.
function(qor_link_standins)
  qor_static_libraries(libs)
  foreach(t ${ARGN})
    target_link_libraries(${t} PRIVATE ${libs})
  endforeach()
endfunction()

# qor_static_libraries(<var>): every module and the stand-ins, for a program that links the
# archives themselves (the client, the test helpers, a build without QOR_SHARED). The modules
# call the stand-ins and the stand-ins call the modules, while no module links the stand-ins:
# the linker takes the archives as one group and scans it until nothing more resolves, so each
# program still holds only the members it reaches.
function(qor_static_libraries var)
  get_property(mods GLOBAL PROPERTY QOR_MODULES)
  # Registered lowest first; a static link names users before what they use.
  list(REVERSE mods)
  list(JOIN mods "," group)
  set(${var} "$<LINK_GROUP:RESCAN,${group},Standins>" PARENT_SCOPE)
endfunction()

# qor_light_sources(<target>): the target's own sources compile at -Og -g1 (in a Debug build
# they stay at -O0, with -g1). Test and benchmark sources are most of the build's compile time;
# the modules they test keep their flags, and a benchmark's measured code is a module's. -Og
# compiles a test source in about 0.7 of -O1's time. Optimised, g++ 12 reports out-of-bounds
# copies and overflows inside std::string's operator+ that cannot happen.
function(qor_light_sources target)
  target_compile_options(${target} PRIVATE -g1 "$<$<NOT:$<CONFIG:Debug>>:-Og;-Wno-array-bounds;-Wno-stringop-overflow>")
endfunction()

# qor_test_libraries(<var>): the tool libraries that tests, benchmarks and fuzz programs link
# (QOR_TEST_LIBS), each before the ones it links, so a static link names every archive once.
function(qor_test_libraries var)
  get_property(libs GLOBAL PROPERTY QOR_TEST_LIBS)
  list(REVERSE libs)
  set(moved TRUE)
  while(moved)
    set(moved FALSE)
    list(LENGTH libs n)
    math(EXPR last "${n} - 1")
    foreach(i RANGE ${last})
      list(GET libs ${i} lib)
      get_target_property(deps ${lib} LINK_LIBRARIES)
      if(NOT deps)
        continue()
      endif()
      # A library linked by this one but listed before it moves just after it.
      foreach(j RANGE ${i})
        list(GET libs ${j} used)
        if(NOT j EQUAL i AND used IN_LIST deps)
          list(REMOVE_AT libs ${j})
          list(INSERT libs ${i} ${used})
          set(moved TRUE)
          break()
        endif()
      endforeach()
      if(moved)
        break()
      endif()
    endforeach()
  endwhile()
  set(${var} ${libs} PARENT_SCOPE)
endfunction()
