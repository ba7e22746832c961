#pragma once
// Draws pages onto an output device as a printer would get them: the page
// content inside the crop box, then every annotation that prints, with the
// appearance Poppler would print (generated where none is stored). A
// form-field tree that would grow exponentially is never built; its fields
// then count by the appearances they carry.
class OutputDev;
class PDFDoc;

namespace huewell {

// No page may keep a count waiting longer than this.
constexpr int kPageSecondsLimit = 30;

// One open document drawn page by page. Whether its form-field tree may be
// built belongs to the document: it is found on the first page with
// annotations and kept, since the walk that finds it may visit thousands of
// fields.
class PrintedDocument {
public:
    explicit PrintedDocument(PDFDoc* doc) : doc_(doc) {}

    PDFDoc* Doc() const { return doc_; }

    // False when drawing the page took longer than allowed (or it is missing).
    bool DrawPage(int page, OutputDev* out, int seconds = kPageSecondsLimit);

private:
    bool FormTreeIsSmall();

    enum class FormTree { Unknown, Small, Hostile };
    PDFDoc* doc_;
    FormTree formTree_ = FormTree::Unknown;
};

// True while a page is drawn past its time; loops over image rows ask it.
bool PageOverTime();

}  // namespace huewell
