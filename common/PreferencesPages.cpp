/*
 * Builds and wires the widgets both preferences windows share. The folder group's buttons write
 * only into its line edit, the device lists are filled from the DeviceChoice entries and pointed
 * at their stored positions, and the button row is tied to the dialog's accept and reject. Each
 * function returns plain pointers to widgets that Qt parents to the page, group or dialog. The
 * devices page itself is made without a parent and gets one when the caller adds it, for example
 * as a tab.
 */
#include "common/PreferencesPages.h"

#include "common/PreferencesCore.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace preferences_ui {

FolderGroup makeFolderGroup(const QString& title, QWidget* page, const FolderGroupNames& names,
                            const QString& defaultCaption, const QString& browseCaption)
{
    FolderGroup made;
    made.group = new QGroupBox(title, page);
    made.field = new QLineEdit(made.group);
    made.field->setObjectName(QString::fromLatin1(names.field));
    made.field->setMinimumWidth(360);
    made.defaultButton = new QPushButton(defaultCaption, made.group);
    made.defaultButton->setObjectName(QString::fromLatin1(names.defaultButton));
    made.browseButton = new QPushButton(browseCaption, made.group);
    made.browseButton->setObjectName(QString::fromLatin1(names.browseButton));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(made.defaultButton);
    buttons->addWidget(made.browseButton);
    auto* layout = new QVBoxLayout(made.group);
    layout->addWidget(made.field);
    layout->addLayout(buttons);
    return made;
}

void connectFolderButtons(const FolderGroup& group, QString (*defaultText)(), const PreferencesCore& preferences)
{
    QLineEdit* field = group.field;
    // The field is the connections' context object, so they end when the field is destroyed.
    QObject::connect(group.defaultButton, &QPushButton::clicked, field,
                     [field, defaultText] { field->setText(defaultText()); });
    QObject::connect(group.browseButton, &QPushButton::clicked, field,
                     [field, &preferences] { field->setText(preferences.browseFolder(field->text())); });
}

DevicesPage makeDevicesPage(const QString& inputLabel, const QString& outputLabel)
{
    DevicesPage made;
    made.page = new QWidget;
    made.input = new QComboBox(made.page);
    made.input->setObjectName(QStringLiteral("InputDevicesComboBox"));
    made.output = new QComboBox(made.page);
    made.output->setObjectName(QStringLiteral("OutputDevicesComboBox"));
    auto* layout = new QFormLayout(made.page);
    layout->addRow(inputLabel, made.input);
    layout->addRow(outputLabel, made.output);
    return made;
}

void fillDevices(const DevicesPage& page, const PreferencesCore& preferences)
{
    const auto fill = [](QComboBox* box, const DeviceChoice& devices) {
        // Cleared first so a second fill does not add the entries twice; the list's positions
        // follow the order of entries().
        box->clear();
        for (const DeviceEntry& entry : devices.entries())
            box->addItem(entry.description);
    };
    fill(page.input, preferences.inputDevices());
    fill(page.output, preferences.outputDevices());
}

void restoreDevices(const DevicesPage& page, const PreferencesCore& preferences)
{
    // Should storedPosition give -1, the list shows no selection.
    page.input->setCurrentIndex(preferences.inputDevices().storedPosition());
    page.output->setCurrentIndex(preferences.outputDevices().storedPosition());
}

DialogButtons makeDialogButtons(QDialog* dialog, bool helpAvailable)
{
    DialogButtons made;
    made.ok = new QPushButton(QStringLiteral("OK"), dialog);
    made.ok->setObjectName(QStringLiteral("OkButton"));
    // As the default button, OK is pressed by Enter.
    made.ok->setDefault(true);
    made.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    made.cancel->setObjectName(QStringLiteral("CancelButton"));
    made.help = new QPushButton(QStringLiteral("&Help"), dialog);
    made.help->setObjectName(QStringLiteral("HelpButton"));
    // Help is made even when there is no help, so the row's layout stays the same.
    made.help->setEnabled(helpAvailable);
    // The row has no parent; the caller must add it to a layout, as the preferences form does.
    made.row = new QHBoxLayout;
    made.row->addStretch();
    for (QPushButton* button : {made.ok, made.cancel, made.help})
        made.row->addWidget(button);
    // accept and reject are virtual, so a window's own overrides, such as TPreferencesForm's, run.
    QObject::connect(made.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(made.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return made;
}

} // namespace preferences_ui
