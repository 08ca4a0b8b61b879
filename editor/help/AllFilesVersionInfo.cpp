/*
 * A dialog that lists each program file under a folder with its version, in a two-column tree, and
 * copies the list as text. The list is rebuilt from ListFileVersions on every show, so files added
 * between showings appear. The copy button reads the rows back from the tree rather than listing
 * the folder again, and fileVersionsText formats them.
 */
#include "editor/help/AllFilesVersionInfo.h"

#include "editor/help/FileVersionInfo.h"

#include "platform/base/ProgramFolder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

TVersionInfoForm::TVersionInfoForm(QWidget* parent, QString folder)
    : QDialog(parent)
    , m_folder(folder.isEmpty() ? platform::programFolder() : std::move(folder))
{
    setObjectName(QStringLiteral("VersionInfoForm"));
    setWindowTitle(QStringLiteral("File Versions Info..."));

    VersionInfoListView = new QTreeWidget(this);
    VersionInfoListView->setObjectName(QStringLiteral("VersionInfoListView"));
    VersionInfoListView->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Version")});
    VersionInfoListView->setRootIsDecorated(false);
    // The name column takes the spare width while the version column stays at 140 pixels.
    VersionInfoListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    VersionInfoListView->header()->setStretchLastSection(false);
    VersionInfoListView->setColumnWidth(1, 140);

    CopyButton = new QPushButton(QStringLiteral("Copy file versions to clipboard"), this);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    connect(CopyButton, &QPushButton::clicked, this, &TVersionInfoForm::CopyButtonClick);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CopyButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(VersionInfoListView);
    layout->addLayout(buttons);
    resize(460, 340);
}

void TVersionInfoForm::showEvent(QShowEvent* event)
{
    // Clearing first keeps repeated showings from adding the rows twice.
    VersionInfoListView->clear();
    for (const FileVersionItem& item : ListFileVersions(m_folder))
        VersionInfoListView->addTopLevelItem(new QTreeWidgetItem({item.name, item.version}));
    QDialog::showEvent(event);
}

void TVersionInfoForm::CopyButtonClick()
{
    QList<FileVersionItem> items;
    for (int i = 0; i < VersionInfoListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = VersionInfoListView->topLevelItem(i);
        items.append({item->text(0), item->text(1)});
    }
    // The clipboard gets whatever the tree holds, so an empty list copies an empty text.
    QGuiApplication::clipboard()->setText(fileVersionsText(items));
}
