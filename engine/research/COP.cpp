#include "engine/research/COP.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "engine/ComponentRegistration.h"
#include "engine/database/MParser.h"
#include "engine/platform/CAttributes.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/ZError.h"

namespace zentrel {

namespace {
const ComponentRegistration registration{"Zentrel.COP", [] { return std::make_unique<COP>(); }};

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

struct ContextDeleter {
    void operator()(htmlParserCtxt* context) const { htmlFreeParserCtxt(context); }
};

// The page's attributes are never read: the tree is built without them, which spares the
// memory and the time a tag with very many of them would take.
void startElementWithoutAttributes(void* context, const xmlChar* name, const xmlChar**)
{
    xmlSAX2StartElement(context, name, nullptr);
}

// The page handed to the parser a piece at a time. The parser checks each attribute of a tag
// against those before it, so a tag of very many attributes takes time that grows with their
// square; the array that holds them grows by doubling and is never shrunk. Once it has grown
// past room for 174 attributes, the page ends with the piece already handed over: a tag of more
// attributes than that is read at most one piece (some 4 KB) further.
struct PageReader {
    static constexpr int kAttributeSlots = 352;

    static int read(void* reader, char* buffer, int length)
    {
        auto* const self = static_cast<PageReader*>(reader);
        if (self->context->maxatts > kAttributeSlots)
            return 0;
        const auto size =
            static_cast<int>(std::min<qsizetype>(length, self->page.size() - self->position));
        std::memcpy(buffer, self->page.constData() + self->position, static_cast<size_t>(size));
        self->position += size;
        return size;
    }

    const QByteArray& page;
    const htmlParserCtxt* context;
    qsizetype position = 0;
};

// The page as an HTML document. The parser nests elements at most 256 deep: at a deeper
// element it stops, and the document holds what was read before it. Null when the parser
// made no document (an empty page).
Document parseHtml(const QByteArray& utf8)
{
    xmlInitParser();
    const std::unique_ptr<htmlParserCtxt, ContextDeleter> context(htmlNewParserCtxt());
    if (!context)
        throw ZError(kUnexpected, QStringLiteral("The page cannot be parsed."),
                     QStringLiteral("COP"));
    context->sax->startElement = &startElementWithoutAttributes;
    PageReader reader{utf8, context.get()};
    // The text is UTF-8 already, whatever the page declares.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NONET | HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC;
    return Document(htmlCtxtReadIO(context.get(), &PageReader::read, nullptr, &reader, nullptr,
                                   "UTF-8", options));
}

bool isElement(const xmlNode* node, const char* tag)
{
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), tag) == 0;
}

bool isElementIn(const xmlNode* node, std::initializer_list<const char*> tags)
{
    return std::any_of(tags.begin(), tags.end(),
                       [node](const char* tag) { return isElement(node, tag); });
}

// The first element of the tag in document order, depth first, among the nodes from `first`
// on and their descendants; the subtree of `removed` is not part of the document any more.
// Walked with a stack of its own, however deep the tree.
const xmlNode* FindTag(const xmlNode* first, const char* tag, const xmlNode* removed = nullptr)
{
    std::vector<const xmlNode*> pending;
    auto pushSiblings = [&pending](const xmlNode* node) {
        const std::size_t from = pending.size();
        for (; node; node = node->next)
            pending.push_back(node);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(from), pending.end());
    };
    pushSiblings(first);
    while (!pending.empty()) {
        const xmlNode* const current = pending.back();
        pending.pop_back();
        if (current == removed)
            continue;
        if (isElement(current, tag))
            return current;
        if (current->type == XML_ELEMENT_NODE)
            pushSiblings(current->children);
    }
    return nullptr;
}

// The page's table once its first form is gone, so a table inside that form is never taken.
const xmlNode* FindTable(const xmlNode* body)
{
    const xmlNode* form = FindTag(body, "form");
    if (!form)
        throw ZError(kObjectNotSet, QStringLiteral("The page has no form."), QStringLiteral("COP"));
    const xmlNode* table = FindTag(body, "table", form);
    if (!table)
        throw ZError(kObjectNotSet, QStringLiteral("The page has no table."),
                     QStringLiteral("COP"));
    return table;
}

void appendRowsOf(const xmlNode* parent, std::vector<const xmlNode*>& rows)
{
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (isElement(child, "tr"))
            rows.push_back(child);
    }
}

// The table's rows as a table element lists them: the head's, the bodies' and the table's own
// in document order, then the foot's; rows of nested tables are not the table's.
std::vector<const xmlNode*> rowsOf(const xmlNode* table)
{
    std::vector<const xmlNode*> rows;
    for (const xmlNode* child = table->children; child; child = child->next) {
        if (isElement(child, "thead"))
            appendRowsOf(child, rows);
    }
    for (const xmlNode* child = table->children; child; child = child->next) {
        if (isElement(child, "tr"))
            rows.push_back(child);
        else if (isElement(child, "tbody"))
            appendRowsOf(child, rows);
    }
    for (const xmlNode* child = table->children; child; child = child->next) {
        if (isElement(child, "tfoot"))
            appendRowsOf(child, rows);
    }
    return rows;
}

std::vector<const xmlNode*> cellsOf(const xmlNode* row)
{
    std::vector<const xmlNode*> cells;
    for (const xmlNode* child = row->children; child; child = child->next) {
        if (isElementIn(child, {"td", "th"}))
            cells.push_back(child);
    }
    return cells;
}

bool isBlock(const xmlNode* element)
{
    return isElementIn(element, {"p",  "div",   "li",  "ul",         "ol",   "dl",    "dt",
                                 "dd", "table", "tr",  "h1",         "h2",   "h3",    "h4",
                                 "h5", "h6",    "pre", "blockquote", "form", "center"});
}

void appendText(const xmlChar* utf8, QString& text)
{
    for (const QChar c : QString::fromUtf8(reinterpret_cast<const char*>(utf8))) {
        const bool space = c == QLatin1Char(' ') || c == QLatin1Char('\t') ||
                           c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
                           c == QLatin1Char('\f');
        if (!space)
            text.append(c);
        else if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')) &&
                 !text.endsWith(QLatin1Char('\n')))
            text.append(QLatin1Char(' '));
    }
}

void breakLine(QString& text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text.append(QLatin1Char('\n'));
}

// Rendered text of the element's content: white space collapsed to single blanks, a line
// break for <br> and between blocks, scripts and styles left out. Walked with a stack of its
// own, however deep the tree: each entry is an element and the next of its children to read.
void collectText(const xmlNode* element, QString& text)
{
    std::vector<std::pair<const xmlNode*, const xmlNode*>> open{{element, element->children}};
    while (!open.empty()) {
        auto& [node, next] = open.back();
        if (!next) {
            if (open.size() > 1 && isBlock(node))
                breakLine(text);
            open.pop_back();
            continue;
        }
        const xmlNode* const child = next;
        next = next->next;
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (child->content)
                appendText(child->content, text);
            continue;
        }
        if (child->type != XML_ELEMENT_NODE || isElementIn(child, {"script", "style"}))
            continue;
        if (isElement(child, "br")) {
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            text.append(QLatin1Char('\n'));
            continue;
        }
        if (isBlock(child))
            breakLine(text);
        open.emplace_back(child, child->children);
    }
}

QString innerText(const xmlNode* node)
{
    QString text;
    collectText(node, text);
    while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void readRow(const xmlNode* row, CAttributes& counts)
{
    const std::vector<const xmlNode*> cells = cellsOf(row);
    if (cells.size() != 2)
        return;
    const QString countText = MParser::TrimBlanks(innerText(cells[0]));
    if (countText.toLower() == QLatin1String("count"))
        return;
    const int count = COP::LeadingNumber(countText);
    const QString phrase = MParser::NormalizeKW(MParser::TrimBlanks(innerText(cells[1])));
    // A row without a phrase names no keyword.
    if (!phrase.isEmpty() && !counts.Exists(phrase))
        counts.Add(phrase, count);
}
} // namespace

COP::COP(QObject* parent)
    : QObject(parent)
{
}

COP::~COP() = default;

int COP::LeadingNumber(const QString& text)
{
    auto isDigit = [&text](qsizetype i) {
        return text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
    };
    qsizetype end = 0;
    if (end < text.size() && (text.at(end) == QLatin1Char('+') || text.at(end) == QLatin1Char('-')))
        ++end;
    bool point = false;
    while (end < text.size() && (isDigit(end) || (!point && text.at(end) == QLatin1Char('.')))) {
        point = point || text.at(end) == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    if (!ok)
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        throw ZError(kOverflow, QStringLiteral("Overflow"), QStringLiteral("COP"));
    return static_cast<int>(rounded);
}

void COP::ReadCounts(const QString& html, CAttributes& counts)
{
    if (html.contains(QLatin1String("No suggestions for <b>")))
        return;
    QByteArray utf8 = html.toUtf8();
    // A NUL character is no part of a page's text: browsers drop it, and the parser would take
    // it for the page's end.
    utf8.removeIf([](char c) { return c == '\0'; });
    const Document document = parseHtml(utf8);
    const xmlNode* table = FindTable(document ? document->children : nullptr);
    for (const xmlNode* row : rowsOf(table))
        readRow(row, counts);
}

CDataNode COP::Parse(const QString& HTML) const
{
    CDataNode result;
    LoggingGuard(LoggingGuard::writerOf(m_log), 4, QStringLiteral("COP.Parse"),
                 LoggingGuard::kUnexpected)
        .run([&] { ReadCounts(HTML, result.Attributes()); });
    return result;
}

} // namespace zentrel
