#include "reader/ZlibLibrary.h"

#include <dlfcn.h>

TL_READER_BEGIN

namespace {

ZlibInflate Load() {
  // Kept loaded to the end: streams hold its state.
  void* library = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) return {};
  return {reinterpret_cast<decltype(&inflateInit_)>(dlsym(library, "inflateInit_")),
          reinterpret_cast<decltype(&inflate)>(dlsym(library, "inflate")),
          reinterpret_cast<decltype(&inflateEnd)>(dlsym(library, "inflateEnd"))};
}

}  // namespace

const ZlibInflate* LoadZlibInflate() {
  static const ZlibInflate functions = Load();
  return functions.init && functions.run && functions.end ? &functions : nullptr;
}

TL_READER_END
