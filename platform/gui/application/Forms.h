// What program code uses of the window layer's forms: TForm and the
// application object that makes and runs them.
#pragma once

#include "platform/gui/application/Application.h"
#include "platform/gui/forms/Form.h"
