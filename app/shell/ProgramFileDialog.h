#pragma once

#include <QFileDialog>

#include "app/shell/NameTypedIcons.h"

class QWidget;

// The program's file dialog: Qt's own (never the desktop's, which would list the folder in
// another process that reads the files), typing the files it lists by their names only.
class ProgramFileDialog {
public:
    ProgramFileDialog(QWidget* parent, const QString& title, const QString& folder,
                      const QString& nameFilter, QFileDialog::AcceptMode mode);
    ProgramFileDialog(const ProgramFileDialog&) = delete;
    ProgramFileDialog& operator=(const ProgramFileDialog&) = delete;

    QFileDialog& dialog() { return m_dialog; }

private:
    // Declared first: the dialog's model uses it until the dialog is gone.
    NameTypedIcons m_icons;
    QFileDialog m_dialog;
};
