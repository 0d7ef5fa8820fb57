// A picture resource as the bytes of a PNG file, for icons handed to the
// desktop (which reads PNG, not the XPM text the resource holds).
#pragma once

#include <string>

// Empty when there is no such resource or it is no XPM picture.
std::string ResourceIconPng(const char* name);
