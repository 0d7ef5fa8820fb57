/*
 * Reads a host file's bytes whole in binary mode, so nothing is translated.
 */
#include "tests/support/HostFile.h"

#include <fstream>
#include <sstream>

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}
