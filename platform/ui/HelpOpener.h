#pragma once
// Help: each help file the programs name ("WexoRavadur.chm", "ZuqEditor.chm", ...) is a folder of
// HTML pages in the program folder, help/<file name without extension>/, with index.html as its
// default topic (the table of contents), keywords.html as its index and <context number>.html for
// each context. Pages open in the browser; a page that is missing, or that no program could be
// started to show, is said so in a message box that names it.

#include <QString>

namespace platform {

class Interaction;
class UrlOpener;

// The page for a help file and context number; context 0 is the default topic.
QString helpPagePath(const QString& helpFile, int context);
// The help file's index page.
QString helpIndexPath(const QString& helpFile);

class HelpOpener {
public:
    HelpOpener(UrlOpener& urls, Interaction& ui, QString caption);

    bool showDefaultTopic(const QString& helpFile) { return showContext(helpFile, 0); }
    // The help file's index of keywords.
    bool showIndex(const QString& helpFile);
    // False when the page is missing or no program could be started to show it (the user was told).
    bool showContext(const QString& helpFile, int context);

private:
    bool showPage(const QString& page);

    UrlOpener& m_urls;
    Interaction& m_ui;
    QString m_caption;
};

} // namespace platform
