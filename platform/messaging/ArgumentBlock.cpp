/*
 * Packs a command line into the fixed hand-over block and reads a received one back without
 * reading outside it. parse copies the bytes into a zero-filled block of full size, clamps the
 * count and blanks any slot that lacks a terminator. After that, slot() can read every slot with a
 * bounded length.
 */
#include "platform/messaging/ArgumentBlock.h"

#include "platform/base/Log.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

const QString kNoSplash = QStringLiteral("/NoSplash");

int maxArguments(ArgumentBlockSender sender)
{
    // The Recorder's limit is 1; the Editor's is 255, one less than the slots.
    return sender == ArgumentBlockSender::Recorder ? 1 : kArgumentSlotCount - 1;
}

} // namespace

BuiltArgumentBlock buildArgumentBlock(const QStringList& arguments, ArgumentBlockSender sender)
{
    BuiltArgumentBlock built;
    built.bytes = QByteArray(kArgumentBlockSize, '\0');
    // The limit counts "/NoSplash" too: the Recorder given "/NoSplash" then "a.wav" takes only the
    // first, so the block holds nothing and count is 0.
    const int taken = std::min<int>(int(arguments.size()), maxArguments(sender));
    // The next slot: "/NoSplash" takes none, so the arguments lie in the first `count` slots
    // however many of them there are, and the receiver reads exactly those.
    uint32_t count = 0;
    for (int k = 0; k < taken; ++k) {
        const QString& argument = arguments.at(k);
        if (argument == kNoSplash)
            continue;
        // The slot is claimed before the fit check, so a refused argument keeps an empty slot that
        // is still counted.
        const uint32_t slot = count++;
        const QByteArray text = argument.toUtf8();
        // At most 255 bytes fit, because the zero-filled block supplies the terminator right after
        // the copied text.
        if (text.size() >= kArgumentSlotSize || text.contains('\0')) {
            qCWarning(lcPlatform).noquote() << "argument" << k + 1 << "does not fit the hand-over block and is left out:"
                                            << argument.left(80);
            built.refused << argument;
            continue;
        }
        std::memcpy(built.bytes.data() + slot * kArgumentSlotSize, text.constData(), size_t(text.size()));
    }
    qToLittleEndian<uint32_t>(count, built.bytes.data() + kArgumentCountOffset);
    built.count = count;
    return built;
}

TArgumentBlock TArgumentBlock::parse(const QByteArray& received)
{
    TArgumentBlock block;
    block.m_bytes = received.left(kArgumentBlockSize);
    if (received.isEmpty())
        block.m_defects |= ArgumentBlockEmpty;
    else if (received.size() < kArgumentBlockSize)
        block.m_defects |= ArgumentBlockTruncated;
    else if (received.size() > kArgumentBlockSize)
        block.m_defects |= ArgumentBlockOversized;
    // A short block is zero-filled to full size, so the count and every slot can be read.
    block.m_bytes.resize(kArgumentBlockSize, '\0');

    const uint32_t count = qFromLittleEndian<uint32_t>(block.m_bytes.constData() + kArgumentCountOffset);
    block.m_count = std::min<uint32_t>(count, kArgumentSlotCount);
    if (count > kArgumentSlotCount)
        block.m_defects |= ArgumentCountPastSlots;
    for (int i = 0; i < kArgumentSlotCount; ++i) {
        const char* slot = block.m_bytes.constData() + i * kArgumentSlotSize;
        // A slot with no zero in its 256 bytes is blanked, which lets slot() read up to its
        // terminator.
        if (!std::memchr(slot, '\0', kArgumentSlotSize)) {
            block.m_defects |= ArgumentSlotUnterminated;
            std::memset(block.m_bytes.data() + i * kArgumentSlotSize, 0, kArgumentSlotSize);
        }
    }
    // Empty input on its own is not logged.
    if (block.m_defects & ~uint32_t(ArgumentBlockEmpty))
        qCWarning(lcPlatform).nospace() << "received hand-over block of " << received.size() << " bytes with count "
                                        << count << " is malformed (defects 0x" << Qt::hex << block.m_defects
                                        << "); read within its slots";
    return block;
}

QString TArgumentBlock::slot(int index) const
{
    if (index < 0 || index >= kArgumentSlotCount)
        return {};
    const char* text = m_bytes.constData() + index * kArgumentSlotSize;
    return QString::fromUtf8(text, qsizetype(::strnlen(text, kArgumentSlotSize)));
}

} // namespace platform
