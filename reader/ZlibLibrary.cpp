#include "reader/ZlibLibrary.h"

#include <dlfcn.h>

TL_READER_BEGIN

namespace {

// Kept loaded to the end: streams hold its state.
const ZlibInflate* Load() {
  void* library = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  ZlibInflate functions{reinterpret_cast<decltype(&inflateInit_)>(dlsym(library, "inflateInit_")),
                        reinterpret_cast<decltype(&inflate)>(dlsym(library, "inflate")),
                        reinterpret_cast<decltype(&inflateEnd)>(dlsym(library, "inflateEnd"))};
  if (!functions.init || !functions.run || !functions.end) return nullptr;
  return new ZlibInflate(functions);
}

}  // namespace

const ZlibInflate* LoadZlibInflate() {
  static const ZlibInflate* const functions = Load();
  return functions;
}

TL_READER_END
