/*
 * Copies a byte range between two descriptors at explicit offsets. It first uses copy_file_range
 * in steps of at most kKernelStep, then sends whatever the kernel left through a buffer. Both
 * paths share from, to and count; copyByBuffer takes them by reference, so copy can report the
 * bytes done after either path. Once the kernel refuses, m_byKernel stays false for every later
 * call on this copier.
 */
#include "platform/files/RangeCopy.h"

#include "platform/files/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

// The most the kernel is asked for at once: what copy_file_range takes in one call on Linux.
constexpr int64_t kKernelStep = int64_t(1) << 30;
// One MiB, allocated on the first buffered copy and kept for the copier's later calls.
constexpr int64_t kBufferBytes = int64_t(1) << 20;

// After these errors the kernel path is dropped for good, and the remaining bytes go through the
// buffer from where the kernel stopped.
bool kernelRefuses(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Errors that belong to the output side, so a failed kernel copy is reported as WriteFailed rather
// than ReadFailed.
bool isWriteError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

} // namespace

RangeCopier::RangeCopier(Way way)
    : m_byKernel(way == Way::Kernel)
{
}

RangeCopier::Result RangeCopier::copy(int in, int64_t from, int out, int64_t to, int64_t count, int64_t* copied)
{
    const int64_t wanted = count;
    Result result = Result::Ok;
    while (count > 0 && m_byKernel) {
        // These are local copies, and the loop advances from and to by done itself, so neither
        // descriptor's file position moves.
        loff_t inOffset = from;
        loff_t outOffset = to;
        const ssize_t done = ::copy_file_range(in, &inOffset, out, &outOffset, size_t(std::min(count, kKernelStep)), 0);
        if (done > 0) {
            from += done;
            to += done;
            count -= done;
            continue;
        }
        // No bytes while count is still positive means the input ended inside the range.
        if (done == 0) {
            result = Result::InputEnded;
            break;
        }
        if (errno == EINTR)
            continue;
        // Result stays Ok and count keeps the remainder, so the buffer carries on at the same
        // offsets. For example, with 3 GiB asked, 1 GiB by the kernel and then EXDEV, the buffer
        // copies the other 2 GiB.
        if (kernelRefuses(errno)) {
            m_byKernel = false;
            break;
        }
        m_error = errno;
        result = isWriteError(m_error) ? Result::WriteFailed : Result::ReadFailed;
        break;
    }
    if (result == Result::Ok && count > 0)
        result = copyByBuffer(in, from, out, to, count);
    // count only shrinks after a successful write, so if 4 MiB are written and the next write
    // fails, *copied is 4 MiB.
    if (copied)
        *copied = wanted - count;
    return result;
}

RangeCopier::Result RangeCopier::copyByBuffer(int in, int64_t& from, int out, int64_t& to, int64_t& count)
{
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(size_t(kBufferBytes));
    while (count > 0) {
        const int64_t got = readAt(in, m_buffer.get(), std::min(count, kBufferBytes), from);
        if (got < 0) {
            m_error = errno;
            return Result::ReadFailed;
        }
        if (got == 0)
            return Result::InputEnded;
        if (!writeAt(out, m_buffer.get(), got, to)) {
            m_error = errno;
            return Result::WriteFailed;
        }
        from += got;
        to += got;
        count -= got;
    }
    return Result::Ok;
}

} // namespace platform
