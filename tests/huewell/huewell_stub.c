/* Stands in for the colour library in the binding tests: fixed answers by
   page, and a refusal when the path is not the one the test expects. */
#include <stdlib.h>
#include <string.h>

__attribute__((visibility("default"))) int isColor(const char* path, int page)
{
    const char* expected = getenv("HUEWELL_STUB_EXPECTED_PATH");
    if (expected && strcmp(expected, path) != 0)
        return -100;
    switch (page) {
    case 1: return 1;
    case 2: return 0;
    case 3: return 2;
    default: return -7;
    }
}

#ifndef STUB_LACKS_GRAY_LIST
__attribute__((visibility("default"))) int AddPageToGrayList(const char* path, int page)
{
    (void)path;
    return page == 1 ? 0 : 3;
}
#endif
