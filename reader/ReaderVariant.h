#pragma once
// The reader is compiled twice: once for the main program and once for the
// metadata module. Each build lives in its own namespace so that both can be
// linked into one process. The build that defines TL_READER_VARIANT_METADATA
// gets pdfreader::metadata; every other build gets pdfreader::mainprogram.

namespace pdfreader {
enum class ReaderVariant { MainProgram, Metadata };
}

#if defined(TL_READER_VARIANT_METADATA)
#define TL_READER_NAMESPACE metadata
#define TL_READER_IS_METADATA 1
#else
#define TL_READER_NAMESPACE mainprogram
#define TL_READER_IS_METADATA 0
#endif

#define TL_READER_BEGIN            \
  namespace pdfreader {            \
  namespace TL_READER_NAMESPACE {
#define TL_READER_END \
  }                   \
  }

TL_READER_BEGIN
constexpr ReaderVariant kReaderVariant =
    TL_READER_IS_METADATA ? ReaderVariant::Metadata : ReaderVariant::MainProgram;
TL_READER_END
