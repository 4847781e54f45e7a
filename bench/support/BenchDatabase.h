#pragma once

#include <memory>

#include <QTemporaryDir>

#include "engine/database/DBaser.h"
#include "engine/platform/CLog.h"

namespace benchsupport {

// A temporary data folder set as QUINTARA_HOME, a log in it, and the engine's database on a
// cache and a project there.
struct BenchDatabase {
    BenchDatabase()
    {
        qputenv("QUINTARA_HOME", home.path().toUtf8());
        log->Open(home.filePath(QStringLiteral("full.log")),
                  home.filePath(QStringLiteral("short.log")));
        db.Init(log);
        db.OpenCacheDB(home.filePath(QStringLiteral("Cache.vxc")));
        db.OpenProjectDB(home.filePath(QStringLiteral("Project.vxp")));
    }

    QTemporaryDir home;
    zentrel::CLogPtr log = std::make_shared<zentrel::CLog>();
    zentrel::DBaser db;
};

} // namespace benchsupport
