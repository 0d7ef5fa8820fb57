// Setup: the installer's main module. The program reads no command line and
// exits with 0, or as the ending signal that stopped an installation; the
// application object makes the window system's connection itself.
#include "app/Entry.h"
#include "platform/system/Interrupt.h"

int main() { return interrupt::ExitStatus(RunSetup()); }
