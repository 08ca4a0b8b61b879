// The editor's web links: where the affiliate code goes in an address, where the code comes from,
// and what is opened.
#include "editor/help/WebLinks.h"

#include "common/EditorMessages.h"
#include "common/EditorPreferences.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UrlOpener.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingUrls : platform::UrlOpener {
    bool openUrl(const QUrl& url) override
    {
        opened.push_back(url.toString());
        return answer;
    }
    std::vector<QString> opened;
    bool answer = true;
};

const QString kKey = QString::fromLatin1(kEditorSettingsKey);

} // namespace

TEST(WebLinks, TheAffiliateCodeJoinsTheAddress)
{
    struct Case {
        const char* address;
        const char* code;
        const char* link;
    };
    const Case cases[] = {
        {"https://site/products/", "ref=7", "https://site/products/?ref=7"},
        {"https://site/?", "ref=7", "https://site/?ref=7"},
        {"https://site/?url=getwebmusic", "ref=7", "https://site/?url=getwebmusic&ref=7"},
        {"https://site/page?ref=&x=1", "ref=7", "https://site/page?ref=7&x=1"},
        {"https://site/support/", "", "https://site/support/?ref="},
        {"https://site/?a=1", "", "https://site/?a=1&ref="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::addAffiliateCode(c.address, c.code), c.link) << c.address << " " << c.code;
}

TEST(WebLinks, OpensTheMakersPagesWithTheStoredCode)
{
    testsupport::ScriptedInteraction interaction;
    const platform::Messages messages = makeEditorMessages(interaction);
    platform::MemorySettingsStore settings;
    RecordingUrls urls;
    const editor::WebLinks links(settings, messages, urls);
    const QString site = QString::fromLatin1(editor::kMakerSite);

    // No settings yet: no code, and nothing to tell.
    EXPECT_TRUE(links.open(editor::WebPage::Products));
    settings.createKey(kKey);
    settings.writeValue(kKey, "Affiliate Code", QStringLiteral("ref=42"));
    EXPECT_TRUE(links.open(editor::WebPage::Support));
    EXPECT_TRUE(links.openPlain(editor::WebPage::Support));
    EXPECT_EQ(urls.opened, (std::vector<QString>{site + "products/?ref=", site + "support/?ref=42", site + "support/"}));

    // A store that cannot be read is told (183); the page opens without the code all the same.
    settings.setFailReads(true);
    interaction.expectMessageBox(platform::IDOK, "Cannot open registry.");
    EXPECT_TRUE(links.open(editor::WebPage::Home));
    EXPECT_EQ(urls.opened.back(), site + "?ref=");

    // No browser: false, and the link is not retried.
    settings.setFailReads(false);
    urls.answer = false;
    EXPECT_FALSE(links.open(editor::WebPage::SupportedComponent));
    EXPECT_EQ(urls.opened.back(), site + "products/SupportedComponent.html?ref=42");
    EXPECT_TRUE(interaction.allConsumed());
}
