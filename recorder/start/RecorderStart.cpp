/*
 * Decides and carries out a recorder start that may have to give way to a recorder already
 * running. startRecorder makes the arguments absolute, claims the instance name and, when the
 * claim is not First, passes to HandOverToRunningInstance. That function finds the welcome window,
 * sends it the argument block and gathers RecorderStartFacts. recorderStartOutcome turns those
 * facts alone into the outcome, so the order of its checks decides every case. showStartOutcome
 * then shows a box for the outcomes that need one.
 */
#include "recorder/start/RecorderStart.h"

#include "recorder/Log.h"

#include "common/ErrCodes.h"
#include "platform/messaging/ProgramWindows.h"
#include "platform/ui/Messages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace recorder {

using platform::InstanceState;

namespace {

const QString kBusyText =
    QStringLiteral("It seems that your application is busy performing some other task. Please close any Yqm "
                   "window before you podcast your conversation.");

constexpr int kWindowWaitStepMs = 50;

} // namespace

// Each check decides only when the earlier ones passed. A Failed claim whose window was found
// falls through like Second. For example, Second with fitting arguments and a found but disabled
// window gives Busy; the same with a ready window and answer 1 gives HandedOver.
RecorderStartOutcome recorderStartOutcome(const RecorderStartFacts& facts)
{
    if (facts.claim == InstanceState::First)
        return RecorderStartOutcome::RunAsFirst;
    if (facts.claim == InstanceState::Failed && !facts.windowFound)
        return RecorderStartOutcome::RunAsFirst;
    if (!facts.hasArguments)
        return RecorderStartOutcome::EndQuietly;
    if (!facts.argumentFits)
        return RecorderStartOutcome::TooLong;
    if (!facts.windowFound)
        return RecorderStartOutcome::Refused;
    if (!facts.windowReady)
        return RecorderStartOutcome::Busy;
    // Any answer other than 0 counts as taken.
    return facts.answer == 0 ? RecorderStartOutcome::Refused : RecorderStartOutcome::HandedOver;
}

QStringList absoluteRecorderArguments(const QStringList& arguments, const QString& workingFolder)
{
    QStringList result;
    const QDir folder(workingFolder);
    // Empty arguments and the splash switch are kept as they are; any other becomes absolute
    // against workingFolder and cleaned, so "a/../b.wav" from /home/u gives /home/u/b.wav.
    for (const QString& argument : arguments)
        result << (argument.isEmpty() || argument == QLatin1String(kNoSplashSwitch)
                       ? argument
                       : QDir::cleanPath(folder.absoluteFilePath(argument)));
    return result;
}

platform::BuiltArgumentBlock recorderArgumentBlock(const QStringList& arguments)
{
    QStringList files = arguments;
    // Every copy of the splash switch is removed, so it never reaches the block.
    files.removeAll(QString::fromLatin1(kNoSplashSwitch));
    // The upload switch rides in the second slot behind the file.
    if (files.size() > 1 && files.mid(1).contains(QString::fromLatin1(kUploadPodcastSwitch)))
        return platform::buildArgumentBlock({files.first(), QString::fromLatin1(kUploadPodcastSwitch)},
                                            platform::ArgumentBlockSender::Editor);
    // Without the upload switch behind the file, all remaining arguments go into the block under
    // the Recorder sender.
    return platform::buildArgumentBlock(files, platform::ArgumentBlockSender::Recorder);
}

WindowWait windowWaitFor(int milliseconds)
{
    // The deadline starts when the wait is made, not at its first call, so all calls share one
    // budget. Each call that returns true has slept one 50 ms step, so 2000 ms allows at most
    // about 40 further looks.
    return [deadline = QDeadlineTimer(milliseconds)] {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kWindowWaitStepMs);
        return true;
    };
}

RecorderStartResult HandOverToRunningInstance(platform::Messaging& messaging, InstanceState claim,
                                              const QStringList& arguments, const WindowWait& wait)
{
    RecorderStartFacts facts;
    facts.claim = claim;
    facts.hasArguments = !arguments.isEmpty();
    // The block is built before any search, so argumentFits is known even when no window is looked
    // for. A non-empty refused list means something did not fit.
    const platform::BuiltArgumentBlock block = recorderArgumentBlock(arguments);
    facts.argumentFits = block.refused.isEmpty();

    std::optional<platform::FoundWindow> welcome;
    // Without arguments a second start has nothing to look for; a failed claim looks for a running
    // recorder to know whether to be the first.
    if (claim == InstanceState::Failed || (claim == InstanceState::Second && facts.hasArguments)) {
        const auto find = [&] {
            return messaging.findWindow(platform::kRecorderWelcomeWindowClass, QString::fromLatin1(kRecorderCaption),
                                        platform::CaptionMatch::Contains);
        };
        welcome = find();
        // The running recorder took its claim before its welcome window was up: give it a moment.
        while (!welcome && claim == InstanceState::Second && wait())
            welcome = find();
        // With no search (Second without arguments) windowFound stays false, and hasArguments
        // sends the outcome to EndQuietly.
        facts.windowFound = welcome.has_value();
        facts.windowReady = welcome && welcome->info.visible && welcome->info.enabled;
    }
    // Only a ready window is sent the block, and only when it fits; otherwise answer stays 0.
    if (facts.hasArguments && facts.argumentFits && facts.windowReady)
        facts.answer = messaging.sendCopyData(welcome->handle, block.count, block.bytes).result();

    RecorderStartResult result;
    result.outcome = recorderStartOutcome(facts);
    // Refused with no window found can only come from a Second claim whose window never appeared
    // within the wait.
    if (result.outcome == RecorderStartOutcome::Refused && !facts.windowFound)
        qCWarning(lcRecorder) << "another recorder holds the claim but its welcome window does not answer";
    if (result.outcome == RecorderStartOutcome::TooLong)
        result.tooLong = block.refused.value(0);
    return result;
}

RecorderStartResult startRecorder(platform::Messaging& messaging, const QStringList& arguments,
                                  const QString& workingFolder, const WindowWait& wait)
{
    RecorderStartResult result;
    const QStringList absolute = absoluteRecorderArguments(arguments, workingFolder);
    // The claim is owned here; for every outcome but RunAsFirst it is destroyed when this function
    // returns.
    std::unique_ptr<platform::InstanceClaim> claim = messaging.claimInstance(QString(platform::kRecorderInstanceName));
    if (claim->state() != InstanceState::First) {
        result = HandOverToRunningInstance(messaging, claim->state(), absolute, wait);
        // A Failed claim with no answering recorder returns RunAsFirst, and this start then runs
        // as the recorder while keeping the failed claim.
        if (result.outcome != RecorderStartOutcome::RunAsFirst)
            return result;
        qCWarning(lcRecorder) << "the recorder's instance claim failed and no recorder answers: running as the first";
    }
    result.outcome = RecorderStartOutcome::RunAsFirst;
    result.claim = std::move(claim);
    result.arguments = absolute;
    return result;
}

QString argumentTooLongText(const QString& argument)
{
    return QStringLiteral("The name of the file \"%1\" is too long for Wexo Ravadur, which takes names of up to "
                          "255 bytes. Please give the file a shorter name or move it to a shorter path.")
        .arg(argument);
}

void showStartOutcome(const platform::Messages& messages, const RecorderStartResult& result)
{
    const QString caption = QString::fromLatin1(kRecorderCaption);
    const unsigned flags = platform::MB_OK | platform::MB_ICONINFORMATION;
    switch (result.outcome) {
    case RecorderStartOutcome::Busy:
        messages.ShowMessageBox(kBusyText, caption, flags);
        break;
    case RecorderStartOutcome::Refused:
        // This text breaks its line where it says so.
        messages.ShowMessageBox(messages.messageText(kRecorderBusyMessageId).replace(QLatin1String("\\n"), "\n"),
                                caption, flags);
        break;
    case RecorderStartOutcome::TooLong:
        // tooLong is filled only for this outcome.
        messages.ShowMessageBox(argumentTooLongText(result.tooLong), caption, flags);
        break;
    // These outcomes need no box: the start either ends silently or runs as the recorder.
    case RecorderStartOutcome::RunAsFirst:
    case RecorderStartOutcome::EndQuietly:
    case RecorderStartOutcome::HandedOver:
        break;
    }
}

} // namespace recorder
