/* Basic Windows-style types and constants shared by the program and the
   modules it loads. Sizes follow the 32-bit Windows meaning of each name
   (DWORD and LONG are 32 bits) while handles stay pointer-sized. */
#ifndef CORVALEN_ABI_WINTYPES_H
#define CORVALEN_ABI_WINTYPES_H

#include <stddef.h>
#include <stdint.h>

/* The calling convention of module entry points: Windows modules use
   __stdcall, as their published interfaces are built. */
#ifdef _WIN32
#define CORVALEN_MODULE_CALL __stdcall
#else
#define CORVALEN_MODULE_CALL
#endif

#define CORVALEN_TRUE 1
#define CORVALEN_FALSE 0

#ifdef _WIN32
/* Compiled as Windows code (the picture host's Windows twin): the real
   types and calls of Windows. */
#include <windows.h>
#else

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HLOCAL;
typedef void* HBITMAP;
typedef struct DeviceContext* HDC;

#define MAX_PATH 260
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

#define FILE_ATTRIBUTE_READONLY 0x01u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_ARCHIVE 0x20u
#define FILE_ATTRIBUTE_NORMAL 0x80u

/* Error codes as GetLastError reports them. */
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_DRIVE 15u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_HANDLE_EOF 38u
#define ERROR_FILE_EXISTS 80u
#define ERROR_DISK_FULL 112u
#define ERROR_INVALID_NAME 123u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_DIR_NOT_EMPTY 145u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_BAD_EXE_FORMAT 193u
#define ERROR_FILENAME_EXCED_RANGE 206u

typedef struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME;

typedef struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
} WIN32_FIND_DATAA;

#ifdef __cplusplus
}
#endif

#endif /* _WIN32 */

#endif
