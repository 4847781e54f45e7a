/*
 * Checks LoggingGuard, which either runs a callable or takes an exception the caller caught and
 * writes at most one log entry per error through a writer made by writerOf. RecordingLog stands in
 * for the log so each test can compare the exact entries written. The guard carries a level, a
 * source and an other number that standard exceptions are logged under. Three forms are driven:
 * run, runCatchingAll, and the write and writeUnknown calls a caller makes after its own catch. A
 * real program log and a missing log are tried as well.
 */
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QFile>
#include <gtest/gtest.h>

#include "engine/platform/CLog.h"
#include "engine/platform/LoggingGuard.h"
#include "engine/platform/ZError.h"
#include "tests/support/TestSupport.h"

namespace {

using zentrel::LoggingGuard;

struct Entry {
    std::int32_t number;
    QString text;
    int level;
    QString source;

    // The defaulted comparison lets EXPECT_EQ compare whole vectors of entries.
    bool operator==(const Entry&) const = default;
};

// A log reached through a pointer, as the keyword pages reach theirs.
class RecordingLog {
public:
    void Write(std::int32_t number, const QString& text, int level, const QString& source)
    {
        entries.push_back({number, text, level, source});
    }

    std::vector<Entry> entries;
};

// Run and RunCatchingAll call the guard methods of those names; Write goes through handle below.
enum class Form { Run, RunCatchingAll, Write };

void throwZError()
{
    throw zentrel::ZError(zentrel::objectError(12), QStringLiteral("No such group. "),
                          QStringLiteral("engine"));
}

void throwStandard()
{
    throw std::runtime_error("disk full");
}

void throwUnknown()
{
    // Throws a type that is no exception class, to reach the catch-all paths.
    throw 7;
}

// The handled-error form writes what the caller caught.
void handle(const LoggingGuard& guard, void (*raise)())
{
    try {
        raise();
    } catch (const std::exception& error) {
        guard.write(error);
    } catch (...) {
        guard.writeUnknown();
    }
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(LoggingGuard, OneEntryPerError)
{
    const std::int32_t zerrorNumber = static_cast<std::int32_t>(zentrel::objectError(12));
    // The columns are case name, form, what to throw, the guard's other number, and the single
    // entry expected or none. Traced through the rows: a ZError keeps its own number, a standard
    // exception takes the other number (0 or kUnexpected), and an unknown throw writes 0 with
    // Unknown error whatever the other number is.
    const struct {
        const char* name;
        Form form;
        void (*raise)();
        std::int32_t otherNumber;
        std::optional<Entry> entry;
    } cases[] = {
        {"zerror", Form::Run, throwZError, 0, Entry{zerrorNumber, "No such group. ", 3, "src"}},
        {"zerror, all", Form::RunCatchingAll, throwZError, 0,
         Entry{zerrorNumber, "No such group. ", 3, "src"}},
        {"zerror, handled", Form::Write, throwZError, LoggingGuard::kUnexpected,
         Entry{zerrorNumber, "No such group. ", 3, "src"}},
        {"standard", Form::Run, throwStandard, 0, Entry{0, "disk full", 3, "src"}},
        {"standard, unexpected", Form::Run, throwStandard, LoggingGuard::kUnexpected,
         Entry{LoggingGuard::kUnexpected, "disk full", 3, "src"}},
        {"standard, handled", Form::Write, throwStandard, LoggingGuard::kUnexpected,
         Entry{LoggingGuard::kUnexpected, "disk full", 3, "src"}},
        {"unknown, all", Form::RunCatchingAll, throwUnknown, LoggingGuard::kUnexpected,
         Entry{0, "Unknown error", 3, "src"}},
        {"unknown, handled", Form::Write, throwUnknown, 0, Entry{0, "Unknown error", 3, "src"}},
        {"no error", Form::RunCatchingAll, [] {}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLog log;
        // Level 3 and source src reappear unchanged in every expected entry.
        const LoggingGuard guard(LoggingGuard::writerOf(&log), 3, QStringLiteral("src"),
                                 c.otherNumber);
        switch (c.form) {
        case Form::Run:
            EXPECT_NO_THROW(guard.run(c.raise));
            break;
        case Form::RunCatchingAll:
            EXPECT_NO_THROW(guard.runCatchingAll(c.raise));
            break;
        case Form::Write:
            handle(guard, c.raise);
            break;
        }
        const std::vector<Entry> expected =
            c.entry ? std::vector<Entry>{*c.entry} : std::vector<Entry>{};
        EXPECT_EQ(log.entries, expected);
    }
}

TEST(LoggingGuard, RunPassesOnWhatIsNoStandardException)
{
    RecordingLog log;
    const LoggingGuard guard(LoggingGuard::writerOf(&log), 4, QStringLiteral("src"));
    // run lets a throw that is no standard exception pass through and logs nothing; only
    // runCatchingAll absorbs it.
    EXPECT_THROW(guard.run(throwUnknown), int);
    EXPECT_TRUE(log.entries.empty());
}

TEST(LoggingGuard, WritesToTheProgramLog)
{
    const testsupport::TempHome home;
    const auto log = testsupport::openLog(home.path());
    LoggingGuard(LoggingGuard::writerOf(zentrel::CLogPtr(log)), 4, QStringLiteral("MMisc.Paste"),
                 LoggingGuard::kUnexpected)
        .run(throwStandard);
    const QString line = readText(home.file("short.log"));
    // The line must end with tab-separated level, number in hex, source and text, then the
    // newline.
    EXPECT_TRUE(line.endsWith(QStringLiteral("\t4\t0x8000FFFF\tMMisc.Paste\tdisk full\n")))
        << line.toStdString();
}

TEST(LoggingGuard, NoLogWritesNothing)
{
    for (void (*raise)() : {throwZError, throwStandard, throwUnknown}) {
        // A writer over a null log pointer and a default-constructed writer must both swallow
        // every kind of error without throwing.
        const LoggingGuard guard(LoggingGuard::writerOf(zentrel::CLogPtr()), 4,
                                 QStringLiteral("src"));
        EXPECT_NO_THROW(guard.runCatchingAll(raise));
        EXPECT_NO_THROW(handle(guard, raise));
        const LoggingGuard withoutWriter({}, 4, QStringLiteral("src"));
        EXPECT_NO_THROW(withoutWriter.runCatchingAll(raise));
    }
}
