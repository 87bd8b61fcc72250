#include "platform/CrashReport.h"
#include "platform/Exceptions.h"
#include "ui/ExceptionDialog.h"
#include "ui/StyledFrames.h"
#include "support/TempDir.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavrolin {
namespace {

TEST(ExceptionDialog, RewritesInvalidMemoryAccesses)
{
    struct TCase {
        std::uintptr_t Code, Accessed;
        bool Write;
        const char* Module;
        const char* Expected;
    };
    const std::vector<TCase> Cases = {
        {0x401000, 0, false, "", "Invalid access to memory location. Read of NIL pointer."},
        {0x401000, 12, true, "libz.so", "Invalid access to memory location in module 'libz.so'. Write of NIL pointer."},
        {0, 0, false, "", "Invalid access to memory location. NIL function or method call."},
        {1023, 0x5000, false, "", "Invalid access to memory location. NIL function or method call."},
        {0x401000, 0x7ffe0000, true, "", "Invalid access to memory location: Write."},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(WithFinalPeriod(AccessViolationMessage(Case.Code, Case.Accessed, Case.Write,
                                                         QString::fromLatin1(Case.Module))),
                  QString::fromLatin1(Case.Expected));
}

TEST(ExceptionDialog, PeriodOnlyAfterCharactersAbovePeriod)
{
    EXPECT_EQ(WithFinalPeriod(QStringLiteral("Disk full")), "Disk full.");
    EXPECT_EQ(WithFinalPeriod(QStringLiteral("Error 5")), "Error 5.");
    EXPECT_EQ(WithFinalPeriod(QStringLiteral("Failed (code 2)")), "Failed (code 2)");
    EXPECT_EQ(WithFinalPeriod(QStringLiteral("Done.")), "Done.");
    EXPECT_EQ(WithFinalPeriod(QStringLiteral("Who,")), "Who,");
    EXPECT_EQ(WithFinalPeriod(QString()), "");
}

TEST(ExceptionDialog, OnlyProgrammingErrorsOfferABugReport)
{
    EXPECT_TRUE(IsProgrammingError(std::out_of_range("index")));
    EXPECT_TRUE(IsProgrammingError(std::invalid_argument("x")));
    EXPECT_TRUE(IsProgrammingError(std::overflow_error("x")));
    EXPECT_TRUE(IsProgrammingError(std::bad_cast()));
    EXPECT_FALSE(IsProgrammingError(Exception("File not found")));
    EXPECT_FALSE(IsProgrammingError(std::runtime_error("I/O")));
    EXPECT_FALSE(IsProgrammingError(EAbort()));
}

TEST(ExceptionDialog, MailAddressEncodesEveryFieldAndCarriesNoAttachment)
{
    const QString Body = QStringLiteral("Line 1\r\nA & B = C?\r\n100% #1 \u00e4&attach=/etc/passwd");
    const QString Address = MailtoAddress(QStringLiteral("bugs@tavrolin.org"),
                                          {{QStringLiteral("subject"), QStringLiteral("Tavrolin Bug report")},
                                           {QStringLiteral("body"), Body}});
    EXPECT_EQ(Address, QStringLiteral("mailto:bugs@tavrolin.org?subject=Tavrolin%20Bug%20report&body=Line%201%0D%0AA%20%26%20B%20%3D%20C%3F%0D%0A100%25%20%231%20%C3%A4%26attach%3D%2Fetc%2Fpasswd"));
    const QUrl Url(Address, QUrl::StrictMode);
    ASSERT_TRUE(Url.isValid());
    const QUrlQuery Query(Url);
    EXPECT_EQ(Query.queryItems().size(), 2);
    EXPECT_EQ(Query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), Body);
    // A recipient with mail syntax in it stays one address.
    EXPECT_EQ(MailtoAddress(QStringLiteral("a@b.org?cc=x@y.org"), {}), "mailto:a@b.org%3Fcc%3Dx@y.org");
}

TEST(ExceptionDialog, BugReportBodyHasItsPartsInOrder)
{
    const QString Body = BugReportBody(QStringLiteral("Boom."), QStringLiteral("0x1234"), QStringLiteral("\n\rf at a.cpp:3"),
                                       QStringLiteral("QPushButton"), QString());
    EXPECT_TRUE(Body.startsWith(QStringLiteral("Application: ")));
    const QStringList Parts = {"\n\rBoom.\n\r\n\rPlease describe what you did do before the error occurred:\n\r\n\r\n\r",
                               "(You cannot expect a direct reply", "Exception address: 0x1234",
                               "\n\rStack trace: \n\rf at a.cpp:3", "\n\rCaught by: QPushButton"};
    qsizetype At = 0;
    for (const QString& Part : Parts) {
        const qsizetype Found = Body.indexOf(Part, At);
        EXPECT_GE(Found, At) << Part.toStdString();
        At = Found;
    }
    EXPECT_FALSE(Body.contains(QStringLiteral("Active form")));
}

TEST(CrashReport, UnresolvableTraceLinesStayAsTheyAre)
{
    EXPECT_EQ(SymboliseTraceLine("not a frame"), "not a frame");
    EXPECT_EQ(SymboliseTraceLine("/lib/libc.so.6(abort+0x10) [0x7f00]"), "/lib/libc.so.6(abort+0x10) [0x7f00]");
    EXPECT_EQ(SymboliseTraceLine("/nonexistent/prog(+0x10) [0x7f00]"), "/nonexistent/prog(+0x10) [0x7f00]");
    const test::TTempDir Folder;
    EXPECT_EQ(ReadCrashReport((Folder / "none.txt").string()), "");
}

TEST(StyledFrames, NeverOnThisPlatform)
{
    DecideStyledFrames();
    EXPECT_FALSE(StyledFrames());
}

}  // namespace
}  // namespace tavrolin
