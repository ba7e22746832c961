#pragma once
// Asking the colour library about one page, and adding a page's colours to
// its gray exceptions, as the count and the Gray/BW Analysis dialog do.
#include <string>

// 1 colour, 0 gray or black-and-white; anything else (-5: no library) neither.
int AnalysePageColour(const std::string& path, int page);

// Lets go of the document the library keeps from the last page asked
// about, so that the next file is counted without its memory.
void ForgetColourDocument();

// How the count takes an answer of the library.
enum class PageColour { Colour, Gray, Neither };
PageColour PageColourOf(int answer);

// The library's answer to adding the page's colours (0: not added), or -5.
int AddPageColoursToGrayList(const std::string& path, int page);

// What the dialog's Add button shows after trying.
enum class GrayAnalysisMessage { None, NoFileChosen, NotAdded };

GrayAnalysisMessage AddGrayAnalysisPage(const std::string& fileName, int page);

extern const char kGrayAnalysisNoFileText[];
extern const char kGrayAnalysisNotAddedText[];
