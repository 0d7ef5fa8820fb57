// File search: one entry by name, or the entries of a folder that match a
// '*'/'?' pattern, in the order the folder lists them ("." and ".." are not
// delivered). A drive root is no entry and is never found.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/system/Errors.h"
#include "platform/system/Env.h"
#include "platform/system/Files.h"
#include "platform/system/HeldFolders.h"
#include "platform/system/HostFs.h"
#include "platform/system/Names.h"

namespace {

// One search's results, all gathered by FindFirstFileA; `next` is the index of the entry that the
// following FindNextFileA hands out, and `pattern` is kept so that each later call is put to the
// Env again under the same text.
struct Search {
  std::string pattern;
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

// Guards `searches`, the set of live Search objects. A handle is the raw pointer, and only
// pointers in this set are accepted by FindNextFileA and FindClose, so a closed or foreign handle
// fails with ERROR_INVALID_HANDLE instead of being dereferenced.
std::mutex mutex;
std::set<Search*> searches;

// FILETIME counts 100-nanosecond ticks from 1601, and a time before 1601 clamps to 0. Example: the
// Unix epoch with tv_nsec 500 gives 11644473600 * 10000000 + 5 = 116444736000000005 ticks, split
// into the low and high 32-bit halves.
FILETIME ToFileTime(const timespec& ts) {
  constexpr long long kSecondsFrom1601 = 11644473600LL;
  long long seconds = static_cast<long long>(ts.tv_sec) + kSecondsFrom1601;
  unsigned long long ticks = seconds < 0 ? 0 : static_cast<unsigned long long>(seconds) * 10000000ULL +
                                                   static_cast<unsigned long long>(ts.tv_nsec) / 100;
  return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// Fills `data` for the host entry `host`, named `name` in the active code page.
bool Describe(const struct stat& st, const std::string& name, WIN32_FIND_DATAA* data) {
  // cFileName holds MAX_PATH bytes including the terminator, so a longer name is not described and
  // the caller skips or refuses it.
  if (name.size() >= MAX_PATH) return false;
  std::memset(data, 0, sizeof *data);
  bool folder = S_ISDIR(st.st_mode);
  data->dwFileAttributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Read-only only when no one (owner, group or others) has a write bit.
  if ((st.st_mode & 0222) == 0) data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  // The creation time is filled from the modification time, as is the last write time.
  data->ftCreationTime = ToFileTime(st.st_mtim);
  data->ftLastAccessTime = ToFileTime(st.st_atim);
  data->ftLastWriteTime = ToFileTime(st.st_mtim);
  auto size = folder ? 0ULL : static_cast<unsigned long long>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
  return true;
}

HANDLE Refuse(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  std::string_view text = pattern != nullptr ? pattern : "";
  // The Env may refuse the pattern before anything else; its error becomes the last error.
  if (const DWORD refused = sys::CurrentEnv().Admit("FindFirstFileA", text)) return Refuse(refused);
  if (data == nullptr) return Refuse(sys::kErrorInvalidParameter);
  if (text.size() >= MAX_PATH) return Refuse(ERROR_FILENAME_EXCED_RANGE);
  size_t nameStart = names::LastNameStart(text);
  std::string_view name = text.substr(nameStart);
  std::string folderText(text.substr(0, nameStart));
  DWORD error = ERROR_SUCCESS;
  // The folder part is resolved first, so a bad folder reports its own error even when the name
  // part is empty. A bare name searches the current folder ".".
  auto folder = paths::Resolve(folderText.empty() ? "." : folderText, &error);
  if (!folder) return Refuse(error);
  if (name.empty()) return Refuse(ERROR_FILE_NOT_FOUND);  // a root or a trailing separator

  auto search = std::make_unique<Search>();
  search->pattern = std::string(text);
  // Without wildcards the name is one entry, and the name delivered is its last component as
  // Resolve found it on disk, not as typed.
  if (!names::HasWildcards(name)) {
    auto entry = paths::Resolve(text, &error);
    if (!entry) return Refuse(error);
    // Seen from the folder that holds it, so a name inside a folder this
    // process made is looked up in that very folder.
    struct stat st;
    if (entry->isDriveRoot || !held::StatEntry(entry->host, st)) return Refuse(sys::MissingError(entry->host));
    std::string onDisk = entry->host.substr(entry->host.find_last_of('/') + 1);
    WIN32_FIND_DATAA found;
    if (!Describe(st, AnsiFromUtf8(onDisk), &found)) return Refuse(ERROR_FILE_NOT_FOUND);
    search->entries.push_back(found);
  } else {
    // The name with its wildcards removed must still be a valid name; for example, "a?b*.txt" is
    // checked as "ab.txt".
    std::string plain;
    for (char c : name) {
      if (c != '*' && c != '?') plain += c;
    }
    if (!names::IsValidName(plain)) return Refuse(ERROR_INVALID_NAME);
    DIR* dir = opendir(folder->host.c_str());
    if (dir == nullptr) return Refuse(ERROR_PATH_NOT_FOUND);
    // The pattern is matched against host names in UTF-8, and the names found go back to the code
    // page.
    std::string wanted = Utf8FromAnsi(name);
    while (dirent* entry = readdir(dir)) {
      std::string_view onDisk = entry->d_name;
      if (onDisk == "." || onDisk == ".." || !names::MatchPattern(wanted, onDisk)) continue;
      const std::string host = hostfs::Join(folder->host, onDisk);
      struct stat st;
      WIN32_FIND_DATAA found;
      // lstat is the fallback, so a link whose target is gone is still listed, described as the
      // link itself. An entry that vanished between readdir and stat, or whose name is too long,
      // is skipped.
      if ((stat(host.c_str(), &st) == 0 || lstat(host.c_str(), &st) == 0) && Describe(st, AnsiFromUtf8(onDisk), &found)) {
        search->entries.push_back(found);
      }
    }
    closedir(dir);
    // ERROR_FILE_NOT_FOUND when no entry qualifies, even though the folder exists.
    if (search->entries.empty()) return Refuse(ERROR_FILE_NOT_FOUND);
  }
  *data = search->entries[0];
  search->next = 1;
  std::lock_guard lock(mutex);
  searches.insert(search.get());
  return search.release();
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  // The lock is held for the whole call, so a concurrent FindClose cannot free the search while it
  // is read.
  std::lock_guard lock(mutex);
  auto* search = static_cast<Search*>(handle);
  if (searches.count(search) == 0 || data == nullptr) return sys::Fail(ERROR_INVALID_HANDLE);
  if (const DWORD refused = sys::CurrentEnv().Admit("FindNextFileA", search->pattern)) return sys::Fail(refused);
  // Once every entry is handed out, each further call fails with ERROR_NO_MORE_FILES; the handle
  // stays valid until FindClose.
  if (search->next >= search->entries.size()) return sys::Fail(ERROR_NO_MORE_FILES);
  *data = search->entries[search->next++];
  return CORVALEN_TRUE;
}

BOOL FindClose(HANDLE handle) {
  std::lock_guard lock(mutex);
  auto* search = static_cast<Search*>(handle);
  // Erasing from the set first makes a second FindClose on the same handle fail instead of
  // deleting twice.
  if (searches.erase(search) == 0) return sys::Fail(ERROR_INVALID_HANDLE);
  delete search;
  return CORVALEN_TRUE;
}
