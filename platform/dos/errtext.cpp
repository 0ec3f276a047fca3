// DOS error codes in words, for the diagnostics the programs write.
#include "platform/dos/dos.h"

namespace qel::dos {

// Returns string literals, so the caller must not free them and may keep the pointer. A code
// without a case, such as DOSERR_GENERAL_FAILURE, gives "failed", so the result is never null. The
// texts are short phrases without a full stop because callers build them into longer messages;
// Locate uses one as its failure reason.
const char* ErrorText(WORD error) {
    switch (error) {
    case DOSERR_NONE: return "no error";
    case DOSERR_FILE_NOT_FOUND: return "not found";
    case DOSERR_PATH_NOT_FOUND: return "the directory is not there";
    case DOSERR_TOO_MANY_OPEN_FILES: return "too many open files";
    case DOSERR_ACCESS_DENIED: return "permission denied";
    case DOSERR_INVALID_HANDLE: return "invalid handle";
    case DOSERR_INSUFFICIENT_MEMORY: return "not enough memory";
    case DOSERR_INVALID_FORMAT: return "not a program";
    case DOSERR_INVALID_DRIVE: return "no such drive";
    case DOSERR_NOT_SAME_DEVICE: return "not the same device";
    case DOSERR_WRITE_PROTECTED: return "write-protected";
    case DOSERR_DRIVE_NOT_READY: return "the drive is not ready";
    case DOSERR_WRITE_FAULT: return "write fault";
    case DOSERR_READ_FAULT: return "read fault";
    case DOSERR_DISK_FULL: return "the disk is full";
    case DOSERR_FILE_EXISTS: return "the file exists";
    case DOSERR_CANCELLED: return "cancelled";
    default: return "failed";
    }
}

}  // namespace qel::dos
