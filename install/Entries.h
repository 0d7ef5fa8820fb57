// What stands at a path, as the installation asks it: the search for the
// name, closed as soon as the answer is known.
#pragma once

enum class Entry { None, Folder, File };

// `path` is searched for as it is: a path too long for the search, or one
// with a wildcard, is whatever the search answers.
Entry EntryAt(const char* path);

// The destination's folder tree below DEST, as Windows paths append it.
inline constexpr char kSystemSubfolder[] = "\\System";
inline constexpr char kTempSubfolder[] = "\\Temp";
