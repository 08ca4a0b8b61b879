/*
 * Shows the call recorder's log in a modal five-column grid and returns the recording file of the
 * call the user imports. The recorder program can also be started from the dialog.
 * chooseRecordedCall builds TVoIPTaperForm, AppInitialize sets the log path and fills the grid,
 * and exec runs the dialog. ImportClick stores the current row's call and accepts. The launch
 * button starts the recorder and, on success, reloads the grid. CallLogDelegate paints every cell,
 * so the grid's colours and centred, elided text come from it rather than from the style.
 */
#include "recorder/calls/VoIPTaperUnit.h"

#include "recorder/Log.h"

#include "common/ErrCodes.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace recorder {

namespace {

constexpr int kCallRecorderMissing = 508;
const QColor kSelectedRow(153, 203, 153);
constexpr int kCellMargin = 2;
// An index into the widths array in the constructor.
constexpr int kDateTimeColumn = 3;
// The widest date and time of the log's form ("12/01/2026 10:00:00"): digits of the widest shape.
constexpr char kWidestDateTime[] = "00/00/0000 00:00:00";

// The grid's own colours: the selected row light green, every other cell white, text centred and
// cut with an ellipsis, a focus rectangle on the focused cell.
class CallLogDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The painter's state is saved and restored so the pen changes made here do not carry over
        // to other cells.
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? kSelectedRow : QColor(Qt::white));
        painter->setPen(Qt::black);
        // The text is inset by kCellMargin on each side and elided to that narrower width. The
        // focus rectangle is shrunk by one pixel on the right and bottom so its lines fall inside
        // the cell.
        const QRect text = option.rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
        const QString shown =
            option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
        painter->drawText(text, Qt::AlignCenter | Qt::TextSingleLine, shown);
        if (option.state & QStyle::State_HasFocus) {
            QPen pen(Qt::black, 1, Qt::DotLine);
            painter->setPen(pen);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
};

} // namespace

QString callRecorderProgram()
{
    return platform::programFile(QStringLiteral("Callorix"));
}

bool launchCallRecorder(const platform::Messages& messages, const StartCallRecorder& start)
{
    const QString program = callRecorderProgram();
    const QFileInfo file(program);
    // start is called only when the program file exists and is executable. A missing start
    // function, or a start that returns false, counts as a failure just like a missing file.
    if (file.isFile() && file.isExecutable() && start && start(program))
        return true;
    qCWarning(lcRecorder).noquote() << "the call recorder" << program << "is not installed or did not start";
    // Each failure path ends with a warning in the log and the same error message.
    messages.ShowErrorMessage(kCallRecorderMissing);
    return false;
}

TVoIPTaperForm::TVoIPTaperForm(const platform::Messages& messages, StartCallRecorder start, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_start(std::move(start))
{
    setObjectName(QStringLiteral("VoIPTaperForm"));
    setWindowTitle(QStringLiteral("Callorix Archives"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("CallLogStringGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("SNo"), QStringLiteral("Caller"), QStringLiteral("Callee"),
                                       QStringLiteral("Date/Time"), QStringLiteral("Duration")});
    int widths[] = {30, 70, 70, 120, 60};
    // A date and time are read whole: the column is as wide as the widest of them in this font.
    widths[kDateTimeColumn] = std::max(widths[kDateTimeColumn],
                                       m_grid->fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestDateTime))
                                           + 2 * kCellMargin + 2);
    // The width needed is both frame sides plus the vertical scroll bar plus every column, so no
    // horizontal scroll appears. The floor is 360.
    int gridWidth = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < 5; ++column) {
        m_grid->setColumnWidth(column, widths[column]);
        gridWidth += widths[column];
    }
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: black; color: white; }"));
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid owns the delegate as its parent.
    m_grid->setItemDelegate(new CallLogDelegate(m_grid));
    // Every column in view without scrolling sideways.
    m_grid->setMinimumSize(std::max(360, gridWidth), 200);
    layout->addWidget(m_grid);

    auto* buttons = new QHBoxLayout;
    auto* launch = new QPushButton(QStringLiteral("Launch Callorix"), this);
    launch->setObjectName(QStringLiteral("LaunchCallorixButton"));
    buttons->addWidget(launch);
    buttons->addStretch(1);
    m_import = new QPushButton(QStringLiteral("Import"), this);
    m_import->setObjectName(QStringLiteral("ImportButton"));
    m_import->setDefault(true);
    // Import stays disabled until fillGrid finds at least one row.
    m_import->setEnabled(false);
    buttons->addWidget(m_import);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_import, &QPushButton::clicked, this, &TVoIPTaperForm::ImportClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(launch, &QPushButton::clicked, this, &TVoIPTaperForm::LaunchCallorixClick);
    // A double-click imports only when Import is enabled, so an empty grid ignores it.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_import->isEnabled())
            ImportClick();
    });
}

// This always returns true. The empty-log message appears before the dialog itself is shown. It
// appears whenever no line was kept: no path, an unreadable file, a file that is not regular, or
// only blank lines.
bool TVoIPTaperForm::AppInitialize(const QString& logPath)
{
    m_log.InitConversationInfo(logPath);
    fillGrid();
    if (m_log.lines().isEmpty())
        m_messages.ShowMessageBox(QStringLiteral("No Conversation Found."), QString::fromLatin1(kRecorderCaption),
                                  platform::MB_OK | platform::MB_ICONERROR);
    return true;
}

void TVoIPTaperForm::fillGrid()
{
    // The load's return value is not used; a failed load leaves the line list empty, so count is
    // 0.
    m_log.LoadConversationInfo();
    const int count = int(m_log.lines().size());
    m_grid->clearContents();
    m_grid->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        ConversationRecord call;
        // A line that does not parse gets a row with every cell empty, number included. This keeps
        // the row index equal to the line index that ImportClick looks up.
        const bool parsed = m_log.GetConversationInfo(row, call) == 0;
        const QString cells[] = {QString::number(row + 1), call.caller, call.callee, call.dateTime, call.duration};
        for (int column = 0; column < 5; ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(parsed ? cells[column] : QString()));
    }
    // The first row is selected so that Import acts on a call without the user clicking one first.
    if (count > 0)
        m_grid->selectRow(0);
    m_import->setEnabled(count > 0);
}

void TVoIPTaperForm::ImportClick()
{
    ConversationRecord call;
    // A row whose line does not parse (or no row) yields no call: the caller reports the empty choice.
    if (m_log.GetConversationInfo(m_grid->currentRow(), call) == 0)
        m_chosen = call;
    else
        m_chosen = ConversationRecord();
    accept();
}

void TVoIPTaperForm::LaunchCallorixClick()
{
    // The grid is reloaded only after a successful launch, and it shows only what the log held at
    // that moment.
    if (launchCallRecorder(m_messages, m_start))
        fillGrid();
}

std::optional<QString> chooseRecordedCall(const platform::Messages& messages, const StartCallRecorder& start,
                                          QWidget* parent)
{
    TVoIPTaperForm form(messages, start, parent);
    // Only a failed initialisation or a dialog closed without accepting gives no result. An
    // accepted dialog gives the stored call's recording file, which is empty when no call parsed.
    if (!form.AppInitialize(callLogPath()) || form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.chosenCall() ? form.chosenCall()->recordingFile : QString();
}

} // namespace recorder
