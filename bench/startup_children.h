// The two kinds of child that startup_bench times from process start to the
// first painted frame. Each writes one byte 'P' on its standard output at its
// window's first paint, then closes the window and ends with 0.
#pragma once

namespace startup {

// Setup's own entry steps (Initialize, CreateForm, Run), counting as the
// Setup of the distribution folder `dist`.
int SetupChild(const char* dist);

// The same window written directly in Qt Widgets: the same controls at the
// same places, texts and fonts, the program-files folder read from the root's
// system.reg, the picture of the day decoded with libjpeg-turbo and fitted
// into its panel. Uses the Qt plug-ins and fonts of `dist`'s run-time folder
// when it has them, as Setup does.
int ReferenceChild(int argc, char** argv, const char* dist);

}  // namespace startup
