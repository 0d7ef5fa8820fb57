// SetDIBits in the Windows twin is Windows' own.
#pragma once

#include <windows.h>
