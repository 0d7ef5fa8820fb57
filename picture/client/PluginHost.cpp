// The image plug-in host, as the form sees it: lists the ".spi" modules of
// the current folder; decoding a picture through them runs in the picture
// host, which loads one plug-in at a time and guards every call into it.
#include <cstring>

#include "picture/client/Decoder.h"
#include "picture/client/HostRequest.h"
#include "platform/system/Files.h"
#include "setup_window/Frame.h"

void TFrameForm::FindPlugins() {
  PluginCount = 0;
  PluginList->Clear();

  WIN32_FIND_DATAA entry{};
  HANDLE search = FindFirstFileA("*.spi", &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    PluginList->Add(AnsiString(entry.cFileName, strnlen(entry.cFileName, sizeof entry.cFileName)));
    ++PluginCount;
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

bool TFrameForm::LoadPictureByPlugin(const AnsiString& fileName, TBitmap* bitmap) {
  // One request at a time in the hosts: what is on its way ends first.
  PictureDecoder->Settle();
  picture::HostRequest request;
  request.fileName = fileName;
  request.plugins = PluginList.get();
  request.pluginCount = PluginCount;
  return picture::DecodeInHost(*PictureHost, request, bitmap);
}
