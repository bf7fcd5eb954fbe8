// SPDX-License-Identifier: MIT
#include "tourfile/tour_error.h"

#include <cerrno>
#include <cstring>

namespace pdc {

// Groups errno values by the message they call for; a value without a case becomes Other, whose
// name and number are still available to the caller.
SystemCause system_cause(int error) {
    switch (error) {
        case 0:
            // Zero is not an error number, so it is kept apart from Other.
            return SystemCause::Unknown;
        case ENOSPC:
#ifdef EDQUOT
        // Not every system defines EDQUOT, and an exhausted quota counts as a full disk.
        case EDQUOT:
#endif
            return SystemCause::NoSpace;
        case EACCES:
        case EPERM:
            return SystemCause::Denied;
        case EISDIR:
            return SystemCause::IsFolder;
        case ENOENT:
            return SystemCause::NotFound;
        case ENOTDIR:
            return SystemCause::NotFolder;
        case EROFS:
            return SystemCause::ReadOnly;
        case EFBIG:
            return SystemCause::TooBig;
        case ENAMETOOLONG:
            return SystemCause::NameTooLong;
        case EIO:
            return SystemCause::InputOutput;
        case EPIPE:
            return SystemCause::BrokenPipe;
        case EBADF:
            return SystemCause::NotOpen;
        case ELOOP:
            return SystemCause::LinkLoop;
        case EMFILE:
        case ENFILE:
            return SystemCause::TooManyFiles;
        case ENOMEM:
            return SystemCause::NoMemory;
        case EBUSY:
        case ETXTBSY:
            return SystemCause::Busy;
        default:
            return SystemCause::Other;
    }
}

std::string errno_name(int error) {
    // A GNU extension that returns null for a number it does not know; building a std::string from
    // null would be undefined, hence the test below.
    const char* name = ::strerrorname_np(error);
    return name ? name : "";
}

}  // namespace pdc
