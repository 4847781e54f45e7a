// The suggestion-page parser on an ordinary page of 1 MiB and on hostile pages of 16 MiB, the
// download cap, each beside libxml2 alone building and freeing the tree of the same page.
// Run each case in a process of its own (--benchmark_filter) to read its peak memory, which the
// program prints last.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

#include <sys/resource.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QString>

#include "engine/platform/CAttributes.h"
#include "engine/platform/CDataNode.h"
#include "engine/research/COP.h"

namespace {

constexpr qsizetype kCap = 16 * 1024 * 1024;
const QByteArray kHead = "<html><head><title>Keyword Selector Tool</title></head><body>"
                         "<form action=\"/d/searchinventory/suggestion/\"><input name=term "
                         "value=\"red shoes\"><input type=submit></form>";

// Repeats `unit` after `head` as long as the page stays within `size`, then closes it.
QByteArray fill(const QByteArray& head, const std::function<QByteArray(int)>& unit,
                const QByteArray& tail, qsizetype size)
{
    QByteArray page = head;
    for (int i = 0;; ++i) {
        const QByteArray next = unit(i);
        if (page.size() + next.size() + tail.size() > size)
            break;
        page += next;
    }
    return page + tail;
}

// The service's page: a table of phrases with their counts.
QByteArray ordinary()
{
    return fill(
        kHead + "<p>Searches done in last month:</p><table border=\"0\">"
                "<tr><td><b>Count</b></td><td><b>Search Term</b></td></tr>",
        [](int i) -> QByteArray {
            return QByteArray("<tr><td>") + QByteArray::number(1000 + i % 9000) +
                   "</td><td><a href=\"/d/searchinventory/suggestion/?term=red+shoes+" +
                   QByteArray::number(i) + "\">red shoes " + QByteArray::number(i) +
                   "</a></td></tr>\n";
        },
        "</table></body></html>", 1024 * 1024);
}

// Elements opened and never closed, far beyond the parser's bound.
QByteArray deep()
{
    return fill(
        kHead, [](int) -> QByteArray { return QByteArray("<div>"); }, "", kCap);
}

// Empty elements side by side: as many nodes as a page of the cap can hold.
QByteArray wide()
{
    return fill(
        kHead + "<div>", [](int) -> QByteArray { return QByteArray("<b></b>"); }, "</div>", kCap);
}

// Elements of 100 attributes each.
QByteArray manyAttributes()
{
    return fill(
        kHead,
        [](int) -> QByteArray {
            QByteArray tag = "<p";
            for (int a = 0; a < 100; ++a)
                tag += " a" + QByteArray::number(a) + "=\"v\"";
            return tag + ">x</p>";
        },
        "", kCap);
}

// One element of 40,000 attributes: a page of 0.3 MiB, on which libxml2 alone takes seconds.
QByteArray oneTagOfManyAttributes()
{
    QByteArray page = kHead + "<div";
    for (int a = 0; a < 40000; ++a)
        page.append(" a").append(QByteArray::number(a)).append("=1");
    return page + ">x</div>";
}

// One element whose attributes fill the cap (no baseline: libxml2 alone would take hours).
QByteArray oneTagFillingTheCap()
{
    return fill(
        kHead + "<div", [](int a) -> QByteArray { return " a" + QByteArray::number(a) + "=1"; },
        ">x</div>", kCap);
}

// Each page is made when first asked for, so a run of one case holds that page alone.
const QByteArray& page(int which)
{
    static QByteArray pages[6];
    static QByteArray (*const makers[])() = {
        ordinary, deep, wide, manyAttributes, oneTagOfManyAttributes, oneTagFillingTheCap};
    if (pages[which].isEmpty())
        pages[which] = makers[which]();
    return pages[which];
}

const char* const kNames[] = {"ordinary 1 MiB",
                              "deep 16 MiB",
                              "wide 16 MiB",
                              "100 attributes a tag 16 MiB",
                              "one tag of 40,000 attributes",
                              "one tag filling 16 MiB"};

void BM_COPParse(benchmark::State& state)
{
    const QString html = QString::fromUtf8(page(static_cast<int>(state.range(0))));
    const zentrel::COP parser;
    for (auto _ : state) {
        const zentrel::CDataNode counts = parser.Parse(html);
        benchmark::DoNotOptimize(counts.Attributes().Count());
    }
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(state.iterations() * page(static_cast<int>(state.range(0))).size());
}

// The baseline: the same page, as UTF-8, parsed into a tree by libxml2 and freed.
void BM_LibxmlBaseline(benchmark::State& state)
{
    const QByteArray& utf8 = page(static_cast<int>(state.range(0)));
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NONET | HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC;
    for (auto _ : state) {
        xmlDoc* document = htmlReadMemory(utf8.constData(), static_cast<int>(utf8.size()), nullptr,
                                          "UTF-8", options);
        benchmark::DoNotOptimize(document);
        xmlFreeDoc(document);
    }
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(state.iterations() * utf8.size());
}

BENCHMARK(BM_COPParse)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmlBaseline)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    xmlInitParser();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %ld MiB\n", usage.ru_maxrss / 1024);
    return 0;
}
