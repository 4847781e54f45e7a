/*
 * Test doubles for the keyword pages' three collaborators. ScriptedServices answers boxes,
 * prompts, dialogs and settings from public queues and maps, but writes files for real.
 * MemoryStore keeps keywords and their group sets in a vector and filters and orders them by rules
 * of its own. PagesOwner stands in for the main window: it records refreshes, panel updates, group
 * picks and collect requests, and forwards refreshes and rank mode to the ucKW pages in its tab
 * map. Tests fill the queues before acting and read the recorded vectors afterwards. An empty
 * queue falls back to a fixed default answer.
 */
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <ostream>

#include <QDialog>
#include <QFile>
#include <QHash>
#include <QSet>

#include "app/keywords/KWOwner.h"
#include "app/keywords/KWServices.h"
#include "app/keywords/KWStore.h"
#include "app/keywords/ucKW.h"
#include "engine/platform/ZError.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kwtest {

// Boxes, dialogs and settings answered from a script; files are real.
class ScriptedServices final : public KWServices {
public:
    // One entry per Write call, kept in call order so a test can search it by source.
    struct LogEntry {
        std::int32_t number;
        QString text;
        int level;
        QString source;
    };
    // The prompt and style of one ShowMsg call. The title argument is not kept.
    struct Shown {
        QString prompt;
        int style;
    };

    std::vector<LogEntry> log;
    std::vector<Shown> messages;
    std::vector<QString> prompts;
    std::deque<int> msgAnswers; // default OK
    std::deque<QString> inputs; // default empty
    // The default closes every dialog as rejected, so ExecDialog reports Rejected unless a test
    // replaces the handler.
    std::function<void(QDialog&)> onDialog = [](QDialog& d) { d.reject(); };
    std::deque<bool> singleTimeAnswers;
    int singleTimeShown = 0;
    QString saveAs;
    QString clipboard;
    QString tempFolder;
    QStringList opened;
    std::map<QString, QString> settings;
    // How many WriteFile calls must still fail before writes reach the disk.
    int failWrites = 0;

    void Write(std::int32_t number, const QString& text, int level, const QString& source) override
    {
        log.push_back({number, text, level, source});
    }
    // Records the box and then answers from the front of msgAnswers, or with OK once the queue is
    // empty.
    int ShowMsg(const QString& prompt, int style, const QString&) override
    {
        messages.push_back({prompt, style});
        if (msgAnswers.empty())
            return OK;
        const int answer = msgAnswers.front();
        msgAnswers.pop_front();
        return answer;
    }
    // Records the prompt and keeps only the latest default text. An empty queue answers with an
    // empty string, the same as a blank entry.
    QString AskInput(const QString& prompt, const QString&, const QString& defaultText) override
    {
        prompts.push_back(prompt);
        lastDefault = defaultText;
        if (inputs.empty())
            return {};
        QString answer = inputs.front();
        inputs.pop_front();
        return answer;
    }
    QString lastDefault;
    // Shows the dialog so its widgets count as visible while the handler works on it. The handler
    // runs synchronously, with no event loop, and the return value is whatever result its accept
    // or reject set.
    int ExecDialog(QDialog& dialog) override
    {
        dialog.show();
        onDialog(dialog);
        dialog.hide();
        return dialog.result();
    }
    // Counts every showing. The answer says whether the box's tick was set, and defaults to false,
    // meaning "show again".
    bool ShowSingleTimeMsg(QWidget*, const QString& text) override
    {
        ++singleTimeShown;
        lastSingleTime = text;
        if (singleTimeAnswers.empty())
            return false;
        const bool ticked = singleTimeAnswers.front();
        singleTimeAnswers.pop_front();
        return ticked;
    }
    QString lastSingleTime;
    // Returns saveAs as set by the test, which is empty by default.
    QString SaveFileName(QWidget*, const QString&) override { return saveAs; }
    // Builds names from a counter, not the file system. With tempFolder "/t", the first call for
    // "vx" and "html" gives "/t/vx1.html" and the next gives "/t/vx2.html".
    QString TempFileName(const QString& prefix, const QString& extension) override
    {
        return tempFolder + QLatin1Char('/') + prefix + QString::number(++tempCount) +
               QLatin1Char('.') + extension;
    }
    int tempCount = 0;
    // The first failWrites calls throw "Disk full" without touching the disk. After that the file
    // is truncated and written as UTF-8, and ZError is thrown if it cannot be opened.
    void WriteFile(const QString& path, const QString& text) override
    {
        if (failWrites > 0) {
            --failWrites;
            throw zentrel::ZError(zentrel::objectError(1), QStringLiteral("Disk full"), "test");
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw zentrel::ZError(zentrel::objectError(2), file.errorString(), "test");
        file.write(text.toUtf8());
    }
    void OpenInBrowser(const QString& path, const QString&) override { opened << path; }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    // The key and name are concatenated into one map key, so tests look settings up as key + name,
    // for example ProgramKey() followed by the setting name.
    bool ReadString(const QString& key, const QString& name, QString& value) override
    {
        const auto it = settings.find(key + name);
        if (it == settings.end())
            return false;
        value = it->second;
        return true;
    }
    void WriteString(const QString& key, const QString& name, const QString& value) override
    {
        settings[key + name] = value;
    }
    // Numbers are stored as text. A stored value that is not a number still reads as true, with 0
    // as the value.
    bool ReadLong(const QString& key, const QString& name, std::int32_t& value) override
    {
        QString text;
        if (!ReadString(key, name, text))
            return false;
        value = text.toInt();
        return true;
    }
    void WriteLong(const QString& key, const QString& name, std::int32_t value) override
    {
        WriteString(key, name, QString::number(value));
    }
    // True if any log entry came from the given source.
    bool logged(const QString& source) const
    {
        return std::any_of(log.begin(), log.end(),
                           [&](const LogEntry& e) { return e.source == source; });
    }
};

// A keyword store in memory with the store's orders.
class MemoryStore final : public KWStore {
public:
    // A keyword's record together with the ids of the groups it belongs to.
    struct Row {
        KWRecord record;
        QSet<int> groups;
    };
    std::vector<Row> rows;
    QString fileName = QStringLiteral("/projects/test.vxp");
    int fetches = 0;

    int add(const QString& kw, int searches, int relevancy)
    {
        // The id is one more than the row count at the moment of the call, so the first three adds
        // get ids 1, 2 and 3.
        const int id = static_cast<int>(rows.size()) + 1;
        rows.push_back({{id, kw, searches, relevancy}, {}});
        return id;
    }
    Row* find(int id)
    {
        for (Row& row : rows)
            if (row.record.id == id)
                return &row;
        return nullptr;
    }
    // Selection first. A group query takes that group's rows with relevancy above 0. Otherwise raw
    // takes negative relevancy, kept takes positive relevancy (ungrouped only when excludeGrouped
    // is set), and banned takes 0. Then ordering: kept lists outside a group go by relevancy
    // descending, then searches descending, then id. For example (id 1, rel 2, 100), (id 2, rel 5,
    // 10), (id 3, rel 2, 100) come out as 2, 1, 3. The result is cut at maxCount unless all is
    // set.
    KWRecords getKWsEx(const Query& query) override
    {
        // Counts calls so tests can tell how many pages reloaded after a signal.
        ++fetches;
        std::vector<const Row*> picked;
        for (const Row& row : rows) {
            const int r = row.record.relevancy;
            bool take = false;
            if (query.forGroup)
                take = row.groups.contains(query.groupId) && r > 0;
            else if (query.kind == kwk_raw)
                take = r < 0;
            else if (query.kind == kwk_kws)
                take = r > 0 && (!query.excludeGrouped || row.groups.isEmpty());
            else if (query.kind == kwk_banned)
                take = r == 0;
            if (take)
                picked.push_back(&row);
        }
        // stable_sort with id as the last key gives equal rows a fixed order.
        std::stable_sort(picked.begin(), picked.end(), [&](const Row* a, const Row* b) {
            if (query.kind == kwk_kws && !query.forGroup &&
                a->record.relevancy != b->record.relevancy)
                return a->record.relevancy > b->record.relevancy;
            if (a->record.searches != b->record.searches)
                return a->record.searches > b->record.searches;
            return a->record.id < b->record.id;
        });
        KWRecords result;
        for (const Row* row : picked) {
            if (!query.all && static_cast<int>(result.size()) >= query.maxCount)
                break;
            result.push_back(row->record);
        }
        return result;
    }
    // Unknown ids are skipped, but every call is recorded, including one with an empty id list.
    void SetRelevancy(const QList<int>& ids, int relevancy) override
    {
        for (const int id : ids)
            if (Row* row = find(id))
                row->record.relevancy = relevancy;
        setRelevancyCalls.push_back({ids, relevancy});
    }
    std::vector<std::pair<QList<int>, int>> setRelevancyCalls;
    void DeleteKWs(const QList<int>& ids) override
    {
        // Rows whose id is in the list are removed, together with their group sets.
        std::erase_if(rows, [&](const Row& row) { return ids.contains(row.record.id); });
    }
    bool updateResult = true;
    // Records the text and answers with updateResult, which tests can set to false.
    bool UpdateKW(const QString& kw) override
    {
        updated << kw;
        return updateResult;
    }
    QStringList updated;
    void AddToGroup(const QList<int>& ids, int groupId) override
    {
        for (const int id : ids)
            if (Row* row = find(id))
                row->groups.insert(groupId);
    }
    // Each row leaves the source group and joins the target, whether or not it was in the source.
    void MoveToGroup(const QList<int>& ids, int from, int to) override
    {
        for (const int id : ids)
            if (Row* row = find(id)) {
                row->groups.remove(from);
                row->groups.insert(to);
            }
    }
    void RemoveFromGroup(const QList<int>& ids, int groupId) override
    {
        for (const int id : ids)
            if (Row* row = find(id))
                row->groups.remove(groupId);
    }
    QString ProjectDBFilename() const override { return fileName; }
    // An exact string comparison with fileName, with no path normalisation.
    bool HoldsFile(const QString& path) const override { return path == fileName; }
};

// The main window's side: tabs mapped to pages.
class PagesOwner : public KWOwner {
public:
    // Tab number to page. Only tabs in this map have a page to refresh.
    std::map<int, ucKW*> tabs;
    std::vector<int> refreshed;
    QString panel1Text;
    QIcon panel1;
    // The two icons are built from pixmaps of different sizes, so their cache keys differ and a
    // test can tell which one reached the panel.
    QIcon saved = QIcon(QPixmap(4, 4));
    QIcon attention = QIcon(QPixmap(8, 8));
    std::deque<std::pair<int, int>> picks; // group, relevancy; empty: cancelled
    std::vector<QString> pickCaptions;
    QStringList collected;
    std::vector<std::pair<QString, int>> openedSE;
    bool advanced = false;

    // Every request is recorded, including tabs with no page, so tests can check the order of
    // refreshes.
    void RefreshTab(int tab) override
    {
        refreshed.push_back(tab);
        if (const auto it = tabs.find(tab); it != tabs.end())
            it->second->Refresh();
    }
    // Applies the mode to every mapped page, as a page's own checkbox expects the main window to
    // do.
    void SetRankMode(bool on) override
    {
        advanced = on;
        for (auto& [tab, page] : tabs)
            page->SetRankMode(on);
    }
    QIcon Panel1Picture() const override { return saved; }
    QIcon Panel4Picture() const override { return attention; }
    void SetPanel1(const QString& text, const QIcon& picture) override
    {
        panel1Text = text;
        panel1 = picture;
    }
    // Records the caption before answering. An empty queue means the user cancelled.
    bool PickGroup(QWidget*, const QString& caption, const QString&, bool, int& group,
                   int& relevancy) override
    {
        pickCaptions.push_back(caption);
        if (picks.empty())
            return false;
        group = picks.front().first;
        relevancy = picks.front().second;
        picks.pop_front();
        return true;
    }
    void Collect(const QString& command) override { collected << command; }
    // The "SER:" prefix separates these requests from plain Collect commands in the same list.
    void CollectBySelectedKeyword(const QString& kw) override
    {
        collected << QStringLiteral("SER:") + kw;
    }
    // Records the keyword and engine number exactly as the page passes them.
    void OpenSERForKW(const QString& kw, int engine) override { openedSE.push_back({kw, engine}); }
};

} // namespace kwtest
