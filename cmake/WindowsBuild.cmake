# 32-bit Windows code inside the normal build: each Windows project (a folder
# with its own CMakeLists.txt) is configured and built as a sub-build with the
# MinGW-w64 cross compiler (cmake/MinGW-i686.cmake). Without the cross
# compiler the Windows parts are left out and the configuration says so.
#
#   corvalen_windows_build(NAME SOURCE_DIR <folder> OUTPUTS <file>...)
#
# builds the project into build/windows/NAME/ under a target NAME and sets
# NAME_DIR to that folder. OUTPUTS, relative to it, are what the project makes
# (so that rules in this build can depend on them). The sub-project is handed
# CORVALEN_SOURCE_DIR and CORVALEN_WERROR, and may include
# cmake/WindowsModule.cmake for the project's conventions.
include(ExternalProject)

find_program(CORVALEN_MINGW_CC i686-w64-mingw32-gcc)
find_program(CORVALEN_MINGW_CXX i686-w64-mingw32-g++)
if(CORVALEN_MINGW_CC AND CORVALEN_MINGW_CXX)
  set(CORVALEN_WINDOWS_BUILD ON)
else()
  set(CORVALEN_WINDOWS_BUILD OFF)
  message(NOTICE "Windows parts skipped: the MinGW-w64 cross compiler for 32-bit Windows "
                 "(i686-w64-mingw32-gcc, i686-w64-mingw32-g++) is not installed; "
                 "scripts/install-deps.sh installs it.")
endif()

function(corvalen_windows_build name)
  cmake_parse_arguments(W "" "SOURCE_DIR" "OUTPUTS" ${ARGN})
  if(NOT CORVALEN_WINDOWS_BUILD)
    return()
  endif()
  set(binary_dir ${CMAKE_BINARY_DIR}/windows/${name})
  set(outputs)
  foreach(output ${W_OUTPUTS})
    list(APPEND outputs ${binary_dir}/${output})
  endforeach()
  set(launchers)
  foreach(language C CXX)
    if(CMAKE_${language}_COMPILER_LAUNCHER)
      list(APPEND launchers -DCMAKE_${language}_COMPILER_LAUNCHER=${CMAKE_${language}_COMPILER_LAUNCHER})
    endif()
  endforeach()
  ExternalProject_Add(${name}
    SOURCE_DIR ${W_SOURCE_DIR}
    BINARY_DIR ${binary_dir}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/MinGW-i686.cmake
      -DCMAKE_BUILD_TYPE=Release
      -DCORVALEN_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DCORVALEN_WERROR=${CORVALEN_WERROR}
      ${launchers}
    INSTALL_COMMAND ""
    # The sub-build knows its own sources: ask it every time.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${outputs})
  set(${name}_DIR ${binary_dir} PARENT_SCOPE)
endfunction()
