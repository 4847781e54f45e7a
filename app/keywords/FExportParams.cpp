/*
 * Dialog that sets how the keyword table is exported: columns, delimiter, text qualifier and a
 * header row. Every change rebuilds a preview with KWExportText::build, which OK, Copy and the
 * report share. storedChoices pairs each setting with a way to show a value on its control and one
 * to read the control's current value. The constructor reads the settings through it and the
 * destructor writes them back. init must supply the table before the dialog shows, because no
 * preview is built before the first showing.
 */
#include "app/keywords/FExportParams.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/keywords/KWLog.h"
#include "app/keywords/KWReport.h"
#include "app/keywords/KWServices.h"
#include "app/keywords/TextLinesView.h"
#include "app/shell/WaitCursor.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/Settings.h"
#include "engine/platform/ZError.h"

namespace {

// The qualifier entry that stands for no qualifier: options() turns it into an empty string. The
// setting stores it as this text.
const QString kNone = QStringLiteral("{none}");

// The delimiters of the first four options.
const std::array<QString, 4> kFixedDelimiters{QStringLiteral("\t"), QStringLiteral(";"),
                                              QStringLiteral(","), QStringLiteral(" ")};

// The stored form of a check box; storedChoices reads it back ignoring case.
QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

FExportParams::FExportParams(KWServices* services, QWidget* parent)
    : QDialog(parent)
    , m_services(services)
{
    setWindowTitle(QStringLiteral("Export Options"));
    buildControls();
    // m_loading keeps RefreshPreview out while stored values are shown. Connections are made only
    // afterwards, so loading the settings builds no preview.
    m_loading = true;
    readSettings();
    m_loading = false;
    connectControls();
}

FExportParams::~FExportParams()
{
    // Runs however the dialog ended, so the choices are kept after Cancel as well as after OK.
    writeSettings();
}

QString FExportParams::SettingsKey()
{
    return zentrel::Settings::exportKey();
}

void FExportParams::buildControls()
{
    // Made in Tab order: the choices, the preview, then the buttons.
    auto* choices = new QVBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Choose the data you want to export:"), this));
    choices->addLayout(buildColumnsBox());
    choices->addWidget(
        new QLabel(QStringLiteral("Choose the delimiter that separates your fields:"), this));
    choices->addLayout(buildDelimiterBox());

    m_txtPreview = new TextLinesView(this);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_txtPreview->setObjectName(QStringLiteral("txtPreview"));
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCopy = new QPushButton(QStringLiteral("Co&py"), this);
    m_cmdReport = new QPushButton(QStringLiteral("&Report"), this);
    // OK is the default button, so Enter presses it.
    m_cmdOK->setDefault(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_cmdOK, m_cmdCancel, m_cmdCopy, m_cmdReport})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(choices, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Preview:"), this));
    layout->addWidget(m_txtPreview, 1);
    resize(520, 460);
}

QLayout* FExportParams::buildColumnsBox()
{
    m_chkKW = new QCheckBox(QStringLiteral("&Keyword"), this);
    m_chkSearchs = new QCheckBox(QStringLiteral("&Searches Count"), this);
    m_chkRelevancy = new QCheckBox(QStringLiteral("&Relevancy"), this);
    m_chkScore = new QCheckBox(QStringLiteral("Sco&re"), this);
    m_chkFieldNames = new QCheckBox(QStringLiteral("First &Row Contains Field Names"), this);
    m_chkKW->setObjectName(QStringLiteral("chkKW"));
    m_chkSearchs->setObjectName(QStringLiteral("chkSearchs"));
    m_chkRelevancy->setObjectName(QStringLiteral("chkRelevancy"));
    m_chkScore->setObjectName(QStringLiteral("chkScore"));
    m_chkFieldNames->setObjectName(QStringLiteral("chkFieldNames"));
    auto* grid = new QGridLayout;
    grid->addWidget(m_chkKW, 0, 0);
    grid->addWidget(m_chkSearchs, 0, 1);
    grid->addWidget(m_chkRelevancy, 1, 0);
    grid->addWidget(m_chkScore, 1, 1);
    grid->addWidget(m_chkFieldNames, 2, 0, 1, 2);
    return grid;
}

QLayout* FExportParams::buildDelimiterBox()
{
    const char* const captions[] = {"&Tab", "Se&micolon", "&Comma", "S&pace", "&Other:"};
    auto* group = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    // Index i goes to row i / 3, column i % 3. Tab, Semicolon and Comma fill row 0. Space and
    // Other go to row 1 at columns 0 and 1, which leaves column 2 for the custom box beside Other.
    for (int i = 0; i < 5; ++i) {
        m_optDel[static_cast<std::size_t>(i)] =
            new QRadioButton(QString::fromLatin1(captions[i]), this);
        group->addButton(optDel(i), i);
        grid->addWidget(optDel(i), i / 3, i % 3);
    }
    grid->addWidget(m_txtCustomDelimiter = new QLineEdit(this), 1, 2);
    m_txtCustomDelimiter->setObjectName(QStringLiteral("txtCustomDelimiter"));
    // A custom delimiter is a single character or nothing.
    m_txtCustomDelimiter->setMaxLength(1);
    m_txtCustomDelimiter->setMaximumWidth(40);

    m_cboTextQualifier = new QComboBox(this);
    m_cboTextQualifier->setObjectName(QStringLiteral("cboTextQualifier"));
    // Editable, so any typed qualifier is used as it stands; only the text kNone means none.
    m_cboTextQualifier->setEditable(true);
    m_cboTextQualifier->addItems({QStringLiteral("'"), QStringLiteral("\""), kNone});
    auto* label = new QLabel(QStringLiteral("Text &Qualifier:"), this);
    label->setBuddy(m_cboTextQualifier);
    grid->addWidget(label, 2, 0);
    grid->addWidget(m_cboTextQualifier, 2, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

void FExportParams::connectControls()
{
    for (QCheckBox* box : {m_chkKW, m_chkSearchs, m_chkRelevancy, m_chkScore, m_chkFieldNames})
        connect(box, &QCheckBox::toggled, this, &FExportParams::RefreshPreview);
    // Switching options toggles one off and another on; reacting only to "on" builds the preview
    // once per switch.
    for (QRadioButton* option : m_optDel)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RefreshPreview();
        });
    // Choosing Other puts the cursor in its box, ready for the character.
    connect(optDel(4), &QRadioButton::clicked, m_txtCustomDelimiter,
            [this] { m_txtCustomDelimiter->setFocus(); });
    connect(m_txtCustomDelimiter, &QLineEdit::textChanged, this, &FExportParams::RefreshPreview);
    connect(m_cboTextQualifier, &QComboBox::currentTextChanged, this,
            &FExportParams::RefreshPreview);
    connect(m_cmdOK, &QPushButton::clicked, this, &FExportParams::accept);
    connect(m_cmdCancel, &QPushButton::clicked, this, &FExportParams::reject);
    connect(m_cmdCopy, &QPushButton::clicked, this, &FExportParams::Copy);
    connect(m_cmdReport, &QPushButton::clicked, this, [this] {
        // The report runs under a LoggingGuard on m_log's writer, at level 4, under the button's
        // name.
        zentrel::LoggingGuard(zentrel::LoggingGuard::writerOf(m_log), 4,
                              QStringLiteral("FExportParams.cmdReport_Click"))
            .run([this] { Report(); });
    });
}

void FExportParams::init(KWExportTable table, KWLog* log, const QString& projectFileName)
{
    m_table = std::move(table);
    m_log = log;
    m_projectFileName = projectFileName;
}

QString FExportParams::Delimiter() const
{
    // Options 0 to 3 map in order onto kFixedDelimiters. Otherwise the custom box's text is used,
    // even when Other is chosen and the box is empty.
    for (int i = 0; i < 4; ++i)
        if (optDel(i)->isChecked())
            return kFixedDelimiters.at(static_cast<std::size_t>(i));
    return m_txtCustomDelimiter->text();
}

KWExportText::Options FExportParams::options() const
{
    KWExportText::Options options;
    options.keyword = m_chkKW->isChecked();
    options.searches = m_chkSearchs->isChecked();
    options.relevancy = m_chkRelevancy->isChecked();
    options.score = m_chkScore->isChecked();
    options.fieldNames = m_chkFieldNames->isChecked();
    options.delimiter = Delimiter();
    const QString qualifier = m_cboTextQualifier->currentText();
    options.qualifier = qualifier == kNone ? QString() : qualifier;
    return options;
}

void FExportParams::RefreshPreview()
{
    // No preview while stored values are being shown, or before the dialog has first been shown.
    if (m_loading || !m_active)
        return;
    const KWExportText::Options current = options();
    // With no column chosen, the preview is emptied and OK disabled; Copy then copies empty text.
    if (!KWExportText::anyColumn(current)) {
        m_preview.clear();
        m_txtPreview->clear();
        m_cmdOK->setEnabled(false);
        return;
    }
    m_cmdOK->setEnabled(true);
    const WaitCursor wait;
    try {
        // m_preview changes only when the build succeeds, so after a failure the box and Copy keep
        // the last good preview.
        m_preview = KWExportText::build(m_table, current);
        m_txtPreview->setText(m_preview);
    } catch (const std::exception& error) {
        // A failed build is written to the log at level 0, and the dialog stays open.
        zentrel::LoggingGuard(zentrel::LoggingGuard::writerOf(m_log), 0,
                              QStringLiteral("FExportParams.RefreshPreview"))
            .write(error);
    }
}

void FExportParams::Copy()
{
    m_services->SetClipboardText(m_preview);
}

QString FExportParams::Report()
{
    const WaitCursor wait;
    // The page comes from the whole table, not from the preview, so the column and delimiter
    // choices do not shape it.
    const QString page = KWReport::build(m_table, m_projectFileName, QDate::currentDate(),
                                         KWReport::builtInTemplates());
    // A new temporary HTML file each time; its path is returned once the browser has been asked to
    // open it.
    const QString path = m_services->TempFileName(QStringLiteral("vx"), QStringLiteral("html"));
    m_services->WriteFile(path, page);
    m_services->OpenInBrowser(path, QStringLiteral("FExportParams.cmdReport_Click"));
    return path;
}

void FExportParams::activate()
{
    // Called on every showing, so OKPressed only tells about the current showing.
    m_active = true;
    m_okPressed = false;
    RefreshPreview();
}

void FExportParams::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activate();
}

void FExportParams::accept()
{
    m_okPressed = true;
    QDialog::accept();
}

void FExportParams::reject()
{
    m_okPressed = false;
    QDialog::reject();
}

// The list's order is the order of reading and of writing. Each entry's functions capture this
// dialog's controls, so the list is rebuilt for each use.
std::vector<FExportParams::StoredChoice> FExportParams::storedChoices()
{
    using zentrel::Settings;
    const auto box = [](const zentrel::TextSetting& setting, QCheckBox* control) {
        return StoredChoice{
            setting,
            [control](const QString& value) {
                // A value neither True nor False, in any case, leaves the box as it was.
                if (value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
                    control->setChecked(true);
                else if (value.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
                    control->setChecked(false);
            },
            [control] { return trueFalse(control->isChecked()); }};
    };
    const auto showDelimiter = [this](const QString& value) {
        for (int i = 0; i < 4; ++i) {
            if (value == kFixedDelimiters.at(static_cast<std::size_t>(i))) {
                optDel(i)->setChecked(true);
                return;
            }
        }
        // Any other value selects Other and becomes its text; the box keeps only its first
        // character.
        optDel(4)->setChecked(true);
        m_txtCustomDelimiter->setText(value);
    };
    return {
        box(Settings::exportKeyword(), m_chkKW),
        box(Settings::exportSearches(), m_chkSearchs),
        box(Settings::exportRelevancy(), m_chkRelevancy),
        box(Settings::exportScore(), m_chkScore),
        {Settings::exportDelimiter(), showDelimiter, [this] { return Delimiter(); }},
        box(Settings::exportFieldNames(), m_chkFieldNames),
        {Settings::exportTextQualifier(),
         [this](const QString& value) { m_cboTextQualifier->setCurrentText(value); },
         [this] { return m_cboTextQualifier->currentText(); }},
    };
}

// Each control shows its default first, which a value absent, empty or not understood leaves.
void FExportParams::readSettings()
{
    for (const StoredChoice& choice : storedChoices()) {
        choice.show(choice.setting.absent());
        try {
            QString value;
            // A failed read or an empty value keeps the default just shown.
            if (m_services->ReadString(choice.setting.key(), choice.setting.name(), value) &&
                !value.isEmpty())
                choice.show(value);
        } catch (...) {
            // the dialog still opens, with the default for a value it cannot read
        }
    }
}

void FExportParams::writeSettings()
{
    for (const StoredChoice& choice : storedChoices()) {
        try {
            // Each control's value as it stands now, whatever the dialog's outcome.
            m_services->WriteString(choice.setting.key(), choice.setting.name(), choice.current());
        } catch (...) {
            // runs as the dialog goes: only a choice that cannot be stored is lost, not the others
        }
    }
}
