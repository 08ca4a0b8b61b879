#pragma once
// Copying a range of bytes from one open file into another, the one way every copy of the programs'
// files goes: by the kernel (copy_file_range), which shares the blocks on file systems that can
// (Btrfs, XFS with reflink) and copies inside the kernel elsewhere, so no byte passes through the
// process; where the kernel refuses the pair of files (EXDEV, EINVAL, ENOSYS, EOPNOTSUPP), through a
// buffer, for this copier's later calls as well.

#include <cstdint>
#include <memory>

namespace platform {

class RangeCopier {
public:
    enum class Way {
        Kernel, // the kernel first, the buffer where it refuses
        Buffer, // the buffer alone (for the copies of tests that check that road)
    };
    enum class Result {
        Ok,
        InputEnded,  // the input ends before the range does
        ReadFailed,  // error() says why
        WriteFailed, // error() says why: ENOSPC or EDQUOT for a full disk
    };

    explicit RangeCopier(Way way = Way::Kernel);

    // Copies count bytes of in from offset `from` into out at offset `to`; neither descriptor's file
    // position moves. *copied (when given) says how many bytes were copied, also on failure.
    Result copy(int in, int64_t from, int out, int64_t to, int64_t count, int64_t* copied = nullptr);

    // The errno of the last failure.
    int error() const { return m_error; }
    // Whether the kernel still copies for this copier (false once it refused, or for Way::Buffer).
    bool byKernel() const { return m_byKernel; }

private:
    Result copyByBuffer(int in, int64_t& from, int out, int64_t& to, int64_t& count);

    bool m_byKernel;
    int m_error = 0;
    std::unique_ptr<char[]> m_buffer;
};

} // namespace platform
