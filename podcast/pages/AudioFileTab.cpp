/*
 * Runs the builder's audio page: a path field with Browse, a duration label, a Play/Stop preview
 * on an audition slider, and buttons that pass the file to the song-information window or to the
 * record, edit and call-import roads of the context. UIUpdate binds the window's record and
 * context, then UIUpdateAudioTab reads the file's length and tag into the record and keeps the
 * path and its file stamp as m_readPath and m_readStamp. Gather and rereadChangedFile compare
 * against those two to decide whether the file must be read again. Every UIUpdateAudioTab ends in
 * SetAudioControlEnable, which stops any running preview before the slider takes the new file.
 * Handlers that change what the project publishes emit informationChanged.
 */
#include "podcast/pages/AudioFileTab.h"

#include "common/AudioFileTag.h"
#include "common/ErrCodes.h"
#include "controls/ButtonPictures.h"
#include "platform/audio/PreviewPlayers.h"
#include "podcast/pages/AuditionSlider.h"
#include "platform/ui/Messages.h"
#include "podcast/builder/AudioFileInfo.h"
#include "podcast/Log.h"
#include "podcast/builder/XvqPageSupport.h"
#include "podcast/builder/XvqRules.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstring>

namespace podcast {

namespace {

// Message ids for showXvqError: the first when a file cannot be read, the second when song
// information is asked for with an empty path field.
constexpr int kUnreadableAudioMessage = 1001;
constexpr int kNoFileSelectedMessage = 1033;
constexpr char kAudioNotFoundWarning[] =
    "Selected Audio file not found at the path, Please use Browse button to open a audio file for Podcast.";
// Both cases of each extension: file dialogs on Linux match names case-sensitively.
constexpr char kAudioFilter[] = "MP3 Files (*.mp3)|*.mp3;*.MP3|Wave Files (*.wav)|*.wav;*.WAV|"
                                "WMA Files (*.WMA)|*.wma;*.WMA";

// Reads the file's length and tag into the record; on failure its audio part is emptied, so the
// length of an earlier file is never published with this one.
bool readAudio(const QString& path, PodcastRecord& record)
{
    // The tag is read only after the length and size were read, so a failed read leaves no
    // half-filled tag.
    if (GetAudioFileInformation(path, record)) {
        ReadAudioFileTag(path, record.SongInfo);
        return true;
    }
    record.AudioKind = AudioFileKind::None;
    record.FileSize = 0;
    record.DurationMs = 0;
    record.Hours = record.Minutes = record.Seconds = 0;
    record.SongInfo = platform::codecs::emptySongInfo();
    return false;
}

} // namespace

// Buttons that need a file or a road start disabled: bind and SetAudioControlEnable turn them on
// once the context and a readable file are known. Stop starts hidden because showPreviewing swaps
// it with Play. Nothing in this file shows the call-import button.
AudioFileTab::AudioFileTab(QWidget* parent) : XvqPageWidget(XvqPage::AudioFile, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The grid is kept so that bind can put the slider on its row 2 later, once an audio engine is
    // known.
    m_grid = grid;
    m_path = namedEdit("AudioFilePathEdit", this);
    grid->addWidget(buddyLabel(tr("&Audio File :"), m_path, this), 0, 0);
    grid->addWidget(m_path, 0, 1);
    QPushButton* browse = namedButton("BrowseAudioFileButton", tr("&O"), this);
    controls::showPicture(*browse, controls::ButtonPicture::Open, tr("&O"), tr("Open an audio file"));
    grid->addWidget(browse, 0, 2);
    grid->addWidget(namedLabel("DurationCaptionLabel", tr("Duration :"), this), 1, 0);
    m_duration = namedLabel("DurationLabel", QString(), this);
    grid->addWidget(m_duration, 1, 1);
    layout->addLayout(grid);

    auto* tools = new QHBoxLayout;
    m_play = namedButton("PlayButton", tr("&Play"), this);
    m_play->setEnabled(false);
    tools->addWidget(m_play);
    m_stop = namedButton("StopButton", tr("S&top"), this);
    m_stop->hide();
    tools->addWidget(m_stop);
    m_songInformation = namedButton("SongInformationButton", tr("&C"), this);
    controls::showPicture(*m_songInformation, controls::ButtonPicture::SongInformation, tr("&C"),
                          tr("Song information of the audio file"));
    m_songInformation->setEnabled(false);
    tools->addWidget(m_songInformation);
    m_edit = namedButton("EditButton", tr("&Edit"), this);
    m_edit->setToolTip(tr("Edit the audio file in the editor"));
    m_edit->setEnabled(false);
    tools->addWidget(m_edit);
    m_recordButton = namedButton("RecordAudioFileButton", tr("&R"), this);
    controls::showPicture(*m_recordButton, controls::ButtonPicture::Record, tr("&R"), tr("Record the episode's audio"));
    m_recordButton->setEnabled(false);
    tools->addWidget(m_recordButton);
    m_callButton = namedButton("LoadFromVoIPTapeButton", tr("&V"), this);
    controls::showPicture(*m_callButton, controls::ButtonPicture::CallTape, tr("&V"), tr("Import a recorded call"));
    m_callButton->hide();
    tools->addWidget(m_callButton);
    tools->addStretch(1);
    layout->addLayout(tools);
    layout->addStretch(1);

    QPushButton* back = namedButton("AudioBackButton", tr("< &Back"), this);
    QPushButton* next = namedButton("AudioNextButton", tr("&Next >"), this);
    addNavigationRow(layout, back, next);
    setNavigationButtons(back, next);

    reportEdits(m_path, SIGNAL(textChanged(QString)));
    connect(browse, &QPushButton::clicked, this, &AudioFileTab::BrowseAudioFileButtonClick);
    connect(m_path, &QLineEdit::returnPressed, this, &AudioFileTab::AudioFilePathEditReturn);
    connect(m_path, &QLineEdit::editingFinished, this, &AudioFileTab::AudioFilePathEditExit);
    connect(m_songInformation, &QPushButton::clicked, this, &AudioFileTab::SongInformationButtonClick);
    connect(m_play, &QPushButton::clicked, this, &AudioFileTab::PlayButtonClick);
    connect(m_stop, &QPushButton::clicked, this, &AudioFileTab::StopButtonClick);
    // textEdited fires only on the user's typing and not on setText, so filling the field from
    // code never disables the preview.
    connect(m_path, &QLineEdit::textEdited, this, &AudioFileTab::AudioFilePathEditKeyUp);
    connect(m_edit, &QPushButton::clicked, this, &AudioFileTab::EditButtonClick);
    connect(m_recordButton, &QPushButton::clicked, this, &AudioFileTab::RecordAudioFileButtonClick);
    connect(m_callButton, &QPushButton::clicked, this, &AudioFileTab::LoadFromVoIPTapeButtonClick);
}

// Members are destroyed before QWidget's destructor deletes the children, so left to Qt the slider
// would still hold references to the two players after they were freed.
AudioFileTab::~AudioFileTab()
{
    // The slider ends its preview on the players, which go after it.
    delete m_slider;
}

// Song information, record and call import are enabled by whether the context carries the matching
// callback. The slider and its players are made on the first bind that brings an engine and are
// never rebuilt, even if a later context brings another engine.
void AudioFileTab::bind(PodcastRecord& record, const XvqContext& context)
{
    m_record = &record;
    m_context = context;
    m_songInformation->setEnabled(context.editSongInformation != nullptr);
    m_recordButton->setEnabled(context.audioRoads && context.audioRoads->record);
    m_callButton->setEnabled(context.audioRoads && context.audioRoads->chooseCall);
    if (context.audioEngine != nullptr && m_slider == nullptr) {
        m_wmaPreview = std::make_unique<platform::audio::PlivornPlayback>(*context.audioEngine);
        m_vorbisPreview = std::make_unique<platform::audio::VorbisPlayback>(*context.audioEngine);
        m_slider = new TAuditionSlider(*context.audioEngine, *m_wmaPreview, *m_vorbisPreview, this);
        m_slider->setObjectName(QStringLiteral("AuditionSlider"));
        // Below the file's row, as wide as its field.
        m_grid->addWidget(m_slider, 2, 1);
        connect(m_slider, &TAuditionSlider::previewEnded, this, &AudioFileTab::previewEnded);
        // A file read before the engine arrived gets its preview now.
        SetAudioControlEnable(!m_readPath.isEmpty());
    }
}

// The path and published state as filled let Gather recognise an unchanged path of a published
// episode whose audio is only on the server.
void AudioFileTab::UIUpdate(PodcastRecord& record, const XvqContext& context)
{
    bind(record, context);
    m_filledPath = record.AudioFilePath;
    m_filledPublished = IsPublishedWithoutAudio(record);
    UIUpdateAudioTab(record.AudioFilePath, record);
}

bool AudioFileTab::UIUpdateAudioTab(const QString& path, PodcastRecord& record)
{
    m_record = &record;
    const FillGuard guard(*this);
    if (path.isEmpty()) {
        m_path->clear();
        m_duration->clear();
        m_readPath.clear();
        // No file, no length: the episode's published duration stands.
        SetDuration(record, 0);
        SetAudioControlEnable(false);
        return false;
    }
    record.AudioFilePath = path;
    m_path->setText(path);
    // The stamp is taken before the read, so a file changed during the read no longer matches
    // m_readStamp and is read again by Gather or rereadChangedFile.
    const platform::FileStamp stamp = platform::FileStamp::ofPath(path);
    // An episode whose audio is only on the server keeps the size it was published with.
    const qint64 publishedSize = record.FileSize;
    // readAudio sets FileSize to 0 on failure; if the record still counts as published without
    // audio, the size saved just before is put back.
    const bool read = readAudio(path, record);
    if (!read && IsPublishedWithoutAudio(record))
        record.FileSize = publishedSize;
    m_readPath = read ? path : QString();
    m_readStamp = read ? stamp : platform::FileStamp();
    // For such a published episode the label shows the record's ItemDuration text, because there
    // is no local file to measure.
    m_duration->setText(read ? DurationText(record) : IsPublishedWithoutAudio(record) ? record.ItemDuration : QString());
    SetAudioControlEnable(read);
    return read;
}

// A preview never survives a change of file, since this runs stopActivity first. Play needs the
// slider, and Edit needs the edit road. The hand cursor is only ever set here and never reset.
void AudioFileTab::SetAudioControlEnable(bool enabled)
{
    stopActivity();
    m_play->setEnabled(enabled && m_slider != nullptr);
    m_edit->setEnabled(enabled && m_context.audioRoads && m_context.audioRoads->edit);
    if (enabled) {
        m_play->setCursor(Qt::PointingHandCursor);
        m_edit->setCursor(Qt::PointingHandCursor);
    }
    if (m_slider == nullptr)
        return;
    m_slider->setEnabled(false);
    if (!enabled)
        return;
    // setFileName reports a missing or unreadable file as a message; Play then stays off while the
    // other buttons keep their state.
    if (const auto error = m_slider->setFileName(m_readPath)) {
        qCWarning(lcPodcast) << "preview:" << *error;
        m_play->setEnabled(false);
        return;
    }
    // The preview keeps clear of the file's very first and last millisecond.
    if (m_record != nullptr && m_record->DurationMs > 2)
        m_slider->setRange(1, int(std::min<quint64>(m_record->DurationMs - 1, INT_MAX)));
    // Min is 1 after setRange, so the preview starts 1 ms in.
    m_slider->setPosition(m_slider->Min());
    // setFileName enables the slider on success; it is turned off again so that it can be moved
    // only while a preview runs.
    m_slider->setEnabled(false);
}

// The m_previewing guard keeps a second click from starting a second preview. SetNotifyWindow
// makes the slider post its preview-ended message to this page. On a nonzero player code, the
// slider is switched off and the mapped error is shown, and Play stays visible.
void AudioFileTab::PlayButtonClick()
{
    if (m_slider == nullptr || m_previewing)
        return;
    m_slider->setEnabled(true);
    m_slider->SetNotifyWindow(this);
    if (const uint16_t code = m_slider->Play(); code != 0) {
        m_slider->setEnabled(false);
        if (m_context.messages != nullptr)
            ShowMappedError(*m_context.messages, code, PlayerErrorToMessageId);
        return;
    }
    showPreviewing(true);
}

// Does nothing when no preview runs, so stopActivity can call it at any moment. The slider's later
// previewEnded then finds the buttons already swapped back.
void AudioFileTab::StopButtonClick()
{
    if (!m_previewing)
        return;
    m_slider->Stop();
    showPreviewing(false);
}

// Reached both from a natural end and after Stop. previewOver has already put the thumb back at
// the start position, and this moves it to the range's minimum.
void AudioFileTab::previewEnded()
{
    if (m_slider != nullptr)
        m_slider->setPosition(m_slider->Min());
    showPreviewing(false);
}

// Focus follows the swap only when one of the pair held it or a preview starts, so a preview
// ending while the user types elsewhere does not pull focus away.
void AudioFileTab::showPreviewing(bool previewing)
{
    const bool hadFocus = m_play->hasFocus() || m_stop->hasFocus();
    m_previewing = previewing;
    m_play->setVisible(!previewing);
    m_stop->setVisible(previewing);
    m_stop->setEnabled(previewing);
    if (hadFocus || previewing)
        (previewing ? m_stop : m_play)->setFocus();
}

void AudioFileTab::stopActivity()
{
    StopButtonClick();
}

// Only emptying the field by hand acts at once. Any other typed path waits for Enter, Browse or
// Gather to be read, and the record and m_readPath are left untouched here.
void AudioFileTab::AudioFilePathEditKeyUp()
{
    if (!m_path->text().isEmpty())
        return;
    stopActivity();
    m_play->setEnabled(false);
    m_edit->setEnabled(false);
    if (m_slider != nullptr)
        m_slider->setEnabled(false);
}

// The tag is read afresh from the file before the window opens, so the window shows what the file
// holds now. Edits go to a copy, and Cancel or a failed write leaves the record as it was.
void AudioFileTab::SongInformationButtonClick()
{
    if (m_record == nullptr || m_context.editSongInformation == nullptr)
        return;
    stopActivity();
    const QString path = m_path->text().trimmed();
    if (path.isEmpty()) {
        showXvqError(m_context, kNoFileSelectedMessage);
        return;
    }
    ReadAudioFileTag(path, m_record->SongInfo);
    TID3InfoRecord info = m_record->SongInfo;
    bool autofill = m_record->UseID3Tag;
    if (!(*m_context.editSongInformation)(window(), info, autofill))
        return;
    // The record takes the tag only once the file holds it.
    if (!WriteAudioFileTag(path, info, *m_context.messages))
        return;
    // Snapshots taken before UIUpdateAudioTab overwrites the tag and the size, so the change can
    // be judged afterwards.
    const TID3InfoRecord before = m_record->SongInfo;
    const bool autofillBefore = m_record->UseID3Tag;
    const auto sizeBefore = m_record->FileSize;
    m_record->UseID3Tag = autofill;
    // The tag changed the file's size: the record takes the file as it is now, tag included.
    UIUpdateAudioTab(path, *m_record);
    // A size change is reported outright; otherwise ID3TagChanged compares the tag and the
    // autofill choice.
    if (m_record->FileSize != sizeBefore)
        emit informationChanged();
    else
        ID3TagChanged(before, autofillBefore);
}

void AudioFileTab::ID3TagChanged(const TID3InfoRecord& before, bool autofillBefore)
{
    // memcmp compares the whole TID3InfoRecord byte by byte, so a change in any of its fields
    // counts.
    if (std::memcmp(&m_record->SongInfo, &before, sizeof before) != 0 || m_record->UseID3Tag != autofillBefore)
        emit informationChanged();
}

// Forgetting the filled path and published flag makes Gather treat the emptied page as an episode
// with no published audio.
void AudioFileTab::clearFields()
{
    XvqPageWidget::clearFields();
    m_duration->clear();
    m_readPath.clear();
    m_filledPath.clear();
    m_filledPublished = false;
    SetAudioControlEnable(false);
}

// Example: the user types a new path and presses Next without Enter. m_readPath still names the
// old file, so the new one is read here; if it is unreadable, the page stays and the field takes
// focus.
StepVerdict AudioFileTab::Gather(PodcastRecord& record, const XvqContext& context)
{
    bind(record, context);
    const QString path = m_path->text().trimmed();
    record.AudioFilePath = path;
    if (path.isEmpty()) {
        record.AudioFileName.clear();
        // An episode published before keeps its address; any other has no audio to be found at one.
        if (!m_filledPublished)
            record.ItemURL.clear();
        return StepVerdict::Proceed;
    }
    const QFileInfo file(path);
    // Only the exact path the page was filled with passes without a local file; any other missing
    // path gets the warning below.
    if (!file.isFile() && m_filledPublished && path == m_filledPath) {
        // Published, its audio on the server: edited without it, its address and length kept.
        record.AudioFileName = file.fileName();
        return StepVerdict::Proceed;
    }
    if (!file.isFile()) {
        showXvqMessage(context, QString::fromLatin1(kAudioNotFoundWarning), platform::MB_OK | platform::MB_ICONWARNING);
        m_path->setFocus();
        return StepVerdict::StayOnLeftPage;
    }
    // A path typed without Enter has not been read yet, a file that could not be read has no
    // length to publish, and one changed since it was read has another: the record must hold this
    // file's length and size as it is now.
    const bool current = path == m_readPath && platform::FileStamp::ofPath(path) == m_readStamp;
    if (!current && !UIUpdateAudioTab(path, record)) {
        showXvqError(context, kUnreadableAudioMessage);
        m_path->setFocus();
        return StepVerdict::StayOnLeftPage;
    }
    record.AudioFileName = file.fileName();
    // Odd characters only draw a warning; the step still proceeds.
    if (HasAggregatorUnsafeCharacters(record.AudioFileName))
        showXvqMessage(context, QString::fromLatin1(kAggregatorWarning), platform::MB_OK | platform::MB_ICONWARNING);
    // Built after AudioFileName is set, so the record it is built from already holds this file's
    // name.
    record.ItemURL = EpisodeAudioLink(record);
    return StepVerdict::Proceed;
}

// Browsing needs the messages object for its file dialog. The dialog opens in the folder of
// whatever path the field holds, even one that no longer exists.
void AudioFileTab::BrowseAudioFileButtonClick()
{
    if (m_record == nullptr || m_context.messages == nullptr) {
        qCWarning(lcPodcast) << "the audio page was not filled before browsing";
        return;
    }
    stopActivity();
    platform::FileDialogRequest request;
    request.title = tr("Select Audio File");
    request.filter = QString::fromLatin1(kAudioFilter);
    request.fileMustExist = true;
    const QString current = m_path->text().trimmed();
    if (!current.isEmpty())
        request.initialFolder = QFileInfo(current).absolutePath();
    const platform::FileDialogResult chosen = m_context.messages->interaction().openFile(request);
    if (!chosen.accepted || chosen.files.isEmpty())
        return;
    showChosenFile(chosen.files.first());
    // Emitted even when the chosen file could not be read, because the episode's path was cleared
    // then, which is a change too.
    emit informationChanged();
}

// On failure, the field, the duration, the record's path and m_readPath are all cleared, so an
// unreadable file never stays as the episode's.
bool AudioFileTab::showChosenFile(const QString& path)
{
    if (UIUpdateAudioTab(path, *m_record))
        return true;
    showXvqError(m_context, kUnreadableAudioMessage);
    const FillGuard guard(*this);
    m_path->clear();
    m_duration->clear();
    m_record->AudioFilePath.clear();
    m_readPath.clear();
    SetAudioControlEnable(false);
    return false;
}

void AudioFileTab::AudioFilePathEditReturn()
{
    if (m_record == nullptr)
        return;
    const QString path = m_path->text().trimmed();
    // An empty path is cleared by UIUpdateAudioTab without an error message.
    if (UIUpdateAudioTab(path, *m_record) || path.isEmpty())
        return;
    showXvqError(m_context, kUnreadableAudioMessage);
}

void AudioFileTab::AudioFilePathEditExit()
{
    const QString trimmed = m_path->text().trimmed();
    // Text is set only when trimming changes it, so leaving the field unchanged writes nothing.
    if (trimmed == m_path->text())
        return;
    const FillGuard guard(*this);
    m_path->setText(trimmed);
}

} // namespace podcast

namespace podcast {

void AudioFileTab::RecordAudioFileButtonClick()
{
    if (m_record == nullptr || !m_context.audioRoads || !m_context.audioRoads->record)
        return;
    stopActivity();
    // The button is off while the record road runs, so it cannot be pressed again before the road
    // returns. An empty return means nothing was mixed down.
    m_recordButton->setEnabled(false);
    const QString mixed = m_context.audioRoads->record(this, m_record->AudioFilePath);
    m_recordButton->setEnabled(true);
    if (mixed.isEmpty())
        return;
    UIUpdateAudioTab(mixed, *m_record);
    emit informationChanged();
}

bool AudioFileTab::event(QEvent* event)
{
    // The editor runs as a program of its own: its saves are seen when the user comes back (a page
    // out of view reads its file when it is shown or left).
    // Read after the activation has run its course, as reading may have a message to show.
    if (event->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(this, &AudioFileTab::rereadChangedFile, Qt::QueuedConnection);
    return XvqPageWidget::event(event);
}

void AudioFileTab::rereadChangedFile()
{
    // A path the user is typing is left alone: Enter or leaving the page reads it.
    if (m_record == nullptr || m_readPath.isEmpty() || m_readPath != m_record->AudioFilePath
        || m_path->text().trimmed() != m_readPath || platform::FileStamp::ofPath(m_readPath) == m_readStamp)
        return;
    // Length, size, tag and autofill are saved so the reread can be judged: a new length or size
    // emits at once, and otherwise the tag decides.
    const qint64 duration = m_record->DurationMs;
    const auto size = m_record->FileSize;
    const TID3InfoRecord tag = m_record->SongInfo;
    const bool autofill = m_record->UseID3Tag;
    qCInfo(lcPodcast) << "the audio file" << m_readPath << "changed since it was read; reading it again";
    if (!UIUpdateAudioTab(m_readPath, *m_record))
        showXvqError(m_context, kUnreadableAudioMessage);
    // What the project publishes of the file is no longer what it saved.
    if (m_record->DurationMs != duration || m_record->FileSize != size)
        emit informationChanged();
    else
        ID3TagChanged(tag, autofill);
}

void AudioFileTab::EditButtonClick()
{
    if (m_record == nullptr || !m_context.audioRoads || !m_context.audioRoads->edit)
        return;
    stopActivity();
    // The wait cursor covers the whole edit call; a save made by the editor is picked up later by
    // rereadChangedFile on the next activation.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_context.audioRoads->edit(this, m_record->AudioFilePath);
    QGuiApplication::restoreOverrideCursor();
}

void AudioFileTab::LoadFromVoIPTapeButtonClick()
{
    if (m_record == nullptr || !m_context.audioRoads || !m_context.audioRoads->chooseCall)
        return;
    stopActivity();
    const std::optional<QString> call = m_context.audioRoads->chooseCall(this);
    // No value means the user chose nothing; an empty string means the recorded call could not be
    // loaded.
    if (!call)
        return;
    if (call->isEmpty()) {
        showXvqMessage(m_context, QStringLiteral("Could not load the Recorded File."),
                       platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    showChosenFile(*call);
    emit informationChanged();
}

} // namespace podcast
