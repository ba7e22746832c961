#pragma once
// The entry points of libhuewell.so, as the program looks them up by name.
// The two that judge a page take a file path (bytes, passed to the file
// system unchanged) and a page number counted from 1.

#ifdef __cplusplus
extern "C" {
#endif

// 1 when something visible on the page is in colour, 0 when everything on it
// is gray or black-and-white, a negative HuewellResult when it cannot be read.
int isColor(const char* path, int page);

// Adds the page's colours to the gray exceptions; answers how many colours
// were added (0: nothing added, also when the page cannot be read).
int AddPageToGrayList(const char* path, int page);

// Lets go of the document the library keeps open between calls (the last
// one asked about), so that a caller that judges one file after another
// under a memory bound holds one file's document at a time.
void ForgetDocument(void);

#ifdef __cplusplus
}

enum HuewellResult : int {
    kHuewellColour = 1,
    kHuewellGray = 0,
    kHuewellUnreadableFile = -1,
    kHuewellNoSuchPage = -2,
    kHuewellBadArgument = -3,
    kHuewellTooSlow = -4,
};
#endif
