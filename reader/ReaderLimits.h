#pragma once
// Bounds that keep hostile files from exhausting the stack, memory or time.
#include <cstdint>

#include "reader/ReaderVariant.h"

TL_READER_BEGIN

// Arrays and dictionaries nested deeper than this are read as an error.
constexpr int kMaxNestingDepth = 256;

// Largest object number + 1 a cross-reference table may hold (the format's
// own limit on indirect objects is 8,388,607).
constexpr int64_t kMaxXRefEntries = 8388608;

// Most bytes one Flate stream may inflate to.
constexpr int64_t kMaxFlateOutput = int64_t(64) << 20;

// Largest predictor row (bytes).
constexpr int64_t kMaxPredictorRow = int64_t(4) << 20;

// Fetches nested inside fetches (a stream Length that is a reference, an
// object stream kept in another object stream).
constexpr int kMaxFetchDepth = 32;

TL_READER_END
