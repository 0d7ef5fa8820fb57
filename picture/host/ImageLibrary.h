// The imaging library as the picture host binds it: seven modules loaded by
// name, 47 entry points resolved from them, four of which are called. What
// is missing stays empty without a word; a call of an empty entry point
// counts as a failed call.
#pragma once

#include "picture/core/Protocol.h"
#include "platform/abi/imgkit.h"

namespace imagelibrary {

extern ImgKitFileTypeProc ImgKitFileType;
extern ImgKitFileLoadProc ImgKitFileLoad;
extern ImgKitDisplayHdcProc ImgKitDisplayHdc;
extern ImgKitMemFreeProc ImgKitMemFree;

// Loads the seven modules in table order, every one tried, and resolves the
// 47 entry points each from its module.
void LoadImageLibrary();
// Unloads the modules in the order they were loaded; a second call finds
// nothing left to unload.
void FreeImageLibrary();

// The binding as it stands, for checking it.
picturehost::BindingReport Describe();

}  // namespace imagelibrary
