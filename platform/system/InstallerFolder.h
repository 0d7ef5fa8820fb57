// The installer's folder: where the running program's file lies, and with it
// the product files, the imaging library and the plug-ins.
#pragma once

#include "platform/text/Text.h"

// The folder part of the program's Windows path (ExecutablePath).
AnsiString InstallerFolder();
