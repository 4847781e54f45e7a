/*
 * Builds a modal notice with an information icon, a plain-text word-wrapped message, a check box
 * and a default OK button laid out in a grid. OK, Esc and the close box all end up in hide(),
 * which also ends a running exec(), so the form outlives the dialog loop and its check box can
 * still be read.
 */
#include "app/shell/FSingleTimeMsg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/shell/StringTable.h"

FSingleTimeMsg::FSingleTimeMsg(QWidget* parent)
    : QDialog(parent)
    , m_picture1(new QLabel(this))
    , m_lblMessage(new QLabel(this))
    , m_chkDontShowAgain(new QCheckBox(this))
    , m_cmdOK(new QPushButton(QStringLiteral("OK"), this))
{
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    m_chkDontShowAgain->setObjectName(QStringLiteral("chkDontShowAgain"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    setWindowTitle(QStringLiteral("Quintara Keywords"));
    m_picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_lblMessage->setTextFormat(Qt::PlainText);
    m_lblMessage->setWordWrap(true);
    m_lblMessage->setText(QStringLiteral("Selected keyword is moved into 'Keywords' tab. "));
    m_chkDontShowAgain->setText(StringTable::text(138));
    m_cmdOK->setDefault(true);
    // Hiding rather than accepting leaves the result code unset, so only the check box carries an
    // answer.
    connect(m_cmdOK, &QPushButton::clicked, this, &QWidget::hide);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_picture1, 0, 0, Qt::AlignTop);
    layout->addWidget(m_lblMessage, 0, 1);
    layout->addWidget(m_chkDontShowAgain, 1, 1);
    layout->addWidget(m_cmdOK, 2, 1, Qt::AlignRight);
}

void FSingleTimeMsg::closeEvent(QCloseEvent* event)
{
    // The close box only hides the form; the caller still reads the check box.
    event->ignore();
    hide();
}

void FSingleTimeMsg::reject()
{
    // Esc hides without calling QDialog::reject, so it behaves exactly like OK.
    hide();
}
