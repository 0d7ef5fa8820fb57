/*
 * Gives the folder that holds the running program's file.
 */
#include "platform/system/InstallerFolder.h"

#include "platform/system/Files.h"

AnsiString InstallerFolder() { return ExtractFileDir(ExecutablePath()); }
