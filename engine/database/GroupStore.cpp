#include "engine/database/GroupStore.h"

#include <charconv>
#include <deque>
#include <utility>
#include <vector>

#include <QHash>

#include "engine/database/KeywordStore.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/CDataNodes.h"
#include "engine/platform/SqlDatabase.h"

namespace zentrel {

namespace {

struct GroupRow {
    int id;
    QString name;
    int parent; // 0 for a top-level group
    QString count;
};

// The tree of the groups reached from the top level, siblings in the rows' order (by id), each
// row visited once; rows whose parent is missing or lies on a cycle are left out.
CDataNodes groupTree(const std::vector<GroupRow>& rows)
{
    QHash<int, std::vector<const GroupRow*>> children;
    children.reserve(static_cast<qsizetype>(rows.size()));
    for (const GroupRow& row : rows)
        children[row.parent].push_back(&row);
    CDataNodes nodes;
    // Breadth first without recursion, so that a deep chain of groups needs no deep stack.
    std::deque<std::pair<CDataNodes*, int>> pending{{&nodes, 0}};
    while (!pending.empty()) {
        const auto [list, parentId] = pending.front();
        pending.pop_front();
        // Taken out, so that no list is placed twice whatever the ids.
        const std::vector<const GroupRow*> rowsUnder = children.take(parentId);
        list->Reserve(static_cast<int>(rowsUnder.size()));
        for (const GroupRow* row : rowsUnder) {
            CDataNode& node = list->Add();
            // The id's digits in place: the value is then the one string made for the record.
            char digits[16];
            const auto end = std::to_chars(std::begin(digits), std::end(digits), row->id).ptr;
            node.setValue(QLatin1StringView(digits, end - digits) + QLatin1Char('\t') + row->name +
                          QLatin1Char('\t') + row->count);
            pending.emplace_back(&node.Children(), row->id);
        }
    }
    return nodes;
}

} // namespace

int GroupStore::addGroup(const SqlDatabase& db, const QString& name, int parentId, bool& wasFirst)
{
    wasFirst =
        db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM project.\"Group\" LIMIT 1)"))
            .toInt() == 0;
    return static_cast<int>(db.addRow(QStringLiteral("Group"), {"Name", "ParentGroup"},
                                      {name, parentId > 0 ? QVariant(parentId) : QVariant()}));
}

void GroupStore::removeGroup(const SqlDatabase& db, int id)
{
    db.execute(QStringLiteral("DELETE FROM project.\"Group\" WHERE pkGroup = ?1"), {id});
    db.execute(QStringLiteral("DELETE FROM project.KWGroup WHERE fkGroup = ?1"), {id});
}

void GroupStore::updateGroup(const SqlDatabase& db, int id, const QString& newName,
                             std::optional<int> newParent)
{
    if (!newName.isEmpty() && !newParent) {
        db.execute(QStringLiteral("UPDATE project.\"Group\" SET Name = ?1 WHERE pkGroup = ?2"),
                   {newName, id});
    } else if (!newName.isEmpty()) {
        db.execute(QStringLiteral("UPDATE project.\"Group\" SET Name = ?1, ParentGroup = ?2 WHERE "
                                  "pkGroup = ?3"),
                   {newName, *newParent, id});
    } else if (newParent) {
        db.execute(
            QStringLiteral("UPDATE project.\"Group\" SET ParentGroup = ?1 WHERE pkGroup = ?2"),
            {*newParent, id});
    }
}

void GroupStore::moveGroup(const SqlDatabase& db, int groupId, int newParentId)
{
    db.execute(QStringLiteral("UPDATE project.\"Group\" SET ParentGroup = ?1 WHERE pkGroup = ?2"),
               {newParentId < 1 ? QVariant() : QVariant(newParentId), groupId});
}

void GroupStore::addToGroup(const SqlDatabase& db, const QVariantList& ids, int groupId)
{
    if (ids.size() == 1) {
        db.execute(
            QStringLiteral("INSERT INTO project.KWGroup (fkKW, fkGroup) SELECT ?1, ?2 WHERE NOT "
                           "EXISTS (SELECT 1 FROM project.KWGroup WHERE fkGroup = ?2 AND fkKW = "
                           "?1)"),
            {ids.front(), groupId});
        return;
    }
    removeFromGroup(db, ids, groupId);
    auto insert =
        db.query(QStringLiteral("INSERT INTO project.KWGroup (fkKW, fkGroup) VALUES (?1, ?2)"));
    for (const QVariant& id : ids) {
        insert.bind(1, id).bind(2, groupId);
        insert.execute();
    }
}

void GroupStore::removeFromGroup(const SqlDatabase& db, const QVariantList& ids, int groupId)
{
    for (const QVariantList& piece : KeywordStore::pieces(ids)) {
        QVariantList params{groupId};
        params += piece;
        db.execute(QStringLiteral("DELETE FROM project.KWGroup WHERE fkGroup = ?1 AND fkKW IN (%1)")
                       .arg(KeywordStore::placeholders(static_cast<int>(piece.size()), 2)),
                   params);
    }
}

CDataNodes GroupStore::groups(const SqlDatabase& db, bool withCounts)
{
    const QString sql =
        withCounts
            ? QStringLiteral("SELECT g.pkGroup, g.Name, g.ParentGroup, count(kg.fkKW) AS "
                             "Cnt FROM project.\"Group\" AS g LEFT JOIN project.KWGroup AS kg ON "
                             "g.pkGroup = kg.fkGroup GROUP BY g.pkGroup, g.Name, "
                             "g.ParentGroup ORDER BY g.pkGroup")
            : QStringLiteral("SELECT pkGroup, Name, ParentGroup FROM project.\"Group\" ORDER BY "
                             "pkGroup");
    std::vector<GroupRow> rows;
    auto query = db.query(sql);
    while (query.next()) {
        rows.push_back({query.int32(0), query.text(1), query.isNull(2) ? 0 : query.int32(2),
                        withCounts ? QString::number(query.int64(3)) : QString()});
    }
    return groupTree(rows);
}

} // namespace zentrel
