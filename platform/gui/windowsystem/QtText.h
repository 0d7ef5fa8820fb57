// Inside the window layer: texts between the active code page and Qt.
#pragma once

#include <QString>
#include <string_view>

#include "platform/text/Text.h"

QString ToQString(std::string_view ansi);
AnsiString FromQString(const QString& text);
