/*
 * Builds the help column and its question labels. XvqHelpColumn lays out a bold heading, a
 * sub-layout for the questions and the two buttons. It creates the labels anew, one per question,
 * on every showQuestions call. A label turns a left click released inside it, or Return, Enter or
 * Space while it has the focus, into clicked. The column passes that on as questionClicked with
 * the question's index. Enter and leave events set the underline, and clearUnderlines resets it
 * after an answer.
 */
#include "podcast/builder/XvqHelpColumn.h"

#include "podcast/builder/XvqPageStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace podcast {

namespace {

// Each label is fixed at this width, and the column at 20 more, which its 10-pixel left and right
// margins take up.
constexpr int kQuestionWidth = 130;
constexpr int kQuestionPointSize = 10;

} // namespace

XvqQuestionLabel::XvqQuestionLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("HelpQuestion"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches a question so that it can be answered from the keyboard, but a click does not
    // give it the focus.
    setFocusPolicy(Qt::TabFocus);
    setFixedWidth(kQuestionWidth);
    QFont questionFont = font();
    questionFont.setPointSize(kQuestionPointSize);
    setFont(questionFont);
    // White text on the column's band colour, set in the label's own palette.
    QPalette white = palette();
    white.setColor(QPalette::WindowText, Qt::white);
    setPalette(white);
}

void XvqQuestionLabel::setUnderlined(bool underlined)
{
    QFont questionFont = font();
    questionFont.setUnderline(underlined);
    setFont(questionFont);
}

void XvqQuestionLabel::enterEvent(QEnterEvent* event)
{
    setUnderlined(true);
    QLabel::enterEvent(event);
}

void XvqQuestionLabel::leaveEvent(QEvent* event)
{
    setUnderlined(false);
    QLabel::leaveEvent(event);
}

void XvqQuestionLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the label, so a press dragged off the label is no answer; the
    // event is accepted either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

void XvqQuestionLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        event->accept();
        return;
    }
    // Other keys, Tab among them, go on to QLabel.
    QLabel::keyPressEvent(event);
}

XvqHelpColumn::XvqHelpColumn(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpColumn"));
    setAutoFillBackground(true);
    QPalette band = palette();
    band.setColor(QPalette::Window, xvqBandColour());
    band.setColor(QPalette::WindowText, Qt::white);
    setPalette(band);

    auto* information = new QLabel(tr("Information"), this);
    information->setObjectName(QStringLiteral("Information"));
    QFont headingFont = information->font();
    headingFont.setBold(true);
    information->setFont(headingFont);

    auto* help = new QPushButton(tr("&Help"), this);
    help->setObjectName(QStringLiteral("HelpButton"));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, &XvqHelpColumn::helpClicked);
    auto* quickStart = new QPushButton(tr("Quick Start &Guide"), this);
    quickStart->setObjectName(QStringLiteral("QuickStartButton"));
    quickStart->setAutoDefault(false);
    connect(quickStart, &QPushButton::clicked, this, &XvqHelpColumn::quickStartClicked);

    m_questionLayout = new QVBoxLayout;
    m_questionLayout->setContentsMargins(0, 0, 0, 0);
    m_questionLayout->setSpacing(20);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(information);
    layout->addSpacing(16);
    layout->addLayout(m_questionLayout);
    layout->addSpacing(30);
    layout->addWidget(help);
    layout->addSpacing(10);
    layout->addWidget(quickStart);
    layout->addStretch(1);
    setFixedWidth(kQuestionWidth + 20);
}

void XvqHelpColumn::showQuestions(const QList<HelpQuestion>& questions)
{
    // A label may be the sender of the click being answered: it goes once that event is over.
    for (XvqQuestionLabel* label : std::as_const(m_labels)) {
        m_questionLayout->removeWidget(label);
        // Hidden at once so that the old question leaves the column now, although its deletion
        // waits.
        label->hide();
        label->deleteLater();
    }
    m_labels.clear();
    m_questions = questions;
    for (int index = 0; index < questions.size(); ++index) {
        auto* label = new XvqQuestionLabel(questions[index].text, this);
        // The index is copied when the label is made; labels and m_questions are replaced
        // together, so it points into the list that is shown.
        connect(label, &XvqQuestionLabel::clicked, this, [this, index] { emit questionClicked(index); });
        m_questionLayout->addWidget(label);
        label->show();
        m_labels.append(label);
    }
}

void XvqHelpColumn::clearUnderlines()
{
    for (XvqQuestionLabel* label : std::as_const(m_labels))
        label->setUnderlined(false);
}

} // namespace podcast
