/*
 * Builds the about dialog: the edition picture is a label whose own layout places the version, web
 * address and credit labels over it, with a row of buttons below. An event filter turns a mouse
 * release on the picture into accept(). The web label's link goes to WebLinks, and the versions
 * button opens TVersionInfoForm modally over this dialog. The fixed size constraint keeps the
 * dialog at its layout's size.
 */
#include "editor/help/abunit.h"

#include "editor/help/AllFilesVersionInfo.h"
#include "editor/help/WebLinks.h"
#include "editor/help/EditorArt.h"

#include "common/Util.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(const editor::WebLinks* links, QWidget* parent)
    : QDialog(parent)
    , m_links(links)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Vexal Audio Zuq Editor"));

    EditionImage = new QLabel(this);
    EditionImage->setObjectName(QStringLiteral("EditionImage"));
    // The pixmap is made for the screen's device pixel ratio, while the label keeps its fixed size
    // in logical pixels.
    EditionImage->setPixmap(editionPicture(devicePixelRatioF()));
    EditionImage->setFixedSize(kEditionPictureSize);
    EditionImage->setCursor(Qt::PointingHandCursor);
    // The dialog sees the picture's events before the label does; eventFilter takes the mouse
    // release.
    EditionImage->installEventFilter(this);

    // The labels lie on the picture's lower, plain part, centred and in black.
    auto* labels = new QVBoxLayout(EditionImage);
    labels->setContentsMargins(16, 190, 16, 12);
    labels->setSpacing(4);
    // Each label is a child of the picture and sits in its layout; the transparent background lets
    // the picture show through.
    const auto label = [&](const char* name, const QString& text) {
        auto* made = new QLabel(text, EditionImage);
        made->setObjectName(QString::fromLatin1(name));
        made->setAlignment(Qt::AlignHCenter);
        made->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        labels->addWidget(made);
        return made;
    };
    VersionLabel = label("VersionLabel", QStringLiteral("Version ") + GetProductVersion());
    const QString site = QString::fromLatin1(editor::kMakerSite);
    // The site address is both the link target and the link text.
    WebLabel = label("WebLabel", QStringLiteral("<a href=\"%1\" style=\"color: black\">%1</a>").arg(site));
    WebLabel->setTextFormat(Qt::RichText);
    WebLabel->setCursor(Qt::PointingHandCursor);
    // linkActivated passes the address, but WebLabelClick ignores it and opens the Home path
    // through WebLinks, so the affiliate code is added.
    connect(WebLabel, &QLabel::linkActivated, this, &TAboutBox::WebLabelClick);
    CreditLabel = label("CreditLabel", QStringLiteral("Made for people who make podcasts on their own."));
    labels->addStretch();

    GetVersionInfoButton = new QPushButton(QStringLiteral("Show File &Versions..."), this);
    GetVersionInfoButton->setObjectName(QStringLiteral("GetVersionInfoButton"));
    connect(GetVersionInfoButton, &QPushButton::clicked, this, &TAboutBox::GetVersionInfoButtonClick);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK takes Enter and accepts the dialog.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(GetVersionInfoButton);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EditionImage);
    layout->addLayout(buttons);
    // The dialog is held at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only a release on the picture closes the dialog. Returning true keeps the label from
    // handling the event, and any other event goes to the base filter.
    if (watched == EditionImage && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::WebLabelClick()
{
    // With null links the web address does nothing.
    if (m_links)
        m_links->open(QString::fromLatin1(editor::WebPage::Home));
}

void TAboutBox::GetVersionInfoButtonClick()
{
    // The form is modal over the about box and is destroyed when this handler returns.
    TVersionInfoForm versions(this);
    versions.exec();
}
