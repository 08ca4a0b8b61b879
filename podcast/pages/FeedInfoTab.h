#pragma once
// The builder's feed page: the feed's name, title, description, webmaster, editor, copyright,
// language and time to live, with an example beside the field being typed in.
#include "podcast/builder/XvqPageWidget.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace podcast {

class FeedInfoTab : public XvqPageWidget {
    Q_OBJECT

public:
    explicit FeedInfoTab(QWidget* parent);

    void UIUpdate(PodcastRecord& record, const XvqContext& context) override;
    StepVerdict Gather(PodcastRecord& record, const XvqContext& context) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FeedNameEditExit();
    void FeedNameEditKeyUp();
    // A feed name with a folder in it: told, and the field focused.
    void refuseFeedName();
    // An e-mail field left with a text that is no address is emptied and refocused (1032).
    void checkEmail(QLineEdit* field);
    // Shows the example labels of the field that took the focus (none for the others).
    void showHints(QObject* field);
    // Selects the line of the stored language (a line, or the code a feed gave); a language the
    // list does not know is added to it.
    void selectLanguage(const QString& stored);
    // The feed's address as the field shows it: under the web link, or, without one, the address
    // the project has.
    QString shownFeedAddress(const QString& feedName) const;

    QLineEdit* m_webLink = nullptr;
    QLineEdit* m_feedName = nullptr;
    QLineEdit* m_feedUrl = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_webmaster = nullptr;
    QLineEdit* m_editor = nullptr;
    QLineEdit* m_copyright = nullptr;
    QComboBox* m_language = nullptr;
    QSpinBox* m_ttl = nullptr;
    // The language stored when the page was filled and the line that showed it: unless another line
    // is chosen, the project keeps the language as it was stored (a feed's code stays a code).
    QString m_storedLanguage;
    int m_storedLanguageIndex = -1;
    // The feed's address the project had when the page was filled.
    QString m_storedFeedUrl;
    struct Hint {
        QObject* field;
        std::vector<QLabel*> labels;
    };
    std::vector<Hint> m_hints;
    XvqContext m_context;
};

} // namespace podcast
