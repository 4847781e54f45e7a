/*
 * Routes every box through one process-wide answerer pointer. Each public call builds a Request
 * and hands it to the installed answerer when there is one; otherwise it runs a real Qt dialog and
 * returns the same kind of value. Message styles pack the button set into the low four bits and
 * the icon into the 0x70 bits. File filters arrive as "description|patterns" pairs and are turned
 * into Qt's ";;" list.
 */
#include "app/shell/MsgService.h"

#include <utility>

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "app/shell/FSingleTimeMsg.h"
#include "app/shell/InputBox.h"
#include "app/shell/ProgramFileDialog.h"
#include "app/shell/StringTable.h"

namespace {

QMessageBox::StandardButton standardOf(int code)
{
    // Only the codes that buttonsOf can produce are mapped; any other value, No included, gives
    // No.
    switch (code) {
    case MsgService::OK:
        return QMessageBox::Ok;
    case MsgService::Cancel:
        return QMessageBox::Cancel;
    case MsgService::Abort:
        return QMessageBox::Abort;
    case MsgService::Retry:
        return QMessageBox::Retry;
    case MsgService::Ignore:
        return QMessageBox::Ignore;
    case MsgService::Yes:
        return QMessageBox::Yes;
    default:
        return QMessageBox::No;
    }
}

QMessageBox::Icon iconOf(int style)
{
    // Masks off the button bits: YesNo | Question is 36, and 36 & 0x70 is 32, the question icon.
    switch (style & 0x70) {
    case MsgService::Critical:
        return QMessageBox::Critical;
    case MsgService::Question:
        return QMessageBox::Question;
    case MsgService::Exclamation:
        return QMessageBox::Warning;
    case MsgService::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

MsgService::Answerer*& MsgService::current()
{
    static Answerer* answerer = nullptr;
    return answerer;
}

MsgService::Answerer* MsgService::exchangeAnswerer(Answerer* answerer)
{
    return std::exchange(current(), answerer);
}

QString MsgService::titleOrDefault(const QString& title)
{
    return title.isEmpty() ? StringTable::text(StringTable::kProductName) : title;
}

QList<int> MsgService::buttonsOf(int style)
{
    // Same example: 36 & 0x0F is 4, giving Yes and No; low values 6 to 15 fall back to OK alone.
    switch (style & 0x0F) {
    case OKCancel:
        return {OK, Cancel};
    case AbortRetryIgnore:
        return {Abort, Retry, Ignore};
    case YesNoCancel:
        return {Yes, No, Cancel};
    case YesNo:
        return {Yes, No};
    case RetryCancel:
        return {Retry, Cancel};
    default:
        return {OK};
    }
}

int MsgService::escapeButton(int style)
{
    const QList<int> buttons = buttonsOf(style);
    // AbortRetryIgnore has neither Cancel nor No, so Abort is chosen; the result is always one of
    // the style's own buttons.
    for (const int preferred : {Cancel, No, Abort}) {
        if (buttons.contains(preferred))
            return preferred;
    }
    return OK;
}

QString MsgService::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Walks description/pattern pairs, dropping an odd last part. "Text|*.txt;*.text|All
    // (*.*)|*.*" becomes "Text (*.txt *.text);;All (*.*)", and a description that already holds
    // "(" is kept as it is.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i);
        const QString patterns = parts.at(i + 1);
        filters.append(description.contains(u'(')
                           ? description
                           : description + u" (" + QString(patterns).replace(u';', u' ') + u')');
    }
    // A filter with no "|" is passed on whole as a single Qt filter.
    if (filters.isEmpty() && !filter.isEmpty())
        filters.append(filter);
    return filters.join(QStringLiteral(";;"));
}

int MsgService::showMsg(QWidget* parent, const QString& prompt, int style, const QString& title)
{
    Request request{Kind::Message, prompt, titleOrDefault(title), style, {}, {}, {}};
    if (Answerer* answerer = current())
        return answerer->messageAnswer(request);

    QMessageBox box(iconOf(style), request.title, {}, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    const QList<int> codes = buttonsOf(style);
    QList<QAbstractButton*> buttons;
    for (const int code : codes)
        buttons.append(box.addButton(standardOf(code)));
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(buttons.at(codes.indexOf(escapeButton(style))));
    box.exec();
    const qsizetype clicked = buttons.indexOf(box.clickedButton());
    // A click on none of our buttons, as after the close box, counts as the Esc answer.
    return clicked < 0 ? escapeButton(style) : codes.at(clicked);
}

QString MsgService::askInput(QWidget* parent, const QString& prompt, const QString& title,
                             const QString& defaultText)
{
    Request request{Kind::Input, prompt, titleOrDefault(title), 0, defaultText, {}, {}};
    if (Answerer* answerer = current())
        return answerer->inputAnswer(request);

    InputBox box(parent);
    box.init(request.title, prompt, defaultText);
    // Cancel and an accepted empty field both give an empty string.
    if (box.exec() != QDialog::Accepted)
        return {};
    return box.value();
}

QString MsgService::openFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& folder)
{
    // File requests keep the title as given; no product-name default is applied.
    Request request{Kind::OpenFile, {}, title, 0, {}, filter, folder};
    // The dialog is built before the answerer check, so a script receives the very dialog the user
    // would see.
    ProgramFileDialog shown(parent, title, folder, qtFilter(filter), QFileDialog::AcceptOpen);
    if (Answerer* answerer = current())
        return answerer->fileAnswer(request, shown.dialog());

    QFileDialog& dialog = shown.dialog();
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString MsgService::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& folder)
{
    Request request{Kind::SaveFile, {}, title, 0, {}, filter, folder};
    ProgramFileDialog shown(parent, title, folder, qtFilter(filter), QFileDialog::AcceptSave);
    if (Answerer* answerer = current())
        return withDefaultSuffix(answerer->fileAnswer(request, shown.dialog()), filter);

    QFileDialog& dialog = shown.dialog();
    dialog.setDefaultSuffix(defaultSuffix(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return withDefaultSuffix(dialog.selectedFiles().constFirst(), filter);
}

QString MsgService::defaultSuffix(const QString& filter)
{
    // Only letters and digits count: "All (*.*)|*.*" has no match, while "Text (*.txt)|*.txt"
    // gives "txt".
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString MsgService::withDefaultSuffix(const QString& path, const QString& filter)
{
    const QString suffix = defaultSuffix(filter);
    // With suffix "txt", "out" becomes "out.txt", while "out.csv" and an empty path are returned
    // unchanged.
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + suffix;
}

bool MsgService::showSingleTime(QWidget* owner, const QString& text)
{
    Request request{
        Kind::SingleTime, text, StringTable::text(StringTable::kProductName), 0, {}, {}, {}};
    if (Answerer* answerer = current())
        return answerer->singleTimeAnswer(request);

    FSingleTimeMsg form(owner);
    form.lblMessage()->setText(text);
    // The result of exec() is ignored: the box is read however the form was dismissed.
    form.exec();
    return form.chkDontShowAgain()->isChecked();
}
