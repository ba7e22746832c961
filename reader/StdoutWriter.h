#pragma once
// Progress and result lines on standard output. A closed reading end of a
// pipe must not end the process, so SIGPIPE is ignored unless the host
// program handles it itself.
#include "reader/ReaderVariant.h"

TL_READER_BEGIN

// Writes text as it stands (no line end added) and flushes.
void WriteToStdout(const char* text);

TL_READER_END
