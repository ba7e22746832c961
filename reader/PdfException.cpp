/*
 * Copies the message text into the exception; null becomes an empty text.
 */
#include "reader/PdfException.h"

TL_READER_BEGIN

CPdfException::CPdfException(const char* text) : m_message(text ? text : "") {}

CPdfException::~CPdfException() = default;

const char* CPdfException::GetMessage() const { return m_message.c_str(); }

TL_READER_END
