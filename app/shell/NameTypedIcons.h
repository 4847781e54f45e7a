#pragma once

#include <QFileIconProvider>

// The icons and type names of a file dialog's list, from the entry's name alone. Qt's own
// provider reads a file whose name it does not know to guess its type; reading one of the
// program's open database files and closing it again would drop every lock the database
// connections hold on it.
class NameTypedIcons final : public QFileIconProvider {
public:
    NameTypedIcons();

    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
