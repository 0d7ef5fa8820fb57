/*
 * Reads /proc/<pid>/statm, whose second field is resident pages, and multiplies it by the page
 * size.
 */
#include "platform/process/Resident.h"

#include <unistd.h>

#include <fstream>
#include <string>

size_t ResidentBytesOf(pid_t pid) {
  if (pid <= 0) return 0;
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  unsigned long long total = 0;
  unsigned long long resident = 0;
  if (!(statm >> total >> resident)) return 0;
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}
