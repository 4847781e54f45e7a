/*
 * Checks the keyboard behaviour of the program's dialogs: which widget has the focus when each
 * dialog opens, the order in which Tab visits its widgets, and which button Enter presses. Each
 * Case names a dialog and has an open function that builds the dialog as its caller does and calls
 * a Visit while it is up. A case also gives the expected Tab walk by name, and either the
 * multi-line box where Enter must add a line or the one button that Enter in the first widget must
 * press. The test runs every case through tabWalk, turns the visited widgets into names with
 * nameOf, and presses Enter with buttonsPressedByEnter, which records clicks by button caption.
 */
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/collect/FImportFromCache.h"
#include "app/collect/FMoveToGroup.h"
#include "app/collect/GroupPickMemory.h"
#include "app/feedback/FAskQuestion.h"
#include "app/feedback/FMakeSuggestion.h"
#include "app/feedback/FReportBug.h"
#include "app/feedback/FSendInfo.h"
#include "app/feedback/FSendTestimonial.h"
#include "app/keywords/FAddKWs.h"
#include "app/keywords/FExportParams.h"
#include "app/keywords/FReorderWords.h"
#include "app/keywords/FReorderWordsL.h"
#include "app/keywords/TextLinesView.h"
#include "app/shell/FAbout.h"
#include "app/shell/FSingleTimeMsg.h"
#include "app/shell/InputBox.h"
#include "app/shell/MMain.h"
#include "app/shell/MsgScript.h"
#include "tests/app/keywords/KWProjectFixture.h"
#include "tests/app/keywords/KWTestDoubles.h"

namespace {

// A widget as the user tells it: a button's caption, else its control name or its label's.
QString nameOf(const QWidget* widget)
{
    // A null entry from tabWalk becomes this marker, so an unfinished walk shows in the compared
    // list.
    if (widget == nullptr)
        return QStringLiteral("(nothing)");
    // Ampersands mark mnemonic keys in Qt captions and are stripped, so "&Send" becomes "Send".
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().remove(QLatin1Char('&')).trimmed();
    // A widget with an object name is named by it, as the expected lists do with names such as
    // txtName.
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    // An unnamed field is named by the label whose buddy it is, looked for in the whole window.
    for (const QLabel* label : widget->window()->findChildren<QLabel*>()) {
        if (label->buddy() == widget)
            return label->text().remove(QLatin1Char('&')).trimmed();
    }
    // The last resort is the class name, such as QLineEdit, which makes an unexpected widget easy
    // to spot in a failing comparison.
    return QString::fromLatin1(widget->metaObject()->className());
}

// Shows the dialog and walks it with Tab from the widget that has the focus once it is up,
// until the focus comes back there: the widgets in the order visited, the first one first; a
// null entry ends a walk that does not come back.
std::vector<QWidget*> tabWalk(QDialog& dialog)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Key clicks only move the focus in the active window. If the dialog never becomes active, the
    // walk is a lone null entry.
    if (!QTest::qWaitForWindowActive(&dialog))
        return {nullptr};
    QWidget* const first = QApplication::focusWidget();
    std::vector<QWidget*> walked{first};
    // The 40 limit ends a cycle that never comes back to the first widget. A null current, meaning
    // the focus was lost, ends the loop too.
    for (QWidget* current = first; current != nullptr && walked.size() <= 40;) {
        QTest::keyClick(current, Qt::Key_Tab);
        QWidget* const next = QApplication::focusWidget();
        // Coming back to the first widget closes the walk, and that widget is not repeated at the
        // end.
        if (next == first)
            return walked;
        if (next == current)
            break; // Tab stays where it is
        walked.push_back(next);
        current = next;
    }
    // Reached when Tab stays put, the focus is lost or 40 steps pass. The names then end with
    // "(nothing)" and cannot equal an expected order.
    walked.push_back(nullptr);
    return walked;
}

QStringList namesOf(const std::vector<QWidget*>& widgets)
{
    QStringList names;
    for (const QWidget* widget : widgets)
        names << nameOf(widget);
    return names;
}

// The buttons that Enter in each widget presses, the pressed ones by name.
QStringList buttonsPressedByEnter(QDialog& dialog, const std::vector<QWidget*>& fields)
{
    QStringList pressed;
    // Every connection uses this local object as its context, so all of them end when the function
    // returns and no later click writes into pressed.
    const QObject listening;
    // Every push button is watched, so a press of any of them is caught, not only the expected
    // one.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        QObject::connect(button, &QPushButton::clicked, &listening,
                         [&pressed, button] { pressed << nameOf(button); });
    for (QWidget* field : fields) {
        // Once Enter has pressed a button that hides the dialog, the remaining fields get no
        // Enter.
        if (field != nullptr && dialog.isVisible()) {
            // The focus is set directly rather than by tabbing, so each field gets its Enter even
            // when the Tab order is wrong.
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
        }
    }
    return pressed;
}

using Visit = std::function<void(QDialog&)>;

struct Case {
    // Label used in failure messages.
    const char* dialog;
    // Builds the dialog as its caller does and hands it to visit while it is up.
    std::function<void(const Visit&)> open;
    // Names as nameOf gives them.
    QStringList order; // the first widget first, the buttons last
    // The multi-line box, where Enter starts a new line; Enter in no field of its dialog presses
    // a button.
    const char* multiLine = nullptr;
    // Otherwise the button that Enter in the first widget presses, if any.
    const char* enterPresses = nullptr;
};

// For dialogs that need no setup. The dialog lives on the stack for the length of the visit.
template <class T> std::function<void(const Visit&)> plain()
{
    return [](const Visit& visit) {
        T dialog;
        visit(dialog);
    };
}

// The group picker as ShowPicker shows it, over a project with one group.
std::function<void(const Visit&)> picker(bool pickRank, bool moveGroupMode)
{
    // Each call builds a fresh project with one group, so the two picker cases share no database
    // state.
    return [pickRank, moveGroupMode](const Visit& visit) {
        kwtest::Project project;
        project.db->AddGroup(QStringLiteral("fruit"));
        kwtest::ScriptedServices services;
        // The services call onDialog while ShowPicker's dialog is up. Rejecting it after the visit
        // lets ShowPicker return, so the open function ends.
        services.onDialog = [&visit](QDialog& dialog) {
            visit(dialog);
            dialog.reject();
        };
        GroupPickMemory memory;
        FMoveToGroup dialog;
        dialog.init(&services, project.db.get(), &memory);
        // These receive the picker's results, which no check reads.
        int picked = 0;
        int rank = 0;
        dialog.ShowPicker(QStringLiteral("Move"), QStringLiteral("Group:"), pickRank, picked,
                          moveGroupMode, 0, &rank);
    };
}

std::vector<Case> cases()
{
    // The shared tail of the five feedback dialogs, whose buttons come after their fields.
    const QStringList feedbackButtons{QStringLiteral("Send"), QStringLiteral("Cancel")};
    return {
        {"FAskQuestion", plain<FAskQuestion>(),
         QStringList{"txtName", "txtEmail", "txtQuestion"} + feedbackButtons, "txtQuestion"},
        {"FMakeSuggestion", plain<FMakeSuggestion>(),
         QStringList{"txtName", "txtEmail", "txtSuggestion"} + feedbackButtons, "txtSuggestion"},
        {"FReportBug", plain<FReportBug>(),
         QStringList{"txtName", "txtEmail", "txtBug"} + feedbackButtons, "txtBug"},
        {"FSendTestimonial", plain<FSendTestimonial>(),
         QStringList{"txtName", "txtEmail", "txtLocation", "txtTestimonial",
                     "May we use your first name and location ?"} +
             feedbackButtons,
         "txtTestimonial"},
        {"FSendInfo", plain<FSendInfo>(), QStringList{"txtReason"} + feedbackButtons, "txtReason"},
        {"FAddKWs",
         [](const Visit& visit) {
             FAddKWs dialog;
             dialog.init(nullptr, QStringLiteral("blue widgets"));
             visit(dialog);
         },
         {"txtKWs", "Set rank for added keywords to:", "Who Knows?", "Paste", "OK", "Cancel"},
         "txtKWs"},
        {"FExportParams",
         [](const Visit& visit) {
             kwtest::ScriptedServices services;
             FExportParams dialog(&services);
             dialog.init({{QStringLiteral("blue"), QStringLiteral("1.0"), QString(),
                           QStringLiteral("  1.0")}},
                         &services, QStringLiteral("p.vxp"));
             visit(dialog);
         },
         {"Keyword", "Searches Count", "Relevancy", "Score", "First Row Contains Field Names",
          "Tab", "txtCustomDelimiter", "cboTextQualifier", "txtPreview", "OK", "Cancel", "Copy",
          "Report"},
         nullptr,
         "OK"},
        {"FReorderWords",
         [](const Visit& visit) {
             FReorderWords dialog;
             dialog.init(nullptr, QStringLiteral("a b c"), nullptr, QString());
             visit(dialog);
         },
         {"lv", "OK", "Cancel"},
         nullptr,
         "OK"},
        {"FReorderWordsL",
         [](const Visit& visit) {
             FReorderWordsL dialog;
             dialog.init(nullptr, QStringLiteral("a b c d"), nullptr, QString());
             visit(dialog);
         },
         {"lv", "Make First", "Move Up", "Move Down", "Make Last", "OK", "Cancel"},
         nullptr,
         "OK"},
        {"FImportFromCache",
         [](const Visit& visit) {
             FImportFromCache dialog;
             visit(dialog);
         },
         {"txtFilter", "Apply", "Include Banned Keywords", "lvCache", "Select All", "Clear All",
          "Pick ->", "<- Undo", "lvSelected", "OK", "Cancel"}},
        // OK waits for a rank, so neither Tab nor Enter reaches it yet.
        {"FMoveToGroup with rank", picker(true, false), QStringList{"tv", "Who Knows?", "Cancel"},
         nullptr, nullptr},
        {"FMoveToGroup moving a group",
         picker(false, true),
         {"tv", "Move to Root", "OK", "Cancel"},
         nullptr,
         "OK"},
        {"InputBox",
         [](const Visit& visit) {
             InputBox dialog;
             dialog.init(QStringLiteral("Quintara Keywords"), QStringLiteral("Name:"),
                         QStringLiteral("fruit"));
             visit(dialog);
         },
         {"txtValue", "OK", "Cancel"},
         nullptr,
         "OK"},
        {"FAbout", plain<FAbout>(), {"OK"}, nullptr, "OK"},
        {"FSingleTimeMsg",
         plain<FSingleTimeMsg>(),
         {"Do not show this message again.", "OK"},
         nullptr,
         "OK"},
    };
}

} // namespace

TEST(DialogFocus, EveryDialogOpensInItsFirstFieldAndTabWalksInReadingOrder)
{
    MsgScript script;
    // Global defaults are fixed before any dialog is built, so every run of the cases sees the
    // same values.
    MMain::DefaultSetRank = true;
    MMain::DefaultRank = 4;
    for (const Case& c : cases()) {
        QStringList walked;
        QStringList pressed;
        QString multiLineText;
        c.open([&](QDialog& dialog) {
            const std::vector<QWidget*> chain = tabWalk(dialog);
            walked = namesOf(chain);
            if (c.multiLine == nullptr) {
                // Without a multi-line box only the first widget of the walk gets Enter, and the
                // result is compared with enterPresses.
                pressed = buttonsPressedByEnter(dialog, {chain.front()});
                return;
            }
            std::vector<QWidget*> fields;
            // Every widget of the walk that is not a push button gets Enter, the multi-line box
            // included. Null entries pass this filter, but buttonsPressedByEnter skips them.
            std::copy_if(chain.begin(), chain.end(), std::back_inserter(fields),
                         [](QWidget* w) { return qobject_cast<QPushButton*>(w) == nullptr; });
            pressed = buttonsPressedByEnter(dialog, fields);
            // The box is read inside the visit while the dialog still exists. Enter there must
            // have added a newline.
            if (const auto* box = dialog.findChild<QPlainTextEdit*>(QLatin1String(c.multiLine)))
                multiLineText = box->toPlainText();
        });
        EXPECT_EQ(walked, c.order) << c.dialog;
        if (c.multiLine != nullptr) {
            // In a dialog with a multi-line box, Enter in no field may press any button.
            EXPECT_EQ(pressed, QStringList()) << c.dialog << ": Enter in a field";
            EXPECT_TRUE(multiLineText.contains(QLatin1Char('\n')))
                << c.dialog << ": Enter in " << c.multiLine;
        } else {
            // An empty list is expected when the case names no button, as for the picker that
            // still waits for a rank.
            EXPECT_EQ(pressed, c.enterPresses ? QStringList{QString::fromLatin1(c.enterPresses)}
                                              : QStringList())
                << c.dialog << ": Enter in the first widget";
        }
    }
}
