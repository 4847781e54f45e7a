#include <QSignalBlocker>
#include <QTreeWidget>

#include "app/collect/GroupIcons.h"
#include "app/collect/GroupTree.h"
#include "app/collect/MMisc.h"
#include "engine/platform/CDataNode.h"
#include "engine/platform/CDataNodes.h"

namespace {

// The id before the first tab: plain digits, as the engine writes them, are read here (a general
// conversion costs more than the rest of the node); anything else as before.
int idOf(QStringView text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView digits = negative ? text.sliced(1) : text;
    if (digits.isEmpty() || digits.size() > 9)
        return text.toInt();
    int id = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return text.toInt();
        id = id * 10 + (c.unicode() - u'0');
    }
    return negative ? -id : id;
}

// The node of a group record alone, in no tree; null for the hidden group.
QTreeWidgetItem* nodeOf(const zentrel::CDataNode& group, bool showCount, int hiddenGroupId,
                        const QIcon& icon)
{
    // id, tab, name, tab, count; read in place, as a split costs a list for every node
    const QStringView value(group.Value());
    const qsizetype nameAt = value.indexOf(QLatin1Char('\t')) + 1;
    const qsizetype countAt = nameAt > 0 ? value.indexOf(QLatin1Char('\t'), nameAt) + 1 : 0;
    const int id = idOf(nameAt > 0 ? value.first(nameAt - 1) : value);
    if (id == hiddenGroupId)
        return nullptr;
    const QStringView name = nameAt == 0    ? QStringView()
                             : countAt == 0 ? value.sliced(nameAt)
                                            : value.sliced(nameAt, countAt - 1 - nameAt);
    const QStringView count = countAt > 0 ? value.sliced(countAt) : QStringView();
    const QString text =
        showCount ? name + QStringLiteral(" (") + count + QLatin1Char(')') : name.toString();
    return GroupTree::makeNode(id, text, icon);
}

// The subtree of a group record under its node, made apart from the tree so that the view takes
// in the whole of it at once instead of a signal per node. Each node goes under its parent before
// its own children are made: an item taking in a child walks the child's whole subtree.
void addSubtree(QTreeWidgetItem* node, const zentrel::CDataNode& group, bool showCount,
                int hiddenGroupId, const QIcon& icon)
{
    for (const zentrel::CDataNode& child : group.Children()) {
        if (QTreeWidgetItem* made = nodeOf(child, showCount, hiddenGroupId, icon)) {
            node->addChild(made);
            addSubtree(made, child, showCount, hiddenGroupId, icon);
        }
    }
}

void expandWithSubtree(QTreeWidgetItem* node)
{
    for (int i = 0; i < node->childCount(); ++i)
        expandWithSubtree(node->child(i));
    node->setExpanded(true);
}

} // namespace

void MMisc::FillGroupTree(QTreeWidgetItem* ParentNode, const zentrel::CDataNodes& Groups,
                          QTreeWidget& Tree, bool Expand, bool ShowCount, int HiddenGroupId)
{
    const bool updates = Tree.updatesEnabled();
    Tree.setUpdatesEnabled(false);
    const QIcon icon = GroupIcons::nodeIcon();
    QList<QTreeWidgetItem*> nodes;
    for (const zentrel::CDataNode& group : Groups) {
        if (QTreeWidgetItem* node = nodeOf(group, ShowCount, HiddenGroupId, icon)) {
            addSubtree(node, group, ShowCount, HiddenGroupId, icon);
            nodes.append(node);
        }
    }
    // The records come in id order, the order of siblings: under no siblings yet they go in
    // as they are, in one insertion.
    const bool noSiblings = (ParentNode ? ParentNode->childCount() : Tree.topLevelItemCount()) == 0;
    if (noSiblings && ParentNode)
        ParentNode->addChildren(nodes);
    else if (noSiblings)
        Tree.addTopLevelItems(nodes);
    else {
        for (QTreeWidgetItem* node : nodes)
            GroupTree::insertNode(Tree, ParentNode, node);
    }
    if (Expand && noSiblings && !ParentNode) {
        // One layout, where a node at a time lays out again and again; a fresh fill is no
        // expansion by the user, so without a signal per node.
        const QSignalBlocker quiet(Tree);
        Tree.expandAll();
    } else if (Expand) {
        for (QTreeWidgetItem* node : nodes)
            expandWithSubtree(node);
    }
    Tree.setUpdatesEnabled(updates);
}
