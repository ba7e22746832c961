/*
 * Passes questions about a page to the colour library and turns its numbers into what callers act
 * on. Each library call makes its own CHuewellLibrary and checks that it loaded before using its
 * functions; otherwise the answer is kHuewellNotLoaded.
 */
#include "app/core/count/colour_analysis.h"

#include "app/core/count/huewell_library.h"

const char kGrayAnalysisNoFileText[] = "Please select a pdf file to do analysis on!";
const char kGrayAnalysisNotAddedText[] = "Error, not added - please check file";

// The library is loaded anew and freed for every call.
int AnalysePageColour(const std::string& path, int page)
{
    CHuewellLibrary library;
    return library.loaded ? library.isColor(path.c_str(), page) : kHuewellNotLoaded;
}

void ForgetColourDocument()
{
    CHuewellLibrary library;
    // ForgetDocument is tested by itself, as a loaded library may come without it.
    if (library.loaded && library.ForgetDocument)
        library.ForgetDocument();
}

PageColour PageColourOf(int answer)
{
    if (answer == 1)
        return PageColour::Colour;
    return answer == 0 ? PageColour::Gray : PageColour::Neither;
}

int AddPageColoursToGrayList(const std::string& path, int page)
{
    CHuewellLibrary library;
    return library.loaded ? library.AddPageToGrayList(path.c_str(), page) : kHuewellNotLoaded;
}

// The page is checked before the name, so page 0 gives no message even without a file. Only the
// answer 0 becomes NotAdded; other answers, -5 among them, give None.
GrayAnalysisMessage AddGrayAnalysisPage(const std::string& fileName, int page)
{
    if (page < 1)
        return GrayAnalysisMessage::None;
    if (fileName.empty())
        return GrayAnalysisMessage::NoFileChosen;
    return AddPageColoursToGrayList(fileName, page) == 0 ? GrayAnalysisMessage::NotAdded : GrayAnalysisMessage::None;
}
