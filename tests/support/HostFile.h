// Reading a host file whole in tests.
#pragma once

#include <string>

// The bytes of the host file `path`; empty when it cannot be read.
std::string ReadHostFile(const std::string& path);
