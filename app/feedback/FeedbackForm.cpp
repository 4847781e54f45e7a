/*
 * Builds a feedback dialog from a Description: one labelled line or multi-line box per field, an
 * optional consent check box, and Send and Cancel buttons. Send refuses the first empty field. It
 * then turns the boxes' texts, the consent and the log into a record and posts it under the
 * description's category through the CL member, whose wait keeps the event loop running. A close
 * asked for during that wait is held in m_closeAfterSend and carried out by cmdSend_Click once Do1
 * returns.
 */
#include "app/feedback/FeedbackForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "app/feedback/FeedbackHelpers.h"
#include "app/shell/MsgService.h"
#include "app/shell/StringTable.h"
#include "engine/platform/CAttributes.h"
#include "engine/platform/CLog.h"

namespace {

// Empty for a null pointer or any other kind of widget, so an unknown name reads as empty text.
QString textOf(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(box))
        return edit->toPlainText();
    return {};
}

} // namespace

FeedbackForm::FeedbackForm(Description description, QWidget* parent)
    : QDialog(parent)
    , m_description(std::move(description))
{
    setWindowTitle(QString::fromUtf8(m_description.caption));
    buildControls();
    connect(m_cmdSend, &QPushButton::clicked, this, &FeedbackForm::cmdSend_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &FeedbackForm::cmdCancel_Click);
}

void FeedbackForm::buildControls()
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    QLabel* support = FeedbackHelpers::AddHeading(*this, *layout, m_description.invitation);
    // Rows start at 1: one per field, then the consent box, the label AddHeading returned, and the
    // buttons.
    int row = 1;
    for (const Field& field : m_description.fields) {
        QWidget* box = nullptr;
        if (field.multiLine) {
            auto* edit = new QPlainTextEdit(this);
            // Tab moves focus on instead of typing a tab character.
            edit->setTabChangesFocus(true);
            edit->setMinimumHeight(110);
            box = edit;
        } else {
            box = new QLineEdit(this);
        }
        box->setObjectName(QString::fromLatin1(field.control));
        auto* label = new QLabel(QString::fromUtf8(field.label), this);
        label->setBuddy(box);
        // Multi-line labels sit at the top, level with the box's first line.
        layout->addWidget(label, row, 0, field.multiLine ? Qt::AlignTop : Qt::AlignVCenter);
        layout->addWidget(box, row++, 1);
        // m_boxes keeps the description's order, which sets both the check order in cmdSend_Click
        // and the order of the record's attributes.
        m_boxes.push_back({field, box});
    }
    if (m_description.consent) {
        m_chkAgree =
            new QCheckBox(QStringLiteral("May we use your first name and location ?"), this);
        m_chkAgree->setObjectName(QStringLiteral("chkAgree"));
        layout->addWidget(m_chkAgree, row++, 1);
    }
    layout->addWidget(support, row++, 0, 1, 2);
    // Made after the fields, so that the form opens in the first field and Tab ends on them.
    m_cmdSend = new QPushButton(QStringLiteral("&Send"), this);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdSend->setObjectName(QStringLiteral("cmdSend"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // No default button: Enter in the text starts a new line or does nothing, it never sends;
    // Enter on a focused button presses it (keyPressEvent).
    for (QPushButton* button : {m_cmdSend, m_cmdCancel})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdSend);
    buttons->addWidget(m_cmdCancel);
    layout->addLayout(buttons, row, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    // Width 460, height whatever the built layout asks for.
    resize(460, sizeHint().height());
}

void FeedbackForm::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // No button is auto-default, so Enter on a focused, enabled button is turned into a click
    // here. Other keys go on to QDialog, which turns Escape into reject.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget());
        enter && button != nullptr && button->isEnabled()) {
        button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FeedbackForm::init(std::shared_ptr<zentrel::CLog> Log)
{
    m_log = std::move(Log);
}

QWidget* FeedbackForm::textBox(const QString& name) const
{
    // The first field with that control name wins; nullptr when none matches.
    for (const Box& box : m_boxes) {
        if (QLatin1String(box.field.control) == name)
            return box.widget;
    }
    return nullptr;
}

void FeedbackForm::setText(const QString& name, const QString& text)
{
    QWidget* box = textBox(name);
    // An unknown name does nothing.
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(box))
        edit->setPlainText(text);
}

QString FeedbackForm::text(const QString& name) const
{
    return textOf(textBox(name));
}

zentrel::CAttributes FeedbackForm::buildRecord() const
{
    zentrel::CAttributes record;
    for (const Box& box : m_boxes)
        record.Add(QString::fromLatin1(box.field.key), textOf(box.widget));
    if (m_chkAgree != nullptr)
        record.Add(QStringLiteral("agreed"), m_chkAgree->isChecked() ? 1 : 0);
    record.Add(QStringLiteral("log"),
               FeedbackHelpers::LogText(m_log ? m_log->LogFile() : QString()));
    return record;
}

void FeedbackForm::cmdSend_Click()
{
    // Clicks that arrive through Do1's nested event loop are dropped.
    if (m_transport.isSending())
        return;
    // Blanks count as text: only an empty field is refused.
    for (const Box& box : m_boxes) {
        // The first empty field in form order is named and focused; later ones are checked on the
        // next try.
        if (textOf(box.widget).isEmpty()) {
            MsgService::showMsg(this, StringTable::text(box.field.emptyMessage),
                                MsgService::Exclamation);
            box.widget->setFocus();
            return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guards undo the wait cursor and the disabled Send on every return, the close-after-send
    // one included.
    auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_cmdSend->setEnabled(false);
    const auto enableSend = qScopeGuard([this] { m_cmdSend->setEnabled(true); });
    QString reason;
    const bool sent =
        m_transport.Do1(QString::fromLatin1(m_description.category), buildRecord(), reason);
    // reject ran during the send: the form closes whatever the result, with no message. The flag
    // is cleared and the base reject is called directly.
    if (m_closeAfterSend) {
        m_closeAfterSend = false;
        QDialog::reject();
        return;
    }
    // The cursor comes off before a message box shows; dismissing the guard keeps it from popping
    // a second time.
    restoreCursor.dismiss();
    QApplication::restoreOverrideCursor();
    if (!sent) {
        reportFailure(reason);
        return;
    }
    MsgService::showMsg(this, StringTable::text(m_description.successMessage),
                        MsgService::Information);
    hide();
}

void FeedbackForm::reportFailure(const QString& reason)
{
    // The log source is the description's type name plus ".cmdSend_Click".
    FeedbackHelpers::LogSendFailure(
        m_log, QString::fromLatin1(m_description.typeName) + QStringLiteral(".cmdSend_Click"),
        reason);
    MsgService::showMsg(this, StringTable::text(m_description.failureMessage),
                        MsgService::Exclamation);
}

void FeedbackForm::cmdCancel_Click()
{
    reject();
}

void FeedbackForm::reject()
{
    // Closed while a record is on its way: the send is cancelled and the form closes when it
    // has ended.
    if (m_transport.isSending()) {
        m_closeAfterSend = true;
        m_transport.cancel();
        return;
    }
    QDialog::reject();
}

void FeedbackForm::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    FeedbackHelpers::DrawEtchedFrame(*this);
}
