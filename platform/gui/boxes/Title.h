// The application's title: the running executable's name by the title rule.
// Boxes without a title of their own carry it.
#pragma once

#include "platform/text/Text.h"

// The executable's name without folder, cut at its first ".", first
// character kept, the rest in lower case: "C:\dist\SETUP.EXE" gives "Setup".
AnsiString TitleFromExeName(const AnsiString& exeName);
// The title of the running program.
AnsiString ApplicationTitle();
