/*
 * Keeps its own copy of the text, so a message built in a temporary string outlives that string.
 */
#pragma once
// The reader's one exception type: a message text.
#include <string>

#include "reader/ReaderVariant.h"

TL_READER_BEGIN

class CPdfException {
 public:
  explicit CPdfException(const char* text);
  CPdfException(const CPdfException& other) = default;
  CPdfException& operator=(const CPdfException& other) = default;
  virtual ~CPdfException();
  // The pointer is valid only as long as the exception itself.
  virtual const char* GetMessage() const;

 private:
  std::string m_message;
};

TL_READER_END
