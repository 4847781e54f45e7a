/*
 * Builds export tables of keyword rows (keyword, searches, relevancy name, score text), either
 * from the store for a page or from chosen grid rows. It also ranks the words used in a grid and
 * runs an export. The options dialog produces the text, then a save dialog picks the file and the
 * write is retried on request. Store tables are ordered by score, highest first, while grid tables
 * keep the row order given.
 */
#include "app/keywords/KWExporter.h"

#include <algorithm>

#include <QHash>

#include "app/keywords/FExportParams.h"
#include "app/keywords/KWGridModel.h"
#include "app/keywords/KWPageQuery.h"
#include "app/keywords/KWScore.h"
#include "app/keywords/KWServices.h"
#include "app/keywords/KWStore.h"
#include "app/keywords/MConst.h"
#include "app/shell/MsgService.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/ZError.h"

KWExportTable KWExporter::AllTable(KWStore& store, KWPageType pageType, int groupId)
{
    std::optional<KWStore::Query> query = KWPageQuery::For(pageType, groupId);
    if (!query)
        return {};
    query->all = true;
    return SortedTable(store.getKWsEx(*query));
}

KWExportRow KWExporter::RecordRow(const KWRecord& record)
{
    return {record.kw, KWScore::SearchesText(record.searches),
            MConst::RelevancyName(record.relevancy),
            KWScore::ScoreText(record.searches, record.relevancy)};
}

KWExportTable KWExporter::SortedTable(KWRecords records)
{
    struct Entry {
        std::int64_t score;
        std::size_t index;
    };
    // Indexes are sorted with their scores rather than the records, so each score is computed
    // once.
    std::vector<Entry> order;
    order.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        order.push_back({KWScore::Score(records[i].searches, records[i].relevancy), i});
    // stable_sort keeps ties in the records' order: scores 5, 9, 5 give rows 2, 1, 3.
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.score > b.score; });
    KWExportTable table;
    table.reserve(records.size());
    for (const Entry& entry : order)
        table.push_back(RecordRow(records[entry.index]));
    return table;
}

KWExportTable KWExporter::GridTable(const KWGridModel& model, const QList<int>& rows)
{
    KWExportTable table;
    table.reserve(static_cast<std::size_t>(rows.size()));
    for (const int row : rows) {
        const KWGridRow& r = model.rowAt(row);
        table.push_back({r.keyword, r.searchesText, r.relevancyName, r.scoreText});
    }
    return table;
}

QStringList KWExporter::UsedWords(const KWGridModel& model)
{
    struct Word {
        QString text;
        double sum;
    };
    std::vector<Word> words;
    QHash<QString, std::size_t> index; // case-blind, as the keyed collection compares keys
    for (int row = 0; row < model.rowCount(); ++row) {
        const KWGridRow& r = model.rowAt(row);
        // Each word adds the score of its row; a word twice in one keyword adds it twice.
        const double score = KWScore::LeadingNumber(r.scoreText);
        for (const QString& piece : r.keyword.split(QLatin1Char(' '))) {
            const QString word = piece.trimmed();
            // Single characters and the empty pieces left by repeated spaces are skipped.
            if (word.size() <= 1)
                continue;
            // Case-folded key: "SEO" and "seo" add to one sum, listed in the spelling met first.
            const QString key = word.toCaseFolded();
            const auto it = index.constFind(key);
            if (it != index.cend()) {
                words[it.value()].sum += score;
            } else {
                index.insert(key, words.size());
                words.push_back({word, score});
            }
        }
    }
    // Rows "red car" scoring 3 and "Red bike" scoring 2 give red 5, car 3, bike 2; equal sums keep
    // first-met order.
    std::stable_sort(words.begin(), words.end(),
                     [](const Word& a, const Word& b) { return a.sum > b.sum; });
    QStringList list;
    list.reserve(static_cast<qsizetype>(words.size()));
    for (const Word& word : words)
        list << word.text;
    return list;
}

void KWExporter::ExportWords(KWExportTable table, KWServices& services, QWidget* parent,
                             const QString& projectFileName, const KWStore* store)
{
    bool ok = false;
    QString text;
    {
        // The dialog lives in its own scope so it is destroyed before the save dialog appears.
        FExportParams dialog(&services, parent);
        dialog.init(std::move(table), &services, projectFileName);
        services.ExecDialog(dialog);
        ok = dialog.OKPressed();
        text = dialog.PreviewText();
    } // the dialog stores its settings as it goes
    if (ok)
        save(text, services, parent, store);
}

void KWExporter::save(const QString& text, KWServices& services, QWidget* parent,
                      const KWStore* store)
{
    const QString fileName = services.SaveFileName(parent, QStringLiteral("Text Document (*.txt)"));
    // An empty name ends the export without writing.
    if (fileName.isEmpty())
        return;
    // A file the store holds is refused before any write is tried.
    if (store != nullptr && store->HoldsFile(fileName)) {
        services.ShowMsg(QStringLiteral("File already open: '") + fileName + QStringLiteral("'. "),
                         MsgService::Exclamation);
        return;
    }
    // Each failed write is logged, then the user may retry the same file; any answer other than
    // Retry ends the export with the text unsaved.
    while (true) {
        try {
            services.WriteFile(fileName, text);
            return;
        } catch (const zentrel::ZError& e) {
            zentrel::LoggingGuard(zentrel::LoggingGuard::writerOf(&services), 4,
                                  QStringLiteral("ucKW.ExportWords"))
                .write(e);
            if (services.ShowMsg(e.description(), MsgService::RetryCancel |
                                                      MsgService::Exclamation) != KWServices::Retry)
                return;
        }
    }
}
