#include "app/collect/GroupTree.h"

#include <utility>

#include <QIcon>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

QString GroupTree::keyOf(int groupId)
{
    return QStringLiteral("pk") + QString::number(groupId);
}

QString GroupTree::key(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kKeyRole).toString() : QString();
}

int GroupTree::tag(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kTagRole).toInt() : 0;
}

namespace {

// A group node keeps its id and image itself and gives the key from the id; it keeps its text too
// until its first change: four fewer values and two fewer lists made (and freed) per node, which
// counts at a hundred thousand groups.
class GroupNode final : public QTreeWidgetItem {
public:
    GroupNode(int groupId, const QString& text, const QIcon& icon)
        : m_id(groupId)
        , m_text(text)
        , m_icon(icon)
    {
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                if (!m_textInItem)
                    return m_text;
                break;
            case GroupTree::kKeyRole:
                return GroupTree::keyOf(m_id);
            case GroupTree::kTagRole:
                return m_id;
            case Qt::DecorationRole:
                return m_icon;
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        handTextToItem();
        if (column == 0 && role == GroupTree::kTagRole) {
            m_id = value.toInt();
        } else if (column == 0 && role == Qt::DecorationRole) {
            m_icon = value.value<QIcon>();
        } else if (column != 0 || role != GroupTree::kKeyRole) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        } else { // the key follows the id
            const QString key = value.toString();
            m_id = key.startsWith(QLatin1String("pk")) ? QStringView(key).sliced(2).toInt() : 0;
        }
        emitDataChanged();
    }

    QTreeWidgetItem* clone() const override
    {
        auto* copy = new GroupNode(*this); // the values and flags, without parent or children
        for (int i = 0; i < childCount(); ++i)
            copy->addChild(child(i)->clone());
        return copy;
    }

private:
    // Before a change: the item then has its column, which the view's notice of a change counts,
    // and a change of text is told as an item tells it. Quietly, as the text is the same.
    void handTextToItem()
    {
        if (m_textInItem)
            return;
        m_textInItem = true;
        QTreeWidget* view = treeWidget();
        const QSignalBlocker quiet(view ? view->model() : nullptr);
        QTreeWidgetItem::setData(0, Qt::DisplayRole, std::exchange(m_text, QString()));
    }

    int m_id;
    QString m_text; // until the first change
    bool m_textInItem = false;
    QIcon m_icon;
};

int childCount(const QTreeWidget& tree, const QTreeWidgetItem* parent)
{
    return parent ? parent->childCount() : tree.topLevelItemCount();
}

QTreeWidgetItem* childAt(const QTreeWidget& tree, const QTreeWidgetItem* parent, int i)
{
    return parent ? parent->child(i) : tree.topLevelItem(i);
}

// Siblings stand in the order in which the engine lists groups: by id.
void insertInOrder(QTreeWidget& tree, QTreeWidgetItem* parent, QTreeWidgetItem* node)
{
    const int id = GroupTree::tag(node);
    int at = childCount(tree, parent);
    while (at > 0 && GroupTree::tag(childAt(tree, parent, at - 1)) > id)
        --at;
    if (parent)
        parent->insertChild(at, node);
    else
        tree.insertTopLevelItem(at, node);
}

} // namespace

QTreeWidgetItem* GroupTree::addNode(QTreeWidget& tree, QTreeWidgetItem* parent, int groupId,
                                    const QString& text, const QIcon& icon)
{
    QTreeWidgetItem* node = makeNode(groupId, text, icon);
    insertInOrder(tree, parent, node);
    return node;
}

QTreeWidgetItem* GroupTree::makeNode(int groupId, const QString& text, const QIcon& icon)
{
    return new GroupNode(groupId, text, icon);
}

void GroupTree::insertNode(QTreeWidget& tree, QTreeWidgetItem* parent, QTreeWidgetItem* node)
{
    insertInOrder(tree, parent, node);
}

QTreeWidgetItem* GroupTree::find(const QTreeWidget& tree, const QString& key)
{
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key)
            return *it;
    return nullptr;
}

QTreeWidgetItem* GroupTree::selected(const QTreeWidget& tree)
{
    const QList<QTreeWidgetItem*> items = tree.selectedItems();
    return items.isEmpty() ? nullptr : items.constFirst();
}

void GroupTree::select(QTreeWidget& tree, QTreeWidgetItem* node)
{
    tree.setCurrentItem(node);
    if (node) {
        node->setSelected(true);
        tree.scrollToItem(node);
    }
}

void GroupTree::move(QTreeWidget& tree, QTreeWidgetItem* node, QTreeWidgetItem* newParent)
{
    if (node == nullptr || node == newParent)
        return;
    const bool expanded = node->isExpanded();
    QTreeWidgetItem* oldParent = node->parent();
    QTreeWidgetItem* taken = oldParent ? oldParent->takeChild(oldParent->indexOfChild(node))
                                       : tree.takeTopLevelItem(tree.indexOfTopLevelItem(node));
    insertInOrder(tree, newParent, taken);
    taken->setExpanded(expanded);
}

int GroupTree::count(const QTreeWidget& tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
        ++n;
    return n;
}
