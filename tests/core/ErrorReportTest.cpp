// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorReport.h"

#include "support/RecordingReporter.h"

#include <gtest/gtest.h>

using namespace tessaline;

namespace {

const QString kSource = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton7_Click ");

// The report text is the description, a CRLF, the source, "at line" and the step, then two bare
// carriage returns before the closing request; with an empty description the text still opens with
// that CRLF.
TEST(ErrorReportText, HasTheExactLayout) {
    EXPECT_EQ(
        ErrorReportText(kSource, 104, "File not found"),
        QStringLiteral("File not found\r\nin Quartzbay2021/08/31.Form1.PushButton7_Click at line 104\r\r"
                       "Please email screenshot of this message to support@quillmere.example"));
    EXPECT_TRUE(ErrorReportText(kSource, 224, QString()).startsWith("\r\nin "));
    EXPECT_TRUE(ErrorReportText(kSource, 224, QString()).contains("at line 224\r\r"));
}

// A failing step returns false and is reported, yet later steps still run; only the throwing body
// stops, so ran ends as 100, 102, 110.
TEST(ReportingProcedure, ReportsEachFailedStepAndGoesOn) {
    test::RecordingReporter reporter;
    ReportingProcedure proc(reporter, kSource);
    EXPECT_EQ(proc.currentStep(), 0);

    std::vector<int> ran;
    EXPECT_TRUE(proc.step(100, [&] { ran.push_back(100); }));
    EXPECT_FALSE(proc.step(102, [&] {
        ran.push_back(102);
        throw Failure("first");
    }));
    // A step that moves on inside reports where it got to.
    EXPECT_FALSE(proc.step(104, [&] {
        // at() moves the current step from inside the body, so this failure is reported at 106,
        // not 104.
        proc.at(106);
        throw Failure("second");
    }));
    // Passes 0 and 2 throw and pass 1 does not, so step 108 is reported twice; with 102 and 106
    // that makes four reports and four failures.
    for (int pass = 0; pass < 3; ++pass) {
        proc.step(108, [&] {
            if (pass != 1)
                throw Failure(QString::number(pass));
        });
    }
    EXPECT_TRUE(proc.step(110, [&] { ran.push_back(110); }));

    EXPECT_EQ(ran, (std::vector<int>{100, 102, 110}));
    ASSERT_EQ(reporter.reports.size(), 4u);
    EXPECT_EQ(reporter.steps(), (std::vector<int>{102, 106, 108, 108}));
    EXPECT_EQ(reporter.reports[0].source, kSource);
    EXPECT_EQ(reporter.reports[0].description, "first");
    EXPECT_EQ(reporter.reports[3].description, "2");
    EXPECT_EQ(proc.failures(), 4);
}

// An exception that is not a Failure is caught as well, and its what() text becomes the
// description.
TEST(ReportingProcedure, OtherExceptionsAreReportedToo) {
    test::RecordingReporter reporter;
    ReportingProcedure proc(reporter, kSource);
    proc.step(100, [] { throw std::runtime_error("boom"); });
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].description, "boom");
}

// The queue is itself a reporter that holds reports; showAll hands them to another reporter in the
// order they came and drops them, so a second showAll adds nothing.
TEST(ReportQueue, KeepsReportsUntilTheyAreShownInTheirOrder) {
    ReportQueue queue;
    ReportingProcedure proc(queue, kSource);
    proc.step(170, [] { throw Failure("No such file or directory"); });
    proc.step(184, [] { throw Failure("Disk full"); });

    test::RecordingReporter reporter;
    queue.showAll(reporter);
    ASSERT_EQ(reporter.steps(), (std::vector<int>{170, 184}));
    EXPECT_EQ(reporter.reports[0].source, kSource);
    EXPECT_EQ(reporter.reports[0].description, "No such file or directory");
    EXPECT_EQ(reporter.reports[1].description, "Disk full");

    queue.showAll(reporter);
    EXPECT_EQ(reporter.reports.size(), 2u) << "each report is shown once";
}

} // namespace
