#pragma once
// Draws one page onto an output device as a printer would get it: the page
// content inside the crop box, then every annotation that prints, with the
// appearance Poppler would print (generated where none is stored). A
// form-field tree that would grow exponentially is never built; its fields
// then count by the appearances they carry.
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
