#pragma once
// Failures of the builder that the program's string table has no text for. They are shown as the
// table's messages are, in an error box under the program's caption, through ShowBuilderError,
// which also shows every id the table holds.
#include "platform/ui/Messages.h"

#include <QString>

namespace podcast {

enum BuilderMessage : int {
    kFeedNameNotPlainMessage = 1041,
    kDamagedCountMessage = 1042,
    kUnreadableDateMessage = 1043, // %s: the date, %d: the episode
};

// The text of one of the ids above; empty for any other id.
QString builderMessageText(int id);

// The id's text with its arguments in an error box: the builder's own texts first, then the
// program's string table.
void ShowBuilderError(const platform::Messages& messages, int id, const platform::MessageArgs& args = {});

} // namespace podcast
