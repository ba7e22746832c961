/*
 * Folds errnos into fewer Win32 codes with one stateless switch, so the original errno cannot be
 * recovered from the result.
 */
#include "platform/win32_errno.h"

#include <cerrno>

namespace win32 {

LONG Win32ErrorFromErrno(int error, LONG otherwise)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    // An error of 0 also lands here.
    default:
        return otherwise;
    }
}

}  // namespace win32
