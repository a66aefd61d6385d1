// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form1.h"

#include "AdmissionRules.h"
#include "DroppedFiles.h"
#include "ErrorReport.h"
#include "FolderScan.h"
#include "InputList.h"
#include "ListViewEvents.h"
#include "MoveGesture.h"
#include "Paths.h"
#include "StartupRoutines.h"

#include <QDir>
#include <QMimeData>

// The event procedures of the input list: adding files, drops, removing and moving entries.

namespace tessaline {
namespace {

// The source text each ReportingProcedure in these handlers carries; it names the procedure whose
// steps the reports belong to.
const QString kPushButton4Click = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton4_Click ");
const QString kPushButton8Click = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton8_Click ");
const QString kPushButton9Click = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton9_Click ");

// The longest result text that the open dialog hands back: the folder, then a NUL and a name per
// chosen file. A larger selection is refused whole.
constexpr qsizetype kOpenDialogResultLimit = 30000;

} // namespace

// The input list: adding files

void Form1::wireListEvents() {
    // Both helpers attach to ListView1, so the list must already exist when this runs; the form
    // owns them, and every connection below goes through m_listEvents.
    m_listEvents = std::make_unique<ListViewEvents>(*ListView1);
    m_moveGesture = std::make_unique<MoveGesture>(*ListView1);
    connect(m_listEvents.get(), &ListViewEvents::OLEDragOver, this, &Form1::ListView1_OLEDragOver);
    connect(m_listEvents.get(), &ListViewEvents::OLEDragDrop, this, &Form1::ListView1_OLEDragDrop);
    connect(m_listEvents.get(), &ListViewEvents::DblClick, this, &Form1::ListView1_DblClick);
    connect(m_listEvents.get(), &ListViewEvents::KeyDown, this, &Form1::ListView1_KeyDown);
    connect(m_listEvents.get(), &ListViewEvents::ItemClick, this, &Form1::ListView1_ItemClick);
    connect(m_listEvents.get(), &ListViewEvents::MouseDown, this, &Form1::ListView1_MouseDown);
    connect(m_listEvents.get(), &ListViewEvents::MouseMove, this, &Form1::ListView1_MouseMove);
    connect(m_listEvents.get(), &ListViewEvents::MouseUp, this, &Form1::ListView1_MouseUp);
}

// Add Files: one dialog call returns either a single full path or a folder followed by names, and
// each resulting path goes through addUnlessBadCharacters.
void Form1::PushButton8_Click() {
    ReportingProcedure proc(*m_seams.reporter, kPushButton8Click);
    OpenFileRequest request;
    proc.step(106, [&] {
        request.multipleSelection = true;
        request.namesMustExist = false;
    });
    proc.step(108,
              [&] { request.title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"); });
    proc.step(110, [&] {
        request.filter = QStringLiteral("CSV Files (*.csv)");
        request.moreFilters = {QStringLiteral("Compressed CSV (*.csv.gz *.csv.zst *.csv.bz2 *.csv.xz)")};
    });
    QString result;
    proc.step(112, [&] { result = m_seams.openFileDialog->chooseFiles(this, request); });
    // This test comes before step 114, so a selection that is too large adds nothing at all, not
    // even a part of it.
    if (result.size() > kOpenDialogResultLimit) {
        showMessage(QStringLiteral("You've selected too many files to add.\r\r"
                                   "Please try adding via the \"Add All\" button."));
        return;
    }
    proc.at(114);
    // An empty result adds nothing and shows no message.
    if (result.isEmpty())
        return;
    QStringList parts;
    proc.step(116, [&] { parts = result.split(QChar(0)); });
    proc.at(118);
    // A single part is a complete path, not a folder, so it is appended as it stands.
    if (parts.size() == 1) {
        proc.at(120);
        addUnlessBadCharacters(proc, 122, parts.front());
        return;
    }
    proc.at(128);
    // Part 0 is the folder and every later part is a name in it: the parts F, a.csv and b.csv give
    // F, separator, a.csv and then F, separator, b.csv.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString path;
        proc.step(140, [&] { path = parts.front() + kNativeSeparator + parts[i]; });
        // A root folder already ends in the separator.
        proc.step(142, [&] { path = CollapseDoubleBackslashes(path); });
        addUnlessBadCharacters(proc, 144, path);
        proc.at(150);
    }
}

void Form1::addUnlessBadCharacters(ReportingProcedure& proc, int step, const QString& path) {
    bool bad = false;
    // The check is made with m_fileSystem, and the path is not touched before the test.
    proc.step(step, [&] { bad = NameHasBadCharacters(m_fileSystem, path); });
    if (!bad)
        proc.step(step + 2, [&] { ListView1->append(path); });
    else
        proc.step(step + 4, [&] { showMessage(BadCharactersMessage(path)); });
}

// Add All: the picked folder is kept both in m_lastFolder and in the setting "LastFolder", so the
// next pick starts there; then every CSV file found in its tree is appended.
void Form1::PushButton9_Click() {
    ReportingProcedure proc(*m_seams.reporter, kPushButton9Click);
    QString chosen;
    // Before the first pick: the user's home folder.
    proc.step(104, [&] {
        chosen = browseFromLastFolder(QStringLiteral("LastFolder"), m_lastFolder,
                                      QDir::toNativeSeparators(QDir::homePath()));
    });
    proc.at(106);
    // An empty answer leaves the folder, the setting and the list as they were.
    if (chosen.isEmpty())
        return;
    proc.step(108, [&] { m_lastFolder = chosen; });
    proc.step(110, [&] { m_settings.WriteSetting(QStringLiteral("LastFolder"), chosen); });
    // While this hourglass is up, isBusy() is true, so the list's removal commands are ignored
    // during the scan.
    proc.step(116, [&] { setCursor(Qt::WaitCursor); });
    QStringList files;
    // The scan gets letEventsRun through the context, so the window keeps handling events while
    // the tree is walked.
    proc.step(120, [&] { files = ListFilesInTree(chosen, kCsvFilePattern, folderScanContext()); });
    for (const QString& file : std::as_const(files))
        proc.step(136, [&] { ListView1->append(file); });
    proc.step(140, [&] { unsetCursor(); });
}

// This bundle serves both the folder scan and the expansion of dropped paths; it holds references
// to the form's file system and reporter.
FolderScanContext Form1::folderScanContext() {
    return FolderScanContext{m_fileSystem, *m_seams.reporter, letEventsRun, kNativeSeparator};
}

void Form1::ListView1_OLEDragOver(const QMimeData* dragData, Qt::DropAction* effect) {
    // A drag that has no data or no file list is refused; any other drag keeps the effect it
    // proposed.
    if (!dragData || DroppedFileList(*dragData).isEmpty())
        *effect = Qt::IgnoreAction;
}

void Form1::ListView1_OLEDragDrop(const QMimeData* dragData) {
    if (!dragData)
        return;
    const QStringList paths = DroppedFileList(*dragData);
    for (const QString& path : paths) {
        // One dropped path may give several entries, and they are appended in the order they come
        // back.
        for (const QString& entry : EntriesForDroppedPath(path, folderScanContext()))
            ListView1->append(entry);
    }
}

// The input list: removing and moving entries

void Form1::ListView1_DblClick() {
    removeSelectedEntry();
}

void Form1::ListView1_KeyDown(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Delete)
        removeSelectedEntry();
}

// Only the entry with the selection goes, and nothing while a run or a scan is under way.
void Form1::removeSelectedEntry() {
    if (isBusy())
        return;
    // Positions are 1-based, as runConversion reads them, so a position of 0 or below means no
    // entry is selected.
    const int selected = ListView1->selectedPosition();
    if (ListView1->count() > 0 && selected > 0)
        ListView1->removeAt(selected);
}

void Form1::PushButton4_Click() {
    ReportingProcedure proc(*m_seams.reporter, kPushButton4Click);
    // The whole list is cleared, except while a run or a scan is under way, when nothing happens.
    proc.step(100, [&] {
        if (!isBusy())
            ListView1->clear();
    });
}

void Form1::ListView1_ItemClick() {
    // The move gesture gets the drag pointer from drag.ico beside the program, or the standard
    // arrow when that file does not load.
    m_moveGesture->itemClick(
        LoadCursorFile(programFile(QStringLiteral("drag.ico"))).value_or(QCursor(Qt::ArrowCursor)));
}

void Form1::ListView1_MouseDown(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        m_moveGesture->mouseDown();
}

void Form1::ListView1_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint position,
                                QPoint screenPosition) {
    // Outside a run or a scan, every move over the list resets the window's pointer; while busy
    // the hourglass stays.
    if (!isBusy())
        unsetCursor();
    // Only the vertical screen coordinate is passed on to the gesture.
    m_moveGesture->mouseMove(position, screenPosition.y());
}

void Form1::ListView1_MouseUp(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        m_moveGesture->mouseUp();
}

} // namespace tessaline
