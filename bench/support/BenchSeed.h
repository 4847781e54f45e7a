#pragma once

#include <QString>
#include <QTemporaryDir>

#include "engine/database/DBaser.h"

namespace benchsupport {

// The one T of a benchmark program, made on first use: its seed files, its filled project.
template <class T> T& madeOnce()
{
    static T instance;
    return instance;
}

// A temporary folder for a benchmark program's seed cache and project, which each run copies.
class SeedFiles {
public:
    QString cache() const { return m_dir.filePath("seed.vxc"); }
    QString project() const { return m_dir.filePath("seed.vxp"); }
    QString folder() const { return m_dir.path(); }

protected:
    // Opens the engine's database on the seed files.
    void open(zentrel::DBaser& db) const
    {
        db.OpenCacheDB(cache());
        db.OpenProjectDB(project());
    }

private:
    QTemporaryDir m_dir;
};

} // namespace benchsupport
