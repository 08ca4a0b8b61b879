/*
 * Builds the settings dialog from an effect description: a number box, list or file row per
 * parameter (at most as many as the block holds values), a line naming the audio format, and OK
 * and Cancel. The controls start from settingsOf, so an unfilled block shows the initial values. A
 * control's position in controls is its parameter's index, which is how its value is written back
 * into block.values after OK, while the file text goes into block.file. Only on OK are values
 * written and the layout marker set.
 */
#include "effects/dialog/EffectDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

namespace effects {

namespace {

// Where the file dialog starts: the folder of the file named last, else the music folder, else home.
QString startFolder(const QString& current)
{
    const QFileInfo named(current);
    // A file named earlier whose folder still exists gives that folder, since absolutePath is the
    // path of the file's directory.
    if (!current.isEmpty() && named.dir().exists())
        return named.absolutePath();
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // An empty or missing music folder falls back to the home folder.
    return !music.isEmpty() && QDir(music).exists() ? music : QDir::homePath();
}

QString formatText(const WaveFormatEx& format)
{
    const QString channels = format.channels == 1   ? QStringLiteral("Mono")
                             : format.channels == 2 ? QStringLiteral("Stereo")
                                                    : QStringLiteral("%1 channels").arg(format.channels);
    // Example: 44100 Hz, 16-bit, two channels reads "44100 Hz, 16 bit, Stereo"; six channels would
    // read "6 channels".
    return QStringLiteral("%1 Hz, %2 bit, %3").arg(format.samplesPerSec).arg(format.bitsPerSample).arg(channels);
}

// The UTF-8 of text cut on a character boundary to fit size bytes with its terminator.
void copyText(const QString& text, char* target, int size)
{
    QByteArray bytes = text.toUtf8();
    int length = std::min<int>(int(bytes.size()), size - 1);
    // Steps back over continuation bytes (10xxxxxx) so that no multi-byte character is split:
    // "ab€" is 61 62 E2 82 AC; with size 4, length 3 lands on 82, backs up to 2, and "ab" is
    // copied.
    while (length > 0 && length < bytes.size() && (uint8_t(bytes[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(target, bytes.constData(), size_t(length));
    target[length] = '\0';
}

} // namespace

bool showEffectDialog(const EffectDescription& effect, ParameterBlock& block, const WaveFormatEx& format,
                      QWidget* owner)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("EffectDialog"));
    dialog.setWindowTitle(QString::fromUtf8(effect.title ? effect.title : effect.name));
    dialog.setMinimumWidth(360);
    auto* column = new QVBoxLayout(&dialog);
    auto* about = new QLabel(QString::fromUtf8(effect.description), &dialog);
    about->setObjectName(QStringLiteral("DescriptionLabel"));
    about->setWordWrap(true);
    column->addWidget(about);
    auto* form = new QFormLayout;
    column->addLayout(form);

    // Already clamped to each parameter's range or list, so the controls below accept them
    // unchanged.
    const std::vector<double> values = settingsOf(block, effect);
    std::vector<QWidget*> controls;
    QLineEdit* fileEdit = nullptr;
    for (size_t i = 0; i < effect.parameters.size() && i < size_t(kMaxEffectValues); ++i) {
        const EffectParameter& parameter = effect.parameters[i];
        const QString label = QString::fromUtf8(parameter.label);
        QWidget* control = nullptr;
        QLayout* fileRow = nullptr; // the File kind's row: its box and its Browse button
        switch (parameter.kind) {
        case ParameterKind::Number: {
            auto* box = new QDoubleSpinBox(&dialog);
            // Decimals are set before the range and value because the box rounds both to its
            // decimals.
            box->setDecimals(parameter.decimals);
            box->setRange(parameter.minimum, parameter.maximum);
            // The range is set first, because a value set under the box's default range would be
            // clamped to it.
            box->setValue(values[i]);
            if (*parameter.unit)
                box->setSuffix(QLatin1Char(' ') + QString::fromUtf8(parameter.unit));
            control = box;
            form->addRow(label, box);
            break;
        }
        case ParameterKind::Choice: {
            auto* list = new QComboBox(&dialog);
            for (const char* choice : parameter.choices)
                list->addItem(QString::fromUtf8(choice));
            list->setCurrentIndex(int(values[i]));
            control = list;
            form->addRow(label, list);
            break;
        }
        case ParameterKind::File: {
            auto* row = new QHBoxLayout;
            fileEdit = new QLineEdit(&dialog);
            // Terminating the last byte keeps fromUtf8 inside the array even when the block holds
            // an unterminated text.
            block.file[kFileTextSize - 1] = '\0';
            // An unfilled block shows an empty name, so OK starts disabled.
            fileEdit->setText(block.layout == kParameterLayout ? QString::fromUtf8(block.file) : QString());
            fileEdit->setMinimumWidth(260);
            auto* browse = new QPushButton(QStringLiteral("&Browse..."), &dialog);
            browse->setObjectName(QStringLiteral("BrowseButton"));
            // Without autoDefault, the Browse button never takes over from OK as the button that
            // Enter presses.
            browse->setAutoDefault(false);
            // The lambda captures the dialog by reference, and the connection's context is the
            // dialog, so it ends when the dialog goes out of scope.
            QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, fileEdit] {
                const QString chosen = QFileDialog::getOpenFileName(&dialog, QStringLiteral("Choose File"),
                                                                    startFolder(fileEdit->text()),
                                                                    QStringLiteral("Wave Files (*.wav)"));
                if (!chosen.isEmpty())
                    fileEdit->setText(chosen);
            });
            row->addWidget(fileEdit, 1);
            row->addWidget(browse);
            control = fileEdit;
            fileRow = row;
            form->addRow(label, row);
            break;
        }
        }
        // The objectName is the parameter's name, as the description's comment for EffectParameter
        // states.
        control->setObjectName(QString::fromUtf8(parameter.name));
        // For the file row, the label belongs to the row's layout rather than to the line edit, so
        // it is looked up by the layout.
        QWidget* labelWidget = fileRow ? form->labelForField(fileRow) : form->labelForField(control);
        if (auto* buddy = qobject_cast<QLabel*>(labelWidget))
            buddy->setBuddy(control);
        controls.push_back(control);
    }

    auto* formatLabel = new QLabel(QStringLiteral("Audio: ") + formatText(format), &dialog);
    formatLabel->setObjectName(QStringLiteral("FormatLabel"));
    column->addWidget(formatLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // A file to mix in must be named before OK.
    if (fileEdit) {
        // OK stays disabled while the file text is blank or only spaces; the call right after the
        // connection sets its state for the starting text.
        const auto follow = [ok, fileEdit] { ok->setEnabled(!fileEdit->text().trimmed().isEmpty()); };
        QObject::connect(fileEdit, &QLineEdit::textChanged, &dialog, follow);
        follow();
    }

    // exec runs modally, so control and lambda pointers stay valid until it returns.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (size_t i = 0; i < controls.size(); ++i) {
        // Each control's class decides where its value goes: a number box or list into values[i],
        // the line edit's trimmed text into block.file.
        if (auto* box = qobject_cast<QDoubleSpinBox*>(controls[i]))
            block.values[i] = box->value();
        else if (auto* list = qobject_cast<QComboBox*>(controls[i]))
            block.values[i] = list->currentIndex();
        else if (auto* edit = qobject_cast<QLineEdit*>(controls[i]))
            copyText(edit->text().trimmed(), block.file, kFileTextSize);
    }
    // The marker is set last, so settingsOf reads these values from now on instead of the initial
    // ones.
    block.layout = kParameterLayout;
    return true;
}

} // namespace effects
