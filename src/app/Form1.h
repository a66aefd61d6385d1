// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"
#include "RawFile.h"
#include "RunLedger.h"
#include "Seams.h"
#include "SettingsStore.h"

#include <QCursor>
#include <QHash>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMimeData;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tessaline {

class InputList;
class ListViewEvents;
class MoveGesture;
class ProgressBar;
class ReportingProcedure;
struct FolderScanContext;
struct OutputChoice;
struct RecordFormat;

// The program's one window. It owns the controls and mediates between them: each control event
// has one procedure here, named control, underscore, event. Controls carry their names as object
// names. Modal boxes, dialogs, the clock and the end of the process come in through `Seams`.
class Form1 : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs its start-up (Form_Load); the caller shows it.
    explicit Form1(const Seams& seams, QWidget* parent = nullptr);
    ~Form1() override;

    // Busy while the window's own pointer is the hourglass: a conversion run or a folder scan is
    // under way, and the list's removal commands do nothing.
    bool isBusy() const;

    // The caption of the message boxes that name none of their own.
    const QString& applicationTitle() const { return m_applicationTitle; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class PointerRole { Hand, Default, Unchanged };

    void buildLayout();
    void wireEvents();

    void Form_Load();
    void Form_Unload();
    void ApplySkin();
    void SetApplicationTitle();
    void visitHomePageOccasionally();
    // Steps 110 and 130: the sample list is recorded here when `Snapshot` holds none.
    void recordSampleListWhenMissing(ReportingProcedure& proc);
    // Selecting a button the way start-up does fires its click notification, which writes its group
    // back to the store; clearing it only clears it.
    void restoreOption(ReportingProcedure& proc, int step, QRadioButton* option, const QString& storedText);

    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton5_Click();
    void PushButton7_Click();
    void runConversion(ReportingProcedure& proc);
    void convertEntry(ReportingProcedure& proc, int position, const RecordFormat& format, RunLedger& ledger);
    // Steps 156 to 208 for `input`: read, transform and write on a worker thread while the window
    // keeps handling its events. The worker reaches nothing of the window: its reports wait in a
    // queue and are shown, in order and with their steps, once the file is done. Meanwhile Timer1
    // moves the bar through the file's share of the run as its bytes are read.
    void convertFile(const ReportingProcedure& proc, const QString& input, const RecordFormat& format,
                     RunLedger& ledger);
    void Timer1_Timer();
    QString chosenDelimiter() const;
    // The output format and quoting of the frame, with `delimiter`.
    RecordFormat chosenFormat(const QString& delimiter) const;
    OutputChoice chosenOutput() const;

    void wireListEvents();
    void PushButton8_Click();
    // Appends `path` unless NameHasBadCharacters() refuses it, which shows the message instead:
    // the test is step `step`, the append `step` + 2, the message `step` + 4.
    void addUnlessBadCharacters(ReportingProcedure& proc, int step, const QString& path);
    void PushButton9_Click();
    FolderScanContext folderScanContext();
    void ListView1_OLEDragOver(const QMimeData* dragData, Qt::DropAction* effect);
    void ListView1_OLEDragDrop(const QMimeData* dragData);
    void ListView1_DblClick();
    void ListView1_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void removeSelectedEntry();
    void PushButton4_Click();
    void ListView1_ItemClick();
    // The move gesture is the left button's.
    void ListView1_MouseDown(Qt::MouseButton button);
    void ListView1_MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position,
                             QPoint screenPosition);
    void ListView1_MouseUp(Qt::MouseButton button);

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();
    void Option5_Click();
    void Option6_Click();
    void Option7_Click();
    void Option8_Click();
    void Option9_Click();
    void Option10_Click();
    void Check1_Click();
    void Check2_Click();
    void writeDelimiterOptions();
    void writeSaveOptions();
    void writeFormatOption();
    // The frame "Output Format" (Frame7) and its controls, drawn like the frames above it.
    void buildFormatFrame(const QColor& background);
    void wireOptionEvents();
    // Step 160: the output format and quoting as stored; what the store does not know reads as
    // the classic layout, unquoted.
    void restoreFormatOptions(ReportingProcedure& proc);
    // Option8, Option9, Option10: the classic layout, JSON and JSON Lines.
    std::array<QRadioButton*, 3> formatOptions() const;
    void Text1_Change();
    void Text2_Change();
    void Text2_LostFocus();

    static void letEventsRun();
    void pointerMovedTo(const QPoint& globalPosition);
    // The folder picker, starting at the folder last picked for the same purpose: `lastFolder`
    // is read afresh from the setting `key`. Before the first pick it starts at `whenNoneStored`,
    // never where another dialog happened to be. The caller stores what is picked.
    QString browseFromLastFolder(const QString& key, QString& lastFolder, const QString& whenNoneStored);
    void showMessage(const QString& text);
    QString programFile(const QString& relativePath) const;

    Seams m_seams;
    SettingsStore m_settings;
    bool m_isConverting = false;
    QString m_applicationTitle;
    QString m_lastFolderDot;
    QString m_lastFolder;
    LocalFileSystem m_fileSystem;
    std::unique_ptr<ListViewEvents> m_listEvents;
    std::unique_ptr<MoveGesture> m_moveGesture;
    QCursor m_handPointer{Qt::ArrowCursor};
    QHash<const QWidget*, PointerRole> m_pointerRoles;

    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QPushButton* PushButton9 = nullptr;
    InputList* ListView1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QRadioButton* Option7 = nullptr;
    QRadioButton* Option8 = nullptr;
    QRadioButton* Option9 = nullptr;
    QRadioButton* Option10 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    ProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

    // The file under way: how far its reading has come, and the bar's stretch for it.
    ReadProgress m_readProgress;
    double m_fileFromPercent = 0;
    double m_fileToPercent = 0;
};

} // namespace tessaline
