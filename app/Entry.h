// The program's entry logic, apart from main so that tests can run it in
// process: initialise the application, create the setup window, run it, and
// destroy the forms. Returns the exit code, always 0.
#pragma once

int RunSetup();

// RunSetup's first step: the picture host starts and binds the imaging
// library of the installer's folder while the window system's connection is
// made. Never fails; a host that cannot start is left for the form.
void StartPictureHostAhead();
