/*
 * Finds the message for a code by scanning a constant table from the front and returns a pointer
 * to its string literal, with no allocation or shared mutable state.
 */
#include "platform/win32_error_text.h"

namespace win32 {

namespace {

struct ErrorText {
    // The table's signed LONG constants convert to this in braces only because they are constant
    // and not negative; a negative one would not compile.
    DWORD code;
    const char* text;
};

// The first match wins, so a second entry for the same code would never be reached; order matters
// for nothing else.
constexpr ErrorText kErrorTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\n"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.\n"},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device.\n"},
    {ERROR_READ_FAULT, "The system cannot read from the specified device.\n"},
    {ERROR_BAD_NETPATH, "The network path was not found.\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\n"},
    {ERROR_DISK_FULL, "There is not enough space on the disk.\n"},
    {ERROR_BAD_ARGUMENTS, "One or more arguments are not correct.\n"},
    {ERROR_BAD_PATHNAME, "The specified path is invalid.\n"},
    {ERROR_MORE_DATA, "More data is available.\n"},
    {ERROR_NO_MORE_ITEMS, "No more data is available.\n"},
    {ERROR_BADDB, "The configuration registry database is corrupt.\n"},
    {ERROR_REGISTRY_IO_FAILED,
     "An I/O operation initiated by the registry failed unrecoverably. The registry could not read in, "
     "or write out, or flush, one of the files that contain the system's image of the registry.\n"},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion.\n"},
};

}  // namespace

// The text lives as long as the program and must not be freed.
const char* Win32ErrorText(DWORD code)
{
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    // Code 4, for example, has no entry and ends here, while 0 finds its success text.
    return nullptr;
}

}  // namespace win32
