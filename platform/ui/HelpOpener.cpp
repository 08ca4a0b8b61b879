/*
 * Maps a help file name and a context number to a page under help/<base name>/ in the program
 * folder, and opens it through the UrlOpener. Failures are reported through the Interaction under
 * the caption given at construction. Both public show methods build a path and hand it to
 * showPage, which checks the file before asking for a program to show it.
 */
#include "platform/ui/HelpOpener.h"

#include "platform/ui/Interaction.h"
#include "platform/base/Log.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/UrlOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace platform {

QString helpPagePath(const QString& helpFile, int context)
{
    // completeBaseName drops any folder and only the last extension, so "docs/Book.v2.chm" gives
    // "Book.v2".
    const QString book = QFileInfo(helpFile).completeBaseName();
    // Context 42 gives "42.html"; negative numbers are not rejected and give names such as
    // "-1.html".
    const QString page = context == 0 ? QStringLiteral("index.html") : QString::number(context) + QStringLiteral(".html");
    return programFile(QStringLiteral("help/") + book + QLatin1Char('/') + page);
}

QString helpIndexPath(const QString& helpFile)
{
    return programFile(QStringLiteral("help/") + QFileInfo(helpFile).completeBaseName() + QStringLiteral("/keywords.html"));
}

HelpOpener::HelpOpener(UrlOpener& urls, Interaction& ui, QString caption)
    : m_urls(urls)
    , m_ui(ui)
    , m_caption(std::move(caption))
{
}

bool HelpOpener::showIndex(const QString& helpFile)
{
    return showPage(helpIndexPath(helpFile));
}

bool HelpOpener::showContext(const QString& helpFile, int context)
{
    return showPage(helpPagePath(helpFile, context));
}

bool HelpOpener::showPage(const QString& page)
{
    // Checking the file first tells a missing install apart from a failing browser; each case gets
    // its own message, and both return false.
    if (!QFileInfo(page).isFile()) {
        qCWarning(lcPlatform) << "help page missing:" << page;
        m_ui.messageBox(QStringLiteral("The help page \"%1\" could not be found. The help files may not be installed.").arg(page),
                        m_caption, MB_OK | MB_ICONERROR);
        return false;
    }
    if (m_urls.openUrl(QUrl::fromLocalFile(page)))
        return true;
    m_ui.messageBox(QStringLiteral("No program could be started to show the help page \"%1\". Please open it in a "
                                   "web browser.")
                        .arg(QDir::toNativeSeparators(page)),
                    m_caption, MB_OK | MB_ICONERROR);
    return false;
}

} // namespace platform
