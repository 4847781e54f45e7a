#include "app/shell/ProgramFileDialog.h"

ProgramFileDialog::ProgramFileDialog(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& nameFilter, QFileDialog::AcceptMode mode)
    : m_dialog(parent, title, folder, nameFilter)
{
    // Set before the dialog's event loop runs, which is where the listing asks for the types.
    m_dialog.setOption(QFileDialog::DontUseNativeDialog);
    m_dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    m_dialog.setIconProvider(&m_icons);
    m_dialog.setAcceptMode(mode);
    m_dialog.setFileMode(QFileDialog::AnyFile);
}
