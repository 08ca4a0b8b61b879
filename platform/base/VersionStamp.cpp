// Compiled into each executable and shared library of the suite (va_version_stamp), never into a
// static library, whose unreferenced objects the linker would leave out.
#include "platform/base/VersionStamp.h"

namespace {

[[gnu::used, gnu::section(".vexal_version")]] const platform::VersionStamp kStamp{
    {'V', 'X', 'V', 'E', 'R', 'S', 'N', '1'}, VA_VERSION_MAJOR, VA_VERSION_MINOR, VA_VERSION_PATCH,
    VA_VERSION_TWEAK};

} // namespace
