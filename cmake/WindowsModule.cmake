# Conventions of the Windows sub-projects (see cmake/WindowsBuild.cmake):
# warnings as in the main build, everything linked statically (a module needs
# nothing beside it but what Windows itself has), outputs in one flat folder.
#
#   corvalen_windows_dll(NAME FILE <file name> SOURCES ...)
#
# a DLL whose __stdcall entry points are exported under their plain names
# (no @N suffix), as Windows modules of published interfaces are built.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

add_compile_options(-Wall -Wextra -Wpedantic)
if(CORVALEN_WERROR)
  add_compile_options(-Werror)
endif()
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_link_options(-static -static-libgcc -static-libstdc++ -s)

function(corvalen_windows_dll name)
  cmake_parse_arguments(D "" "FILE" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${D_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME "${name}" SUFFIX "")
  if(D_FILE)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME "${D_FILE}")
  endif()
  target_link_options(${name} PRIVATE -Wl,--kill-at)
endfunction()
