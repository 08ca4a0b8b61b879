/*
 * Opens the maker's pages in the browser, with or without the affiliate code from the editor's
 * settings. open() joins kMakerSite and the path, passes the address through AddAffiliateToUrl,
 * which reads the code with GetAffiliateCode and inserts it with addAffiliateCode, and hands the
 * result to openAddress. openPlain() skips the code.
 */
#include "editor/help/WebLinks.h"

#include "common/EditorPreferences.h"
#include "common/Log.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UrlOpener.h"

#include <QUrl>

namespace editor {

namespace {

// The message id shown when the settings store cannot be read.
constexpr int kCannotOpenStore = 183;

// When the opener refuses the URL, the address is logged and false is returned; no message is
// shown to the user.
bool openAddress(platform::UrlOpener& urls, const QString& address)
{
    if (urls.openUrl(QUrl(address)))
        return true;
    qCWarning(lcCommon) << "no browser opened" << address;
    return false;
}

} // namespace

// Example: for the address "p/?x=1" and the code "ref=77", there is no "ref=" and no trailing "?",
// but there is a query, so the result is "p/?x=1&ref=77". Only the first "ref=" is replaced.
QString addAffiliateCode(const QString& address, const QString& code)
{
    const QString ref = QStringLiteral("ref=");
    const QString affiliate = code.isEmpty() ? ref : code;
    const qsizetype at = address.indexOf(ref);
    if (at >= 0)
        return QString(address).replace(at, ref.size(), affiliate);
    if (address.endsWith(QLatin1Char('?')))
        return address + affiliate;
    if (address.contains(QLatin1Char('?')))
        return address + QLatin1Char('&') + affiliate;
    return address + QLatin1Char('?') + affiliate;
}

QString GetAffiliateCode(const platform::SettingsStore& store, const platform::Messages* messages)
{
    const platform::SettingsRead<QString> read =
        store.readString(QString::fromLatin1(kEditorSettingsKey), QString::fromLatin1(kAffiliateCodeValue));
    if (read.ok())
        return read.value;
    // Only the Failed status logs and shows the message; any other status that is not ok falls
    // through to the empty code without notice.
    if (read.status == platform::SettingsReadStatus::Failed) {
        qCWarning(lcCommon) << "the affiliate code cannot be read; the link goes without it";
        if (messages)
            messages->ShowErrorMessage(kCannotOpenStore);
    }
    return {};
}

QString AddAffiliateToUrl(const QString& address, const platform::SettingsStore& store,
                          const platform::Messages* messages)
{
    return addAffiliateCode(address, GetAffiliateCode(store, messages));
}

WebLinks::WebLinks(const platform::SettingsStore& store, const platform::Messages& messages,
                   platform::UrlOpener& urls)
    : m_store(store)
    , m_messages(messages)
    , m_urls(urls)
{
}

// The code is read again on each call, so a change to the setting takes effect on the next click.
bool WebLinks::open(const QString& path) const
{
    return openAddress(m_urls, AddAffiliateToUrl(QString::fromLatin1(kMakerSite) + path, m_store, &m_messages));
}

bool WebLinks::openPlain(const QString& path) const
{
    return openAddress(m_urls, QString::fromLatin1(kMakerSite) + path);
}

} // namespace editor
