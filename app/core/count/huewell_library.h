#pragma once
// One loaded instance of the colour library: loaded in the constructor,
// freed in the destructor, used for a single call in between.

class CHuewellLibrary {
public:
    using PageFunction = int (*)(const char* path, int page);

    CHuewellLibrary();
    virtual ~CHuewellLibrary();
    CHuewellLibrary(const CHuewellLibrary&) = delete;
    CHuewellLibrary& operator=(const CHuewellLibrary&) = delete;

    bool loaded = false;  // the library is loaded and both exports are bound
    void* module = nullptr;
    PageFunction AddPageToGrayList = nullptr;
    PageFunction isColor = nullptr;
    void (*ForgetDocument)() = nullptr;  // null in a library without it
};

// What a call answers when the library is missing or lacks an export.
constexpr int kHuewellNotLoaded = -5;
