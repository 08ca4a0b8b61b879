/*
 * Gives the builder's own error texts by id and shows any id's message in an error box. An empty
 * text from builderMessageText tells ShowBuilderError that the id is not the builder's own, so the
 * id and its arguments go to the program's string table.
 */
#include "podcast/BuilderMessages.h"

namespace podcast {

QString builderMessageText(int id)
{
    switch (id) {
    case kFeedNameNotPlainMessage:
        return QStringLiteral("The feed file name is not a plain file name. The feed is written beside the project: "
                              "please give a name without a folder, such as show.xml.");
    case kDamagedCountMessage:
        return QStringLiteral("The project file is damaged: it counts more podcast episodes or categories than it "
                              "holds. Cannot open the specified file.");
    case kUnreadableDateMessage:
        return QStringLiteral("The date \"%s\" of podcast episode %d cannot be read, so the feed was not written. "
                              "Please correct the date on the Podcast Episode Info page.");
    // Any other id gives an empty string, including every id the string table holds, and the empty
    // string is what sends those ids on to ShowErrorMessage.
    default:
        return {};
    }
}

void ShowBuilderError(const platform::Messages& messages, int id, const platform::MessageArgs& args)
{
    const QString own = builderMessageText(id);
    if (own.isEmpty()) {
        messages.ShowErrorMessage(id, args);
        return;
    }
    // The builder's own text is formatted with its arguments here, and an empty caption is passed.
    messages.ShowMessageBox(platform::formatMessage(own, args), {}, platform::MB_OK | platform::MB_ICONERROR);
}

} // namespace podcast
