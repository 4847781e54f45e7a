/*
 * Edits the group tree of a page: adding, renaming, removing and moving groups, each written
 * through the DBaser first and then mirrored on the tree view in place. Every command acts on the
 * selected node and does nothing until setEngine has supplied both a DBaser and services;
 * MoveToRoot needs only the DBaser. A node held across an engine call is found again by its key
 * afterwards, as the call may have replaced the tree's items. Move asks for its target through an
 * FMoveToGroup picker sharing the caller's pick memory.
 */
#include "app/collect/GroupEditor.h"

#include <QSignalBlocker>
#include <QTreeWidget>

#include "app/collect/FMoveToGroup.h"
#include "app/collect/GroupIcons.h"
#include "app/collect/GroupTree.h"
#include "app/keywords/KWServices.h"
#include "app/shell/MsgService.h"
#include "app/shell/StringTable.h"
#include "engine/database/DBaser.h"

GroupEditor::GroupEditor(QTreeWidget& tree)
    : m_tv(tree)
{
}

void GroupEditor::setEngine(zentrel::DBaser* dbaser, KWServices* services, GroupPickMemory* memory)
{
    m_dbaser = dbaser;
    m_services = services;
    m_memory = memory;
}

bool GroupEditor::ready() const
{
    return m_dbaser && m_services;
}

bool GroupEditor::AddGroupPrompt(QTreeWidgetItem* parent)
{
    if (!ready())
        return false;
    // Prompt 159 is used under a parent and 171 at the top level; an answer of only spaces counts
    // as cancelled.
    const QString name = m_services->AskInput(StringTable::text(parent ? 159 : 171)).trimmed();
    if (name.isEmpty())
        return false;
    // The engine rebuilds the page while it adds the project's first group: hold keys, and add
    // the node only when the rebuild did not.
    const QString parentKey = GroupTree::key(parent);
    // Parent id 0 makes a top-level group.
    const int id = m_dbaser->AddGroup(name, parent ? GroupTree::tag(parent) : 0);
    QTreeWidgetItem* node = GroupTree::find(m_tv, GroupTree::keyOf(id));
    // The old parent pointer may point to a freed item after the rebuild, so it is looked up again
    // by key.
    parent = parent ? GroupTree::find(m_tv, parentKey) : nullptr;
    if (node == nullptr)
        node = GroupTree::addNode(m_tv, parent, id, name, GroupIcons::nodeIcon());
    if (parent)
        parent->setExpanded(true);
    GroupTree::select(m_tv, node);
    return true;
}

void GroupEditor::Rename()
{
    QTreeWidgetItem* node = GroupTree::selected(m_tv);
    if (node == nullptr || !ready())
        return;
    const QString key = GroupTree::key(node);
    const QString name =
        m_services->AskInput(StringTable::format(161, {node->text(0)}), {}, node->text(0))
            .trimmed();
    if (name.isEmpty())
        return;
    m_dbaser->UpdateGroup(GroupTree::tag(node), name);
    // The rename is shown only if the node still exists after the update.
    if ((node = GroupTree::find(m_tv, key)))
        node->setText(0, name);
}

bool GroupEditor::Remove()
{
    QTreeWidgetItem* node = GroupTree::selected(m_tv);
    if (node == nullptr || !ready())
        return false;
    // Only leaf groups can be removed; message 160 is shown otherwise.
    if (node->childCount() > 0) {
        m_services->ShowMsg(StringTable::text(160), MsgService::Exclamation);
        return false;
    }
    const QString key = GroupTree::key(node);
    const int id = GroupTree::tag(node);
    if (m_services->ShowMsg(StringTable::format(162, {node->text(0)}),
                            MsgService::YesNo | MsgService::Exclamation) != KWServices::Yes)
        return false;
    m_dbaser->RemoveGroup(id);
    // If the node is gone, find returns null and deleting null does nothing; deleting an item also
    // detaches it from the view.
    delete GroupTree::find(m_tv, key);
    return true;
}

bool GroupEditor::Move(QWidget* pickerOwner)
{
    QTreeWidgetItem* node = GroupTree::selected(m_tv);
    if (node == nullptr || !ready())
        return false;
    const QString key = GroupTree::key(node);
    const int id = GroupTree::tag(node);
    int picked = 0;
    {
        FMoveToGroup picker(pickerOwner);
        picker.init(m_services, m_dbaser, m_memory);
        // The moved group's id is passed as HiddenGroupId, so it is not offered as its own target.
        if (!picker.ShowPicker(StringTable::text(169), StringTable::text(170), false, picked, true,
                               id))
            return false;
    }
    // A picked value of 0 means the top level.
    m_dbaser->MoveGroup(id, picked);
    if ((node = GroupTree::find(m_tv, key)))
        placeMoved(node, picked);
    return true;
}

bool GroupEditor::MoveToRoot()
{
    QTreeWidgetItem* node = GroupTree::selected(m_tv);
    if (node == nullptr || !m_dbaser)
        return false;
    m_dbaser->MoveGroup(GroupTree::tag(node), 0);
    placeMoved(node, 0);
    return true;
}

void GroupEditor::placeMoved(QTreeWidgetItem* node, int newParentId)
{
    // With id 0, or a parent node that is not found, parent is null and the node goes to the top
    // level.
    QTreeWidgetItem* parent =
        newParentId > 0 ? GroupTree::find(m_tv, GroupTree::keyOf(newParentId)) : nullptr;
    {
        // The view's signals stay blocked while the node is taken out and reinserted. Only the
        // selection made afterwards is reported.
        const QSignalBlocker quiet(&m_tv);
        GroupTree::move(m_tv, node, parent);
    }
    GroupTree::select(m_tv, node);
}
