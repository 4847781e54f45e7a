/*
 * Builds the About dialog in code: a group box with the product picture and two plain-text labels,
 * plus an OK button. OK and Esc only hide it. The dialog filters events on the picture and on the
 * host label so that they act as links, opening pages through DesktopBrowser. paintEvent draws
 * white lines over the default background.
 */
#include "app/shell/FAbout.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "app/shell/DesktopBrowser.h"
#include "app/shell/DrawnIcons.h"
#include "app/shell/ProgramVersion.h"

namespace {

const QString kMakerHost = QStringLiteral("www.brovantsoftware.com");

} // namespace

FAbout::FAbout(QWidget* parent)
    : QDialog(parent)
    , m_frame1(new QGroupBox(this))
    , m_lblName(new QLabel(m_frame1))
    , m_image1(new QLabel(m_frame1))
    , m_lblVisitBRVSoft(new QLabel(m_frame1))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
{
    // Object names let the children be looked up with findChild.
    m_lblName->setObjectName(QStringLiteral("lblName"));
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_lblVisitBRVSoft->setObjectName(QStringLiteral("lblVisitBRVSoft"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    setWindowTitle(QStringLiteral("About Quintara Keywords"));
    // Plain text keeps the notice and the host from being read as rich text.
    m_lblName->setTextFormat(Qt::PlainText);
    m_image1->setPixmap(DrawnIcons::productPicture());
    // The filter installed here is this dialog's eventFilter, which turns a double-click on the
    // picture into a link.
    m_image1->installEventFilter(this);
    m_lblVisitBRVSoft->setTextFormat(Qt::PlainText);
    m_lblVisitBRVSoft->setText(kMakerHost);
    m_lblVisitBRVSoft->setCursor(Qt::PointingHandCursor);
    QFont linkFont = m_lblVisitBRVSoft->font();
    linkFont.setUnderline(true);
    m_lblVisitBRVSoft->setFont(linkFont);
    m_lblVisitBRVSoft->installEventFilter(this);
    m_cmdOK->setDefault(true);
    // OK and Esc both only hide the dialog.
    connect(m_cmdOK, &QPushButton::clicked, this, &QWidget::hide);

    auto* frameLayout = new QGridLayout(m_frame1);
    // The picture spans both rows of the first column; name and link stack in the second.
    frameLayout->addWidget(m_image1, 0, 0, 2, 1, Qt::AlignTop);
    frameLayout->addWidget(m_lblName, 0, 1);
    frameLayout->addWidget(m_lblVisitBRVSoft, 1, 1);
    auto* layout = new QGridLayout(this);
    // The 20-pixel margins keep the content inside the lines paintEvent draws 14 pixels in.
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(m_frame1, 0, 0);
    layout->addWidget(m_cmdOK, 1, 0, Qt::AlignRight);
    Form_Load();
}

QString FAbout::nameText()
{
    // Lines are joined with CRLF, and two in a row make a blank line. With major 2 and minor 1 the
    // first line ends "Version 2.1".
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Quintara Keywords Version %1.%2")
               .arg(ProgramVersion::kMajor)
               .arg(ProgramVersion::kMinor) +
           crlf + crlf +
           QStringLiteral("Copyright (C) 2003-2005 Brovant Software. All rights reserved.") + crlf +
           QStringLiteral("Warning: this computer program is protected by copyright law and "
                          "international treaties. Unauthorized reproduction or distribution of "
                          "this program, or any portion of it, may result in severe civil and "
                          "criminal penalties.") +
           crlf + crlf;
}

QString FAbout::homePage()
{
    // The link label shows the bare host; the scheme is added only here.
    return QStringLiteral("http://") + kMakerHost;
}

QString FAbout::betaTesterPage()
{
    return homePage() + QStringLiteral("/quintara-keywords-beta-tester.htm");
}

void FAbout::Form_Load()
{
    m_lblName->setText(nameText());
    m_lblName->setWordWrap(true);
}

bool FAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Only a double-click on the picture opens the tester page; other picture events go on to
    // QDialog.
    if (watched == m_image1 && event->type() == QEvent::MouseButtonDblClick) {
        DesktopBrowser::open(betaTesterPage());
        return true;
    }
    // Every release on the link label is consumed, but only the left button opens the page.
    if (watched == m_lblVisitBRVSoft && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            DesktopBrowser::open(homePage());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FAbout::keyPressEvent(QKeyEvent* event)
{
    // Esc hides the dialog directly instead of going through QDialog's own key handling.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FAbout::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // A light bevel round the content.
    QPainter painter(this);
    // The lines at 0 trace the top and left edges; the lines at 14 form the top, right and bottom
    // of an inner box with no left side. For a 400 by 300 dialog the inner right line runs at x =
    // 386 from y = 14 to 286.
    painter.setPen(Qt::white);
    const int w = width();
    const int h = height();
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    painter.drawLine(14, 14, w - 14, 14);
    painter.drawLine(w - 14, 14, w - 14, h - 14);
    painter.drawLine(14, h - 14, w - 14, h - 14);
}
