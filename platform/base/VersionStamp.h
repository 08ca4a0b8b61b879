#pragma once
// The version stamp of the suite's own executables and shared libraries: a section of the ELF file
// that holds the product version set in the build (one version for every file of the suite), so
// that a list of the program folder's files can tell each file's version, as a version resource
// would on other systems. va_version_stamp() in cmake/VaTargets.cmake puts it into a target.

#include <cstdint>

namespace platform {

inline constexpr char kVersionSectionName[] = ".vexal_version";
inline constexpr char kVersionStampMagic[8] = {'V', 'X', 'V', 'E', 'R', 'S', 'N', '1'};

// The section's content, little-endian as the files are.
struct VersionStamp {
    char magic[8];
    uint16_t major;
    uint16_t minor;
    uint16_t release;
    uint16_t build;
};
static_assert(sizeof(VersionStamp) == 16);

} // namespace platform
