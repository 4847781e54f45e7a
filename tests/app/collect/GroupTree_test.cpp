/*
 * Tests the GroupTree node helpers. A node keeps the group id under kTagRole and the key "pk" plus
 * the id under kKeyRole on column 0, and setting either role rewrites the other to match. Each
 * change to a node reaches the view as one dataChanged for its cell, find locates nodes by key,
 * and clone copies a subtree together with its ids, texts and icons.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QIcon>
#include <QPixmap>
#include <QSignalSpy>
#include <QTreeWidget>

#include "app/collect/GroupTree.h"

namespace {

// A solid 16x16 icon; each call makes a new icon, so cacheKey tells one apart from another.
QIcon filled(Qt::GlobalColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

TEST(GroupTree, NodeGivesKeyTagTextAndImage)
{
    const QIcon icon = filled(Qt::yellow);
    const std::unique_ptr<QTreeWidgetItem> node(GroupTree::makeNode(42, QStringLiteral("a"), icon));
    EXPECT_EQ(GroupTree::key(node.get()), QStringLiteral("pk42"));
    EXPECT_EQ(GroupTree::tag(node.get()), 42);
    EXPECT_EQ(node->text(0), QStringLiteral("a"));
    EXPECT_EQ(node->icon(0).cacheKey(), icon.cacheKey());
    // The group roles are held on column 0 only; column 1 has no key.
    EXPECT_FALSE(node->data(1, GroupTree::kKeyRole).isValid());
}

TEST(GroupTree, ChangesThroughTheItemReachTheView)
{
    QTreeWidget tree;
    QTreeWidgetItem* node =
        GroupTree::addNode(tree, nullptr, 7, QStringLiteral("a"), filled(Qt::yellow));
    QSignalSpy changed(tree.model(), &QAbstractItemModel::dataChanged);

    // Setting the tag to 9 makes the key pk9, and setting the key to pk11 makes the tag 11. Tag,
    // key, icon and text changes each emit one dataChanged, four in all.
    node->setData(0, GroupTree::kTagRole, 9);
    EXPECT_EQ(GroupTree::tag(node), 9);
    EXPECT_EQ(GroupTree::key(node), QStringLiteral("pk9")); // the key follows the id
    node->setData(0, GroupTree::kKeyRole, QStringLiteral("pk11"));
    EXPECT_EQ(GroupTree::tag(node), 11);
    const QIcon other = filled(Qt::blue);
    node->setIcon(0, other);
    EXPECT_EQ(node->icon(0).cacheKey(), other.cacheKey());
    node->setText(0, QStringLiteral("b"));
    EXPECT_EQ(tree.model()->index(0, 0).data().toString(), QStringLiteral("b"));
    EXPECT_EQ(changed.count(), 4);
    // find uses the key as rewritten through setData.
    EXPECT_EQ(GroupTree::find(tree, QStringLiteral("pk11")), node);
}

// A node keeps its text apart until its first change: whatever changes first, the view is told
// of the node's own cell and the text stays.
TEST(GroupTree, AFirstChangeIsToldForTheNodesCellAndKeepsTheText)
{
    struct Case {
        const char* name;
        int role;
        QVariant value;
        QString text;
    };
    const Case cases[] = {
        {"tag", GroupTree::kTagRole, 9, QStringLiteral("a")},
        {"key", GroupTree::kKeyRole, QStringLiteral("pk11"), QStringLiteral("a")},
        {"image", Qt::DecorationRole, QVariant::fromValue(filled(Qt::blue)), QStringLiteral("a")},
        {"text", Qt::DisplayRole, QStringLiteral("b"), QStringLiteral("b")},
    };
    // A fresh tree for each case makes the change the node's first. It must emit one dataChanged
    // whose top-left and bottom-right are both cell (0, 0), and the text changes only in the text
    // case.
    for (const Case& c : cases) {
        QTreeWidget tree;
        QTreeWidgetItem* node =
            GroupTree::addNode(tree, nullptr, 7, QStringLiteral("a"), filled(Qt::yellow));
        QSignalSpy changed(tree.model(), &QAbstractItemModel::dataChanged);
        node->setData(0, c.role, c.value);
        ASSERT_EQ(changed.count(), 1) << c.name;
        const QModelIndex cell = tree.model()->index(0, 0);
        EXPECT_EQ(changed.at(0).at(0).toModelIndex(), cell) << c.name;
        EXPECT_EQ(changed.at(0).at(1).toModelIndex(), cell) << c.name;
        EXPECT_EQ(node->text(0), c.text) << c.name;
        EXPECT_EQ(cell.data().toString(), c.text) << c.name;
    }
}

TEST(GroupTree, CloneKeepsTheGroupsOfTheSubtree)
{
    QTreeWidget tree;
    const QIcon icon = filled(Qt::yellow);
    QTreeWidgetItem* top = GroupTree::addNode(tree, nullptr, 1, QStringLiteral("top"), icon);
    GroupTree::addNode(tree, top, 3, QStringLiteral("three"), icon);
    GroupTree::addNode(tree, top, 2, QStringLiteral("two"), icon);

    // The copy lists two before three although three was added first, and it keeps each child's
    // tag, text and icon.
    const std::unique_ptr<QTreeWidgetItem> copy(top->clone());
    EXPECT_EQ(GroupTree::key(copy.get()), QStringLiteral("pk1"));
    ASSERT_EQ(copy->childCount(), 2);
    EXPECT_EQ(GroupTree::tag(copy->child(0)), 2);
    EXPECT_EQ(copy->child(1)->text(0), QStringLiteral("three"));
    EXPECT_EQ(copy->child(1)->icon(0).cacheKey(), icon.cacheKey());
}
