// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form1.h"

#include "ErrorReport.h"
#include "FileConversion.h"
#include "InputList.h"
#include "Paths.h"
#include "ProgressBar.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

// The conversion run: Start Converting.

namespace tessaline {
namespace {

const QString kPushButton7Click = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton7_Click ");

} // namespace

void Form1::PushButton7_Click() {
    ReportingProcedure proc(*m_seams.reporter, kPushButton7Click);
    // Events keep running during a run (processEvents and the worker's wait), so a second click
    // can arrive; it returns at once.
    if (m_isConverting)
        return;
    proc.at(102);
    m_isConverting = true;
    runConversion(proc);
    proc.at(224);
    m_isConverting = false;
}

void Form1::runConversion(ReportingProcedure& proc) {
    proc.at(104);
    if (ListView1->count() == 0) {
        proc.step(222, [&] { showMessage(QStringLiteral("No files added.")); });
        return;
    }
    proc.at(106);
    // Without Option7, results need the folder in Text1, and anything other than a definite true
    // from IsFolder stops the run.
    if (!Option7->isChecked() && IsFolder(Text1->text()) != true) {
        proc.step(220, [&] {
            showMessage(QStringLiteral("Folder does not exist. Please select another folder."));
        });
        return;
    }
    proc.at(112);
    // The delimiter and the format are the run's from here on, whatever is chosen meanwhile.
    const RecordFormat format = chosenFormat(chosenDelimiter());
    proc.at(132);
    // The entries are read once here; the ledger is built from this snapshot.
    const int total = ListView1->count();
    // The entries of the run are what it must never overwrite.
    QStringList inputs;
    for (int position = 1; position <= total; ++position)
        inputs << ListView1->text(position);
    RunLedger ledger(inputs);
    // Every position is tried in turn; an entry that fails or has gone away does not stop the
    // loop.
    for (int position = 1; position <= total; ++position) {
        convertEntry(proc, position, format, ledger);
        proc.at(210);
    }
    // The hourglass set for each entry at step 134 is removed only here, after the last one.
    proc.step(212, [&] { unsetCursor(); });
    proc.step(214, [&] { ProgressBar1->setPercent(0); });
    proc.step(216, [&] { ProgressBar1->setCaption(QStringLiteral("Progress Bar")); });
    proc.step(218, [&] { showMessage(QStringLiteral("Done.")); });
}

void Form1::convertEntry(ReportingProcedure& proc, int position, const RecordFormat& format,
                         RunLedger& ledger) {
    proc.step(134, [&] { setCursor(Qt::WaitCursor); });
    QString input;
    // An entry that went away meanwhile has no file to convert: this pass writes nothing.
    if (!proc.step(136, [&] { input = ListView1->text(position); }))
        return;
    // The bar stands where this file's share of the run begins; it reaches the end of the share as
    // the file is read, and for certain once the file is done.
    proc.step(138, [&] {
        // The count is read again for each file, because the list can change while events run: the
        // third entry of four runs from 50 to 75.
        const int total = ListView1->count();
        m_fileFromPercent = double(position - 1) / total * 100;
        m_fileToPercent = double(position) / total * 100;
        ProgressBar1->setPercent(m_fileFromPercent);
    });
    proc.step(140, [&] { ProgressBar1->setCaption(QStringLiteral("Processing: ") + GetFileName(input)); });
    // This lets the bar and the caption repaint before the half-second pause.
    proc.step(142, [&] { QCoreApplication::processEvents(); });
    proc.step(144, [&] { WaitSeconds(0.5, *m_seams.clock); });
    convertFile(proc, input, format, ledger);
}

void Form1::convertFile(const ReportingProcedure& proc, const QString& input, const RecordFormat& format,
                        RunLedger& ledger) {
    // Unlike the format, which is fixed at the start, the destination is read for each file, so a
    // change made during the run applies from the next file.
    OutputChoice output = chosenOutput();
    output.extension = ResultExtension(format.output);
    ReportQueue reports;
    // The worker's reports go to the queue under the same source, not to the window's reporter.
    ReportingProcedure fileProc(reports, proc.source());
    // Zeroing these before the timer starts makes Timer1_Timer do nothing until the worker sets a
    // size.
    m_readProgress.size = 0;
    m_readProgress.bytesRead = 0;
    Timer1->start();
    // The lambda captures locals by reference; they stay valid because the call returns only once
    // the worker is done.
    RunOnWorkerThread([&] {
        ConvertFile(fileProc, input, output, format, ledger, kNativeSeparator, SystemResultFileCalls(), {},
                    &m_readProgress);
    });
    Timer1->stop();
    // The bar reaches the end of the file's share even if the timer never fired.
    ProgressBar1->setPercent(m_fileToPercent);
    reports.showAll(*m_seams.reporter);
}

void Form1::Timer1_Timer() {
    const qint64 size = m_readProgress.size;
    if (size <= 0)
        return;
    // The ratio is capped at 1 so the bar never passes the share's end: 300 of 1200 bytes over the
    // stretch 50 to 75 gives 56.25.
    const double read = std::min(1.0, double(m_readProgress.bytesRead) / double(size));
    ProgressBar1->advanceTo(m_fileFromPercent + (m_fileToPercent - m_fileFromPercent) * read);
}

QString Form1::chosenDelimiter() const {
    if (Option1->isChecked())
        return QStringLiteral(",");
    if (Option2->isChecked())
        return QStringLiteral(", ");
    if (Option3->isChecked())
        return QStringLiteral(";");
    if (Option4->isChecked())
        return QStringLiteral("\t");
    if (Option5->isChecked())
        return Text2->text();
    // With no delimiter button checked, the delimiter is empty.
    return {};
}

OutputChoice Form1::chosenOutput() const {
    if (Option6->isChecked())
        return {OutputChoice::Kind::Folder, Text1->text()};
    if (Option7->isChecked())
        return {OutputChoice::Kind::BesideInput, {}};
    // With neither Option6 nor Option7 checked, only a name is given and no folder.
    return {OutputChoice::Kind::NameOnly, {}};
}

} // namespace tessaline
