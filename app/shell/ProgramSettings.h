#pragma once

#include <optional>

#include <QString>

// The main window's and start-up's settings (named in zentrel::Settings), and the default files.
class ProgramSettings {
public:
    static QString programKey();

    // The stored paths of the cache and project databases.
    static std::optional<QString> cache();
    static void setCache(const QString& path);
    static std::optional<QString> project();
    static void setProject(const QString& path);
    static int searchesCountInterval();
    // "Advanced" or "Simple"; empty when absent.
    static QString rankMode();
    static void setRankMode(bool advanced);
    static void setFirstStart(const QString& when);
    // The window placement in twips; absent values are nullopt.
    static std::optional<int> window(const QString& which);
    static void setWindow(const QString& which, int twips);

    // The default files in the data folder's Project folder.
    static QString projectFolder();
    static QString defaultCacheFile();
    static QString defaultProjectFile();
};
