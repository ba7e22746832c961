#pragma once
// Draws one page onto an output device as a printer would get it: the page
// content inside the crop box, then the appearance of every annotation that
// prints. The form-field tree is never built (some files make it grow
// exponentially), so fields count by the appearances they carry.
class OutputDev;
class PDFDoc;

namespace huewell {

// No page may keep a count waiting longer than this.
constexpr int kPageSecondsLimit = 30;

// False when drawing the page took longer than allowed (or it is missing).
bool DrawPrintedPage(PDFDoc* doc, int page, OutputDev* out, int seconds = kPageSecondsLimit);

// True while a page is drawn past its time; loops over image rows ask it.
bool PageOverTime();

}  // namespace huewell
