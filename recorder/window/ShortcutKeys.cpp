/*
 * Builds the dialog that lists the recording window's keys. It holds a two-column, read-only table
 * filled from kKeys and sized so that its minimum area holds every row and both columns, then an
 * OK button that closes the dialog through accept.
 */
#include "recorder/window/ShortcutKeys.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace recorder {

namespace {

// The keys the recording window answers (MusicPadPanel and the position box) and their commands.
constexpr const char* kKeys[][2] = {
    {"F1 ... F12", "Play or stop the music pad of that key"},
    {"Esc", "Stop every music pad"},
    {"R", "Record voice and music"},
    {"O", "Record the voice track only"},
    {"U", "Record the music track only"},
    {"+ (keypad)", "Zoom in"},
    {"- (keypad)", "Zoom out"},
    {"* (keypad)", "Zoom to the whole track"},
    {"Enter (in the position box)", "Move to the position typed"},
    {"Alt + underlined letter", "Open that menu or press that button"},
};

} // namespace

TShortcutKeysForm::TShortcutKeysForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShortcutKeysForm"));
    setWindowTitle(QStringLiteral("Shortcut Keys Information"));
    auto* column = new QVBoxLayout(this);
    // The row count is taken from kKeys, so a pair added to the list gets its row with no other
    // change.
    auto* table = new QTableWidget(int(std::size(kKeys)), 2, this);
    table->setObjectName(QStringLiteral("ShortcutKeysGrid"));
    table->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Command")});
    table->verticalHeader()->hide();
    // No editing, selection or focus, so the grid only shows the list.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    for (int row = 0; row < int(std::size(kKeys)); ++row)
        for (int column = 0; column < 2; ++column)
            table->setItem(row, column, new QTableWidgetItem(QString::fromLatin1(kKeys[row][column])));
    // Columns are fitted to their text first, because the minimum width below is read from those
    // widths.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // The minimum height adds the header, the frame at top and bottom, and each row's height, so
    // the table's minimum covers the whole list.
    int height = table->horizontalHeader()->height() + 2 * table->frameWidth();
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    table->setMinimumSize(table->columnWidth(0) + table->columnWidth(1) + 40, height);
    column->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addWidget(buttons);
}

} // namespace recorder
