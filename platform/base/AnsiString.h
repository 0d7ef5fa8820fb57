// The program's string type: bytes in the active ANSI code page.
#pragma once

#include <string>

using AnsiString = std::string;
