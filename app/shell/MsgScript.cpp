/*
 * A test answerer for MsgService. Constructing it installs it as the current answerer and keeps
 * the one it replaced, and destroying it puts that one back, so nested scripts must end in reverse
 * order of creation. Each answer method first records the request and then takes the next queued
 * answer of its own kind. The four queues are independent of one another.
 */
#include "app/shell/MsgScript.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QStringList>
#include <QTimer>

namespace {

// Shows the dialog until its folder is listed (or a few seconds passed), asks the type and icon
// of every entry as the list's columns do, and paints it.
void showListed(QFileDialog& dialog)
{
    // Only a widget-based dialog has this model; without it the dialog is shown and grabbed with
    // no waiting.
    auto* model = dialog.findChild<QFileSystemModel*>();
    QEventLoop loop;
    bool listed = false;
    if (model) {
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, [&] {
            listed = true;
            loop.quit();
        });
    }
    // Bounds the wait when the folder never reports as loaded.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    dialog.show();
    if (model)
        loop.exec();
    if (listed) {
        // What the listing sends after the folder was read.
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (model) {
        const QModelIndex root = model->index(dialog.directory().absolutePath());
        for (int row = 0; row < model->rowCount(root); ++row) {
            for (int column = 0; column < model->columnCount(root); ++column) {
                // The results are discarded; asking for them is what makes the model fetch them.
                model->data(model->index(row, column, root), Qt::DisplayRole);
                model->data(model->index(row, column, root), Qt::DecorationRole);
            }
        }
    }
    // Renders the dialog once, which forces a paint.
    dialog.grab();
    dialog.hide();
}

} // namespace

MsgScript::MsgScript()
    : m_previous(MsgService::exchangeAnswerer(this))
{
}

MsgScript::~MsgScript()
{
    MsgService::exchangeAnswerer(m_previous);
}

QList<MsgService::Request> MsgScript::shown(MsgService::Kind kind) const
{
    QList<MsgService::Request> result;
    for (const MsgService::Request& request : m_shown) {
        if (request.kind == kind)
            result.append(request);
    }
    return result;
}

QStringList MsgScript::prompts() const
{
    QStringList result;
    for (const MsgService::Request& request : m_shown)
        result.append(request.prompt);
    return result;
}

int MsgScript::messageAnswer(const MsgService::Request& request)
{
    m_shown.append(request);
    // The hook runs before the queue is read, so it may queue the answer to this very box.
    if (m_onMessage)
        m_onMessage(request);
    // With a YesNo style, for instance, this gives No.
    if (m_buttons.isEmpty())
        return MsgService::escapeButton(request.style);
    return m_buttons.dequeue();
}

QString MsgScript::inputAnswer(const MsgService::Request& request)
{
    m_shown.append(request);
    return m_inputs.isEmpty() ? QString() : m_inputs.dequeue();
}

QString MsgScript::fileAnswer(const MsgService::Request& request, QFileDialog& dialog)
{
    m_shown.append(request);
    if (m_showFileDialogs)
        showListed(dialog);
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

bool MsgScript::singleTimeAnswer(const MsgService::Request& request)
{
    m_shown.append(request);
    return m_checks.isEmpty() ? false : m_checks.dequeue();
}
