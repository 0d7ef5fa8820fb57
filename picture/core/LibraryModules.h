// The seven modules of the imaging library, by name, in the order they are
// loaded. The window looks at them to tell which host runs the library; the
// hosts load them.
#pragma once

namespace picture {

constexpr int kLibraryModuleCount = 7;
constexpr const char* kLibraryModules[kLibraryModuleCount] = {"IMGCOM3.DLL", "IMGSCAN3.DLL", "IMGETC3.DLL",
                                                              "IMGFILE3.DLL", "IMGDSP3.DLL", "IMGCUT3.DLL",
                                                              "IMGTIFF3.DLL"};

}  // namespace picture
