#pragma once
// Everything the reader offers its users, in the namespace of the build
// (pdfreader::mainprogram or pdfreader::metadata, see ReaderVariant.h).
#include "reader/PdfArray.h"
#include "reader/PdfDict.h"
#include "reader/PdfEmbedStream.h"
#include "reader/PdfException.h"
#include "reader/PdfFile.h"
#include "reader/PdfFileStream.h"
#include "reader/PdfFlateStream.h"
#include "reader/PdfObject.h"
#include "reader/PdfObjectStream.h"
#include "reader/PdfParser.h"
#include "reader/PdfStream.h"
#include "reader/PdfXRef.h"
#include "reader/RawObjectText.h"
