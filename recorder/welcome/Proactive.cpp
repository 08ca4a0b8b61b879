/*
 * Runs the welcome window, which offers three roads: record a new podcast, open an existing one,
 * or build one from an audio file. Each road is a picture pair stacked in one frame beside a
 * WelcomeLabel; hovering swaps in the up picture and highlights the label. A left-button release
 * on the up picture or label, or the release of a road's key, takes the road. Taking a road hides
 * the window, runs the recording window or the builder through ProactiveServices, then shows the
 * window again. The window registers for hand-overs from later starts, and on its first show it
 * offers recovered recordings before queuing its own command line.
 */
#include "recorder/welcome/Proactive.h"

#include "recorder/Log.h"
#include "recorder/welcome/NextAction.h"
#include "recorder/welcome/PodcastTypeUnit.h"
#include "recorder/welcome/ProactiveArt.h"
#include "recorder/start/RecorderStart.h"

#include "common/ErrCodes.h"
#include "platform/messaging/ProgramWindows.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace recorder {

namespace {

// Height of the painted header band; the layout's top margin adds 18 to it so the roads start
// below the band.
constexpr int kHeaderHeight = 76;

} // namespace

// A road's label: its caption with the accelerator underlined, black at rest; highlighted, white on
// the road's colour.
class WelcomeLabel : public QLabel {
public:
    // Text is 1.3 times the window font and bold; setHighlighted(false) gives the resting colour
    // from the start.
    WelcomeLabel(const QString& text, const QColor& band, QWidget* parent)
        : QLabel(text, parent)
        , m_band(band)
    {
        QFont bigger = font();
        bigger.setPointSizeF(bigger.pointSizeF() * 1.3);
        bigger.setBold(true);
        setFont(bigger);
        setHighlighted(false);
    }

    void setHighlighted(bool highlighted)
    {
        m_highlighted = highlighted;
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, highlighted ? TProactiveForm::highlightedLabelColor()
                                                           : TProactiveForm::restingLabelColor());
        setPalette(colours);
        update();
    }

    // The width is the text's, with '&' not counted thanks to TextShowMnemonic, plus 16 pixels
    // each side. The height matches the pictures so label and picture share a grid row evenly.
    QSize sizeHint() const override
    {
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
        return {text.width() + 2 * kPadding, kWelcomeImageSize};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
        // A band 8 pixels above and below the text, centred vertically. For a 64-pixel label with
        // 20-pixel text it starts at 14 and is 36 high, and a radius of half its height rounds its
        // ends fully.
        const QRectF band(0, (height() - text.height()) / 2.0 - 8, text.width() + 2 * kPadding, text.height() + 16);
        if (m_highlighted) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_band);
            p.drawRoundedRect(band, band.height() / 2, band.height() / 2);
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(band, Qt::AlignCenter | Qt::TextShowMnemonic, this->text());
    }

private:
    static constexpr int kPadding = 16;
    QColor m_band;
    bool m_highlighted = false;
};

// Returns -1 on Cancel; askTypeThenBuild stops on -1.
int askPodcastType(QWidget* parent)
{
    TPodcastTypeForm form(parent);
    return form.exec() == QDialog::Accepted ? form.selectedType() : -1;
}

TProactiveForm::TProactiveForm(ProactiveServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("ProactiveForm"));
    // The captions carry the program's name: an application display name would make the platform
    // append it to each of them again.
    setWindowTitle(QString::fromLatin1(kWelcomeCaption));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, kHeaderHeight + 18, 28, 18);
    layout->setSpacing(14);
    auto* roads = new QGridLayout;
    roads->setHorizontalSpacing(18);
    roads->setVerticalSpacing(12);
    // m_roads, the names table and the grid rows share one order: index 0 records, 1 opens, 2
    // builds from an audio file.
    m_roads[0].road = WelcomeRoad::RecordNew;
    m_roads[1].road = WelcomeRoad::OpenExisting;
    m_roads[2].road = WelcomeRoad::FromAudioFile;
    const struct {
        const char* rest;
        const char* up;
        const char* label;
        const char* text;
    } names[] = {
        {"NewPodcastImage", "UpNewPodcastImage", "RecordNewLabel", "&Record A New Podcast"},
        {"OpenExistingPodcastImage", "UpOpenExistingPodcastImage", "ExistingPodcastLabel",
         "&Open An Existing Podcast or Podcast Series"},
        {"PodcastFromExistingAudioImage", "UpPodcastFromExistingAudioImage", "ExistingAudioLabel",
         "Create Podcast From Existing &Audio File"},
    };
    // Row i holds the picture frame in column 0 and its label in column 1, which takes the spare
    // width.
    for (int i = 0; i < 3; ++i) {
        roads->addWidget(makeRoad(m_roads[size_t(i)], names[i].rest, names[i].up, names[i].label,
                                  QString::fromLatin1(names[i].text)),
                         i, 0);
        roads->addWidget(m_roads[size_t(i)].label, i, 1);
    }
    roads->setColumnStretch(1, 1);
    layout->addLayout(roads);

    auto* foot = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    notes->setSpacing(6);
    // Both notes stay hidden until text arrives, so the window starts without their height.
    SoundNoteLabel = new QLabel(this);
    SoundNoteLabel->setObjectName(QStringLiteral("SoundNoteLabel"));
    SoundNoteLabel->setWordWrap(true);
    SoundNoteLabel->hide();
    notes->addWidget(SoundNoteLabel);
    StartNoteLabel = new QLabel(this);
    StartNoteLabel->setObjectName(QStringLiteral("StartNoteLabel"));
    StartNoteLabel->setWordWrap(true);
    StartNoteLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StartNoteLabel->hide();
    notes->addWidget(StartNoteLabel);
    foot->addLayout(notes, 1);
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setMinimumWidth(96);
    connect(CloseButton, &QPushButton::clicked, this, &TProactiveForm::CloseButtonClick);
    foot->addWidget(CloseButton, 0, Qt::AlignRight | Qt::AlignBottom);
    layout->addLayout(foot);

    // These named members point at the widgets built into m_roads.
    NewPodcastImage = m_roads[0].rest;
    UpNewPodcastImage = m_roads[0].up;
    RecordNewLabel = m_roads[0].label;
    OpenExistingPodcastImage = m_roads[1].rest;
    UpOpenExistingPodcastImage = m_roads[1].up;
    ExistingPodcastLabel = m_roads[1].label;
    PodcastFromExistingAudioImage = m_roads[2].rest;
    UpPodcastFromExistingAudioImage = m_roads[2].up;
    ExistingAudioLabel = m_roads[2].label;

    drawImages();
    resetHighlights();
    // The size is fixed, at least 560 wide; later notes change only the height, through fitHeight.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));

    // As early as the window exists, so that a start right after this one finds it.
    if (m_services.messaging)
        m_registration = m_services.messaging->registerWindow(platform::kRecorderWelcomeWindowClass, *this);
}

TProactiveForm::~TProactiveForm()
{
    // Ends the registration first, before the other members and the QWidget base are torn down.
    m_registration.reset();
}

// Builds one road's widgets into road and returns the frame for the grid. All three parts route
// their events to this window's eventFilter. Only the up picture and the label get the pointing
// hand, since clicks count only on them.
QWidget* TProactiveForm::makeRoad(Road& road, const char* restName, const char* upName, const char* labelName,
                                  const QString& text)
{
    // The two pictures lie on each other; one of them shows.
    auto* frame = new QWidget(this);
    frame->setFixedSize(kWelcomeImageSize, kWelcomeImageSize);
    road.rest = new QLabel(frame);
    road.up = new QLabel(frame);
    road.rest->setObjectName(QString::fromLatin1(restName));
    road.up->setObjectName(QString::fromLatin1(upName));
    road.label = new WelcomeLabel(text, welcomeAccent(road.road), this);
    road.label->setObjectName(QString::fromLatin1(labelName));
    for (QLabel* part : {road.rest, road.up, static_cast<QLabel*>(road.label)}) {
        part->setMouseTracking(true);
        part->installEventFilter(this);
    }
    for (QLabel* picture : {road.rest, road.up}) {
        picture->setGeometry(0, 0, kWelcomeImageSize, kWelcomeImageSize);
        picture->setAccessibleName(text);
    }
    road.up->setCursor(Qt::PointingHandCursor);
    road.label->setCursor(Qt::PointingHandCursor);
    return frame;
}

void TProactiveForm::drawImages()
{
    const qreal ratio = devicePixelRatioF();
    // Pixmaps are rendered again only when the device pixel ratio differs from the last drawing,
    // for example after the window moved to a 2.0 screen.
    if (ratio == m_imageRatio)
        return;
    m_imageRatio = ratio;
    for (const Road& road : m_roads) {
        road.rest->setPixmap(welcomeImage(road.road, false, ratio));
        road.up->setPixmap(welcomeImage(road.road, true, ratio));
    }
}

void TProactiveForm::resetHighlights()
{
    for (const Road& road : m_roads) {
        road.rest->show();
        road.up->hide();
        road.label->setHighlighted(false);
    }
}

void TProactiveForm::highlight(const Road& road)
{
    // Resetting first keeps at most one road highlighted.
    resetHighlights();
    road.rest->hide();
    road.up->show();
    road.label->setHighlighted(true);
}

void TProactiveForm::showSoundNote(const QString& text)
{
    SoundNoteLabel->setText(text);
    SoundNoteLabel->show();
    fitHeight();
}

void TProactiveForm::showStartNote(const QString& line)
{
    // Start notes accumulate one per line. An empty line is ignored, so an empty join adds
    // nothing.
    if (line.isEmpty())
        return;
    const QString shown = StartNoteLabel->text();
    StartNoteLabel->setText(shown.isEmpty() ? line : shown + QLatin1Char('\n') + line);
    StartNoteLabel->show();
    fitHeight();
}

void TProactiveForm::fitHeight()
{
    // The width is fixed, and word-wrapped notes need more height the narrower they are. So the
    // height is recomputed for the current width after activating the layout.
    layout()->activate();
    setFixedHeight(layout()->totalHeightForWidth(width()));
}

void TProactiveForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as the system restoring the window, are left alone. Each show by the
    // program, including those after a road, recentres the window, refreshes the images and takes
    // focus.
    if (event->spontaneous())
        return;
    drawImages();
    if (const QScreen* shown = screen())
        move(centredTopLeft(shown->availableGeometry(), frameGeometry().size()));
    activateWindow();
    setFocus();
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // What the start found of a run that ended unexpectedly, whatever the answer to the offer.
    QStringList found{keptRecordingsLine(m_services.recovered), m_services.removedLeftovers};
    // Empty parts are removed so the join leaves no stray spaces.
    found.removeAll(QString());
    showStartNote(found.join(QLatin1Char(' ')));
    // Without recovered recordings the command line is posted at once. Otherwise the offer is
    // queued, so its question comes after this show event has finished and the window is on
    // screen.
    if (m_services.recovered.isEmpty()) {
        if (!m_services.arguments.isEmpty())
            postOwnCommandLine();
        return;
    }
    // The recovered recording comes first; the command line waits until its question (and the
    // recording window it may open) is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            offerRecoveredRecordings();
            if (!m_services.arguments.isEmpty())
                postOwnCommandLine();
        },
        Qt::QueuedConnection);
}

void TProactiveForm::offerRecoveredRecordings()
{
    // std::exchange empties the list, so a second call offers nothing. Only the last entry is
    // asked about and reopened.
    const QList<RecoveredRecording> recordings = std::exchange(m_services.recovered, {});
    if (recordings.isEmpty())
        return;
    const RecoveredRecording& newest = recordings.constLast();
    const int answer =
        m_services.messages.ShowMessageBox(recoveredRecordingQuestion(newest), QString::fromLatin1(kRecorderCaption),
                                           platform::MB_YESNO | platform::MB_ICONQUESTION);
    // Any answer but Yes, or a missing track runner, opens nothing.
    if (answer == platform::IDYES && m_services.runRecordingWindowWithTracks)
        record(newest.voice, newest.music);
}

void TProactiveForm::postOwnCommandLine()
{
    // The own command line goes through the same argument block a later start hands over, so both
    // reach ProcessArgumentBlock alike. An argument the block refuses gets a message, and nothing
    // is processed.
    const platform::BuiltArgumentBlock built = recorderArgumentBlock(m_services.arguments);
    if (!built.refused.isEmpty()) {
        const QString text = argumentTooLongText(built.refused.first());
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                m_services.messages.ShowMessageBox(text, QString::fromLatin1(kRecorderCaption),
                                                   platform::MB_OK | platform::MB_ICONINFORMATION);
            },
            Qt::QueuedConnection);
        return;
    }
    const platform::ArgumentBlock block = platform::ArgumentBlock::parse(built.bytes);
    // Queued, so the builder's dialogs open after this call returns.
    QMetaObject::invokeMethod(this, [this, block] { ProcessArgumentBlock(block); }, Qt::QueuedConnection);
}

void TProactiveForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Paints a page gradient below the header, then a left-to-right header band over the top
    // kHeaderHeight pixels, then the caption inset 28 pixels like the layout.
    QLinearGradient page(0, kHeaderHeight, 0, height());
    page.setColorAt(0, QColor(0xF7, 0xF8, 0xFA));
    page.setColorAt(1, QColor(0xE4, 0xE8, 0xEE));
    p.fillRect(rect(), page);
    QLinearGradient header(0, 0, width(), 0);
    header.setColorAt(0, QColor(0x1F, 0x2A, 0x3C));
    header.setColorAt(1, QColor(0x35, 0x4A, 0x66));
    p.fillRect(QRect(0, 0, width(), kHeaderHeight), header);
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 2);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(28, 0, width() - 56, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromLatin1(kRecorderCaption));
}

void TProactiveForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Closing the welcome window ends the program.
    QCoreApplication::quit();
}

// A press is remembered only when its key maps to a road, and auto-repeats leave it as it is.
// keyReleaseEvent takes the road only for the release of that same key.
void TProactiveForm::keyPressEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat())
        m_pressedKey = roadForKey(event->key()) == WelcomeRoad::None ? 0 : event->key();
    QWidget::keyPressEvent(event);
}

void TProactiveForm::keyReleaseEvent(QKeyEvent* event)
{
    // Only the release matching the remembered press takes a road; any other release passes on to
    // the base handling.
    const bool pressedHere = !event->isAutoRepeat() && m_pressedKey != 0 && event->key() == m_pressedKey;
    if (!pressedHere) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    m_pressedKey = 0;
    take(roadForKey(event->key()));
}

void TProactiveForm::mouseMoveEvent(QMouseEvent* event)
{
    // Moving over the window itself, outside the pictures and labels, clears any highlight.
    // eventFilter consumes their MouseMove events, so this handler does not undo their highlight.
    resetHighlights();
    QWidget::mouseMoveEvent(event);
}

// Finds the road owning the watched widget. Enter or MouseMove on the rest picture or label
// highlights the road unless it already is (rest picture hidden); the up picture shows only while
// highlighted. MouseMove is consumed, while Enter passes on. A left release inside the up picture
// or label takes the road.
bool TProactiveForm::eventFilter(QObject* watched, QEvent* event)
{
    for (const Road& road : m_roads) {
        const bool onUp = watched == road.up;
        const bool onLabel = watched == road.label;
        if (watched != road.rest && !onUp && !onLabel)
            continue;
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            if (!onUp && !road.rest->isHidden())
                highlight(road);
            // The window's own move would take the highlight away again.
            return event->type() == QEvent::MouseMove;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            auto* widget = static_cast<QWidget*>(watched);
            if ((onUp || onLabel) && mouse->button() == Qt::LeftButton &&
                widget->rect().contains(mouse->position().toPoint())) {
                take(road.road);
                return true;
            }
            break;
        }
        default:
            break;
        }
        // Only one road owns a widget, so the search ends here.
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TProactiveForm::take(WelcomeRoad road)
{
    switch (road) {
    case WelcomeRoad::RecordNew:
        UpNewPodcastImageClick();
        break;
    case WelcomeRoad::OpenExisting:
        UpOpenExistingPodcastImageClick();
        break;
    case WelcomeRoad::FromAudioFile:
        UpPodcastFromExistingAudioImageClick();
        break;
    case WelcomeRoad::None:
        break;
    }
}

void TProactiveForm::UpNewPodcastImageClick()
{
    record();
}

void TProactiveForm::record(const QString& voice, const QString& music)
{
    // Started with a file, the window stays in sight (disabled by the modal recording window).
    if (m_services.arguments.isEmpty())
        hide();
    // No tracks opens an empty recording window; any track opens the window with both given paths.
    if (voice.isEmpty() && music.isEmpty()) {
        if (m_services.runRecordingWindow)
            m_services.runRecordingWindow(this);
    } else if (m_services.runRecordingWindowWithTracks) {
        m_services.runRecordingWindowWithTracks(this, voice, music);
    }
    // The recording window left its next action while it ran, and that decides what follows.
    const QString next = nextAction();
    switch (afterRecording(next)) {
    case AfterRecording::ShowWelcome:
        break;
    case AfterRecording::OpenEmptyBuilder:
        runBuilder([this] { m_services.builder.ShowXvq(this); });
        break;
    case AfterRecording::AskTypeThenBuilder:
        // Shown first so the type question has the welcome window visible; runBuilder hides it
        // again for the builder.
        show();
        askTypeThenBuild(next);
        break;
    }
    show();
}

void TProactiveForm::UpOpenExistingPodcastImageClick()
{
    LaunchXVQForExistingPodcast();
}

void TProactiveForm::UpPodcastFromExistingAudioImageClick()
{
    LaunchXVQForNewPodcast();
}

void TProactiveForm::CloseButtonClick()
{
    close();
}

void TProactiveForm::LaunchXVQForNewPodcast()
{
    // A cancelled dialog, or no file chosen, does nothing.
    const platform::FileDialogResult chosen = m_services.messages.interaction().openFile(audioFileRequest());
    if (!chosen.accepted || chosen.files.isEmpty())
        return;
    askTypeThenBuild(chosen.files.first());
}

void TProactiveForm::LaunchXVQForExistingPodcast()
{
    const platform::FileDialogResult chosen = m_services.messages.interaction().openFile(podcastFileRequest());
    if (!chosen.accepted || chosen.files.isEmpty())
        return;
    const QString file = chosen.files.first();
    // file is captured by reference; runBuilder calls the lambda before returning, while file
    // still lives.
    runBuilder([this, &file] { m_services.builder.ShowXvqForExistingPodcast(this, file); });
}

void TProactiveForm::ProcessArgumentBlock(const platform::ArgumentBlock& block)
{
    // The file and the upload wish come from the block, and a hand-over always asks the type
    // first.
    askTypeThenBuild(chosenAudioFile(block), uploadAsked(block));
}

void TProactiveForm::askTypeThenBuild(const QString& audioFile, bool upload)
{
    // A missing type question in the services counts as a cancel.
    const int type = m_services.askPodcastType ? m_services.askPodcastType(this) : -1;
    if (type == -1)
        return;
    runBuilder([this, &audioFile, type, upload] {
        if (upload)
            m_services.builder.ShowXvqForUpload(this, audioFile, type);
        else
            m_services.builder.ShowXvqForNewPodcast(this, audioFile, type);
    });
}

void TProactiveForm::runBuilder(const std::function<void()>& call)
{
    // The window stays hidden while the builder runs and is shown again after.
    hide();
    call();
    show();
}

QString TProactiveForm::windowCaption() const
{
    return windowTitle();
}

bool TProactiveForm::windowVisible() const
{
    return isVisible();
}

bool TProactiveForm::windowEnabled() const
{
    // Any active modal widget, such as the type question, counts as busy, so windowCopyData
    // refuses a hand-over then.
    return isEnabled() && !QApplication::activeModalWidget();
}

void TProactiveForm::windowMessage(uint32_t message, intptr_t, intptr_t)
{
    qCInfo(lcRecorder) << "the welcome window takes no message from outside; ignored" << message;
}

bool TProactiveForm::windowCopyData(uint64_t, const QByteArray& data)
{
    // Returning false tells the sender nothing was taken; an empty block and a busy window are
    // both refused.
    if (data.isEmpty()) {
        qCWarning(lcRecorder) << "an empty hand-over was not taken";
        return false;
    }
    // A start that asked while this window was free may arrive once it is not.
    if (!windowVisible() || !windowEnabled()) {
        qCWarning(lcRecorder) << "a hand-over came while the recorder is busy; not taken";
        return false;
    }
    const platform::ArgumentBlock block = platform::ArgumentBlock::parse(data);
    // The block is processed through the event queue, so this call returns to the sender before
    // any dialog opens. The window is then restored if minimised, raised and activated.
    QMetaObject::invokeMethod(this, [this, block] { ProcessArgumentBlock(block); }, Qt::QueuedConnection);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    return true;
}

} // namespace recorder
