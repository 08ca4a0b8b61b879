// Fuzz target of the command-line hand-over block. The input, split at each line break, is a command
// line: the block the editor builds of it reads back as that command line (an argument the block
// cannot hold reads as an empty one), however many "/NoSplash" it holds. The input as a received
// block is read without a crash or a read past its end, within its 256 slots.
#include "editor/start/CommandLine.h"

#include "platform/messaging/ArgumentBlock.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, const QStringList& arguments)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(arguments.join(QStringLiteral(" | "))));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform;
    // Each refused argument and damaged block is logged; the lines would cost more than the work.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("va.platform.warning=false"));
        return true;
    }();
    Q_UNUSED(quiet);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const TArgumentBlock received = TArgumentBlock::parse(bytes);
    if (received.count() > uint32_t(kArgumentSlotCount))
        fail("a received block counts more than its slots", {});
    readArgumentBlock(received);

    const QStringList arguments = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    const BuiltArgumentBlock built = buildArgumentBlock(arguments, ArgumentBlockSender::Editor);
    // What the block can carry: the first 255 arguments, each that does not fit a slot as empty.
    QStringList carried;
    uint32_t stored = 0;
    for (const QString& argument : arguments.mid(0, kArgumentSlotCount - 1)) {
        const QByteArray text = argument.toUtf8();
        const bool fits = text.size() < kArgumentSlotSize && !text.contains('\0');
        carried << (fits ? argument : QString());
        stored += argument != QLatin1String(kNoSplashSwitch);
    }
    if (built.count != stored)
        fail("the block's count is not the number of arguments it holds", arguments);
    if (readArgumentBlock(TArgumentBlock::parse(built.bytes)) != readCommandLine(carried))
        fail("the block does not read back as the command line it was built from", arguments);
    return 0;
}
