/*
 * Implements Interaction with QMessageBox and QFileDialog, and holds the plain translations
 * between MB_ flags or ID answers and Qt's buttons and icons, and between pipe-separated filters
 * and Qt name filters. A file dialog gets its start folder from DialogFolders, is set up from the
 * request and run modally; afterwards its result is built and its folder remembered. Each entry
 * point refuses to run off the GUI thread and returns a dismissed or empty answer.
 */
#include "platform/ui/QtInteraction.h"

#include "platform/base/Log.h"
#include "platform/ui/MessageBoxButtons.h"
#include "platform/ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>

namespace platform {

namespace {

struct AnswerButton {
    int answer;
    QMessageBox::StandardButton button;
};

// One table serves both directions of the mapping; an ID missing from it maps to NoButton, and a
// button missing from it maps to IDCANCEL.
constexpr AnswerButton kAnswerButtons[] = {
    {IDOK, QMessageBox::Ok},         {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry},   {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
};

// "*.wav" -> "*.[wW][aA][vV]"; "*.*" -> "*" (every file, with or without an extension).
QString caseFreePattern(const QString& pattern)
{
    // Without this case "*.*" would pass through unchanged and require a dot, so names without an
    // extension would be hidden.
    if (pattern == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString result;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // Only ASCII letters with two distinct cases are bracketed, so "*.mp3" becomes
        // "*.[mM][pP]3", while digits, wildcards and other characters stay as written.
        if (c.isLetter() && c.unicode() < 128 && lower != upper)
            result += u'[' + QString(lower) + QString(upper) + u']';
        else
            result += c;
    }
    return result;
}

// The part of a filter made by toQtNameFilters that the dialog shows: all but the patterns.
QString shownFilterName(const QString& filter)
{
    // lastIndexOf finds the final " (", so "Sound (all) (*.wav)" gives "Sound (all)"; with no " ("
    // it gives -1, and left returns the whole string.
    return filter.left(filter.lastIndexOf(QLatin1String(" ("))).simplified();
}

// The 1-based index of the dialog's filter that selected names, 0 for none. Depending on the Qt
// version and the dialog, the selected filter comes back whole or as the description it shows.
int indexOfNameFilter(const QFileDialog& dialog, const QString& selected)
{
    const QStringList filters = dialog.nameFilters();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        if (filters[i] == selected || shownFilterName(filters[i]) == selected.simplified())
            return int(i) + 1;
    }
    return 0;
}

} // namespace

QMessageBox::StandardButton standardButtonForAnswer(int answer)
{
    for (const AnswerButton& entry : kAnswerButtons) {
        if (entry.answer == answer)
            return entry.button;
    }
    return QMessageBox::NoButton;
}

int answerForStandardButton(QMessageBox::StandardButton button)
{
    for (const AnswerButton& entry : kAnswerButtons) {
        if (entry.button == button)
            return entry.answer;
    }
    return IDCANCEL;
}

QMessageBox::Icon messageBoxIcon(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    // Only the icon bits are tested, so button and default-button flags in the same value do not
    // change the icon; an unknown icon value gives no icon.
    default: return QMessageBox::NoIcon;
    }
}

void setUpMessageBox(QMessageBox& box, const QString& text, const QString& caption, unsigned flags)
{
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(messageBoxIcon(flags));
    for (const int answer : messageBoxAnswers(flags))
        box.addButton(standardButtonForAnswer(answer));
    box.setDefaultButton(standardButtonForAnswer(defaultAnswer(flags)));
    box.setEscapeButton(box.button(standardButtonForAnswer(dismissAnswer(flags))));
}

int messageBoxAnswer(const QMessageBox& box, unsigned flags)
{
    if (QAbstractButton* clicked = box.clickedButton())
        return answerForStandardButton(box.standardButton(clicked));
    return dismissAnswer(flags);
}

QStringList toQtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    // A description without a pattern part (a trailing '|', an odd count) is not a filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';')) {
            if (!pattern.trimmed().isEmpty())
                patterns += caseFreePattern(pattern.trimmed());
        }
        if (patterns.isEmpty())
            patterns += QStringLiteral("*");
        const QString shown = description.isEmpty() ? parts[i + 1].trimmed() : description;
        result += shown + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return result;
}

QString defaultSuffixForFilter(const QString& filter, int filterIndex, const QString& defaultExtension)
{
    if (defaultExtension.isEmpty() || filterIndex < 1)
        return defaultExtension;
    const QStringList parts = filter.split(u'|');
    // Filter n's pattern part is at index 2n-1: filter 2 of "A|*.a|B|*.b" reads parts[3], "*.b".
    const qsizetype patternPart = 2 * qsizetype(filterIndex) - 1;
    if (patternPart >= parts.size())
        return defaultExtension;
    const QString first = parts[patternPart].section(u';', 0, 0).trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return defaultExtension;
    const QString extension = first.mid(2);
    // "*.tar.gz", "*.*" and "*.wa?" name no single extension, so they keep defaultExtension.
    const bool single = !extension.isEmpty() && !extension.contains(u'*') && !extension.contains(u'?')
                     && !extension.contains(u'[') && !extension.contains(u'.');
    return single ? extension : defaultExtension;
}

void setUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save)
{
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save && request.multiSelect)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt confirms overwrites unless this option is set, so confirmation stays on only for a save
    // that asked for the prompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && request.overwritePrompt));
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);

    const QStringList filters = toQtNameFilters(request.filter);
    int filterIndex = 0;
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const bool inRange = request.filterIndex >= 1 && request.filterIndex <= filters.size();
        // An out-of-range filterIndex falls back to the first filter. filterIndex stays 0 when the
        // request has no filters, which makes defaultSuffixForFilter return defaultExtension.
        filterIndex = inRange ? request.filterIndex : 1;
        dialog.selectNameFilter(filters[filterIndex - 1]);
    }
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A bare name typed under "Wave Files" must come back as a WAV name, whatever the request's
    // own default extension is.
    dialog.setDefaultSuffix(defaultSuffixForFilter(request.filter, filterIndex, request.defaultExtension));
    // The lambda captures copies of the filter and the fallback extension rather than the request;
    // with the dialog as context, the connection goes away when the dialog is destroyed.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filter = request.filter, fallback = request.defaultExtension](const QString& selected) {
                         dialog.setDefaultSuffix(
                             defaultSuffixForFilter(filter, indexOfNameFilter(dialog, selected), fallback));
                     });
}

FileDialogResult fileDialogResult(const QFileDialog& dialog, bool accepted)
{
    FileDialogResult result;
    result.accepted = accepted;
    if (accepted)
        result.files = dialog.selectedFiles();
    if (const int index = indexOfNameFilter(dialog, dialog.selectedNameFilter()))
        result.filterIndex = index;
    return result;
}

QtInteraction::QtInteraction(QWidget* parent, DialogFolders folders)
    : m_parent(parent)
    , m_folders(std::move(folders))
{
}

QWidget* QtInteraction::dialogParent() const
{
    // A QPointer becomes null when its widget is deleted, so a destroyed parent falls back to the
    // active window.
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

int QtInteraction::messageBox(const QString& text, const QString& caption, unsigned flags)
{
    if (!isGuiThread()) {
        qCCritical(lcPlatform).noquote() << "message box refused outside the GUI thread:" << text;
        return dismissAnswer(flags);
    }
    QMessageBox box(dialogParent());
    setUpMessageBox(box, text, caption, flags);
    box.exec();
    return messageBoxAnswer(box, flags);
}

FileDialogResult QtInteraction::openFile(const FileDialogRequest& request)
{
    return runFileDialog(request, false);
}

FileDialogResult QtInteraction::saveFile(const FileDialogRequest& request)
{
    return runFileDialog(request, true);
}

FileDialogResult QtInteraction::runFileDialog(const FileDialogRequest& request, bool save)
{
    if (!isGuiThread()) {
        qCCritical(lcPlatform).noquote() << "file dialog refused outside the GUI thread:" << request.title;
        return {};
    }
    QFileDialog dialog(dialogParent());
    // Only the copy shown to the dialog carries the computed start folder; remember gets the
    // caller's request, whose kind or filter is the same, so the folder is stored under the key
    // that startFolder read.
    FileDialogRequest started = request;
    started.initialFolder = m_folders.startFolder(request);
    setUpFileDialog(dialog, started, save);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const FileDialogResult result = fileDialogResult(dialog, accepted);
    m_folders.remember(request, result);
    return result;
}

std::optional<QString> QtInteraction::chooseFolder(const QString& title, const QString& startFolder)
{
    if (!isGuiThread()) {
        qCCritical(lcPlatform).noquote() << "folder dialog refused outside the GUI thread:" << title;
        return std::nullopt;
    }
    // Folder dialogs have no kind, so each title keeps its own last folder; the prefix keeps these
    // keys apart from file kinds.
    const QString kind = QStringLiteral("folder: ") + title;
    QFileDialog dialog(dialogParent(), title, m_folders.startFolder(kind, startFolder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Cancelling, or an empty selection, returns nothing and leaves the remembered folder
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    m_folders.remember(kind, chosen);
    return chosen;
}

} // namespace platform
