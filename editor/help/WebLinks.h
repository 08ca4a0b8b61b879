#pragma once
// The editor's web links: pages of the maker's site opened in the user's browser, with the
// installation's affiliate code added to the address (the editor's own form of the recorder's web
// link routine: it reads the code from the editor's settings and adds no product or site code).

#include <QString>

namespace platform {
class Messages;
class SettingsStore;
class UrlOpener;
} // namespace platform

namespace editor {

// The maker's site; each link names a path under it.
inline constexpr char kMakerSite[] = "https://www.vexalaudio.example/";
inline constexpr char kAffiliateCodeValue[] = "Affiliate Code";

// The paths of the pages the editor opens.
namespace WebPage {
inline constexpr char Home[] = "";
inline constexpr char Products[] = "products/";
inline constexpr char FreeDownloads[] = "downloads/";
inline constexpr char Support[] = "support/";
inline constexpr char Tutorials[] = "howto/";
inline constexpr char Discussions[] = "cgi-bin/ubb/ultimatebb.cgi/";
inline constexpr char NewEffects[] = "neweffects.html";
inline constexpr char SupportedComponent[] = "products/SupportedComponent.html";
} // namespace WebPage

// The address with the code: a "ref=" in it is replaced by the code; else the code follows a "?"
// that ends the address, "&" after a query, or a new "?". An empty code counts as "ref=".
QString addAffiliateCode(const QString& address, const QString& code);

// The stored affiliate code, or empty. A store that cannot be read shows 183 (when messages is
// given) and is logged; a missing key or value is no code.
QString GetAffiliateCode(const platform::SettingsStore& store, const platform::Messages* messages);

// The address with the stored code.
QString AddAffiliateToUrl(const QString& address, const platform::SettingsStore& store,
                          const platform::Messages* messages);

class WebLinks {
public:
    // Each outlives the links.
    WebLinks(const platform::SettingsStore& store, const platform::Messages& messages, platform::UrlOpener& urls);

    // Opens the maker's page at path with the affiliate code. False when no browser took it
    // (logged).
    bool open(const QString& path) const;
    // Opens the maker's page at path as it is.
    bool openPlain(const QString& path) const;

private:
    const platform::SettingsStore& m_store;
    const platform::Messages& m_messages;
    platform::UrlOpener& m_urls;
};

} // namespace editor
