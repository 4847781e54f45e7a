/*
 * Makes sure the project's Keyword table carries a unique index on Normalized in NOCASE collation.
 * When the check fails, keywords sharing one identity are merged, the index is rebuilt, and all of
 * it runs inside one IndexBuild step.
 */
#include "engine/database/IdentityIndex.h"

#include "engine/database/IndexBuild.h"
#include "engine/database/ProjectReKey.h"
#include "engine/platform/SqlDatabase.h"

namespace zentrel {

bool IdentityIndex::isUnique(const SqlDatabase& project)
{
    // This is true when at least one index on Keyword in the project schema is unique, not
    // partial, has exactly one key column, and that column is Normalized with NOCASE collation.
    // The name and collation are themselves compared without regard to case.
    return project
               .scalar(QStringLiteral(
                   "SELECT count(*) FROM pragma_index_list('Keyword', 'project') AS l WHERE "
                   "l.\"unique\" = 1 AND l.partial = 0 AND (SELECT count(*) FROM "
                   "pragma_index_xinfo(l.name, 'project') AS x WHERE x.key = 1) = 1 AND EXISTS "
                   "(SELECT 1 "
                   "FROM pragma_index_xinfo(l.name, 'project') AS x WHERE x.key = 1 AND x.name = "
                   "'Normalized' COLLATE NOCASE AND x.coll = 'NOCASE' COLLATE NOCASE)"))
               .toInt() > 0;
}

void IdentityIndex::ensure(const SqlDatabase& project)
{
    // The lock is held across both the check and the build, so no other write can fall between
    // them.
    auto guard = project.lock();
    if (isUnique(project))
        return;
    // The merge has to come first, because creating a unique index fails while duplicate
    // identities remain. The old index is dropped because one with the same name would block the
    // CREATE.
    IndexBuild::run(project, QStringLiteral("the unique index of the keywords' identities"), [&] {
        ProjectReKey::mergeSameIdentities(project);
        project.execute(QStringLiteral("DROP INDEX IF EXISTS project.Normalized"));
        project.execute(
            QStringLiteral("CREATE UNIQUE INDEX project.Normalized ON Keyword (Normalized)"));
    });
}

} // namespace zentrel
