// The Windows twin's processes, as the tests look for them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// How many running processes run the twin (or its bridge, which names it)
// with `folder` on their command line.
inline int TwinsOf(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
    const std::string words((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (words.find("picture-twin.exe") != std::string::npos && words.find(folder) != std::string::npos) ++count;
  }
  return count;
}
