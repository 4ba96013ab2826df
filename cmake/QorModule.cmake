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
  if(M_DEPS)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QOR_MODULES ${name})
endfunction()

# qor_standin(<file> OWNER <path>): a stand-in source may not be built once its owner exists.
function(qor_standin_check file owner)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${owner})
    message(FATAL_ERROR "stand-in ${file} and its owner ${owner} both exist: delete the stand-in")
  endif()
endfunction()
