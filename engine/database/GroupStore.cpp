#include "engine/database/GroupStore.h"

#include <charconv>
#include <deque>
#include <string>
#include <string_view>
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
    int parent; // 0 for a top-level group
    QString value;
    // The rows under this one, a chain in the rows' order through nextSibling; -1: none.
    int firstChild = -1;
    int lastChild = -1;
    int nextSibling = -1;
    int childCount = 0;
};

// A record's value: the id, a tab, the name, a tab and the count, made from the row's UTF-8 in
// one conversion; line is kept between rows so that it is allocated once.
QString recordValue(int id, std::string_view name, std::string_view count, std::string& line)
{
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), id).ptr;
    line.assign(digits, end);
    line += '\t';
    line += name;
    line += '\t';
    line += count;
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

// The tree of the groups reached from the top level, siblings in the rows' order (by id), each
// row visited once; rows whose parent is missing or lies on a cycle are left out.
CDataNodes groupTree(std::vector<GroupRow>& rows)
{
    // Each row joins the chain of its parent's children; 0 is the top level, not a group.
    QHash<int, int> positions;
    positions.reserve(static_cast<qsizetype>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id != 0)
            positions.insert(rows[i].id, static_cast<int>(i));
    }
    GroupRow top{0, 0, {}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        GroupRow* parent = &top;
        if (rows[i].parent != 0) {
            const auto it = positions.constFind(rows[i].parent);
            if (it == positions.cend())
                continue; // never reached
            parent = &rows[static_cast<std::size_t>(it.value())];
        }
        const int at = static_cast<int>(i);
        if (parent->lastChild < 0)
            parent->firstChild = at;
        else
            rows[static_cast<std::size_t>(parent->lastChild)].nextSibling = at;
        parent->lastChild = at;
        ++parent->childCount;
    }
    CDataNodes nodes;
    // Breadth first without recursion, so that a deep chain of groups needs no deep stack. Only
    // a reached row is placed, and a row is in one chain only, so none is placed twice.
    std::deque<std::pair<CDataNodes*, const GroupRow*>> pending{{&nodes, &top}};
    while (!pending.empty()) {
        const auto [list, parent] = pending.front();
        pending.pop_front();
        list->Reserve(parent->childCount);
        for (int at = parent->firstChild; at >= 0;) {
            const GroupRow& row = rows[static_cast<std::size_t>(at)];
            CDataNode& node = list->Add();
            node.setValue(row.value);
            if (row.childCount > 0)
                pending.emplace_back(&node.Children(), &row);
            at = row.nextSibling;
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
    std::string line;
    auto query = db.query(sql);
    while (query.next()) {
        const int id = query.int32(0);
        char count[24];
        const auto countEnd =
            withCounts ? std::to_chars(std::begin(count), std::end(count), query.int64(3)).ptr
                       : count;
        rows.push_back(
            {id, query.int32(2), // a null parent reads as 0: the top level
             recordValue(id, query.utf8(1),
                         std::string_view(count, static_cast<std::size_t>(countEnd - count)),
                         line)});
    }
    return groupTree(rows);
}

} // namespace zentrel
