// What kind of program code a file holds, told by its first bytes: an ELF
// object (for the host's own loader), a 32-bit Windows image (PE, i386: for
// Wine), or anything else.
#pragma once

#include <string>

enum class BinaryKind { Other, Elf, WindowsI386 };

// The kind of the file at `hostPath`; Other for what cannot be read.
BinaryKind BinaryKindOf(const std::string& hostPath);
// Whether `hostPath` is a regular file (a module file can only be one).
bool IsRegularFileAt(const std::string& hostPath);
