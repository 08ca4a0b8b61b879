/*
 * Counts the guards that hold a BusyFlag: each guard adds one when it is made and takes it away
 * once, on release or on destruction.
 */
#include "recorder/window/BusyFlag.h"

#include <utility>

namespace recorder {

BusyGuard::BusyGuard(BusyFlag& flag)
    : m_flag(&flag)
{
    ++m_flag->m_holders;
}

BusyGuard::~BusyGuard()
{
    release();
}

// The moved-from guard is left empty, so its destructor gives nothing back.
BusyGuard::BusyGuard(BusyGuard&& other) noexcept
    : m_flag(std::exchange(other.m_flag, nullptr))
{
}

BusyGuard& BusyGuard::operator=(BusyGuard&& other) noexcept
{
    if (this != &other) {
        release();
        m_flag = std::exchange(other.m_flag, nullptr);
    }
    return *this;
}

void BusyGuard::release()
{
    if (m_flag) {
        --m_flag->m_holders;
        m_flag = nullptr;
    }
}

} // namespace recorder
