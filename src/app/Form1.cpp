// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form1.h"

#include "ErrorReport.h"
#include "FormLayout.h"
#include "InputList.h"
#include "ListViewEvents.h"
#include "MoveGesture.h"
#include "Paths.h"
#include "ProgressBar.h"
#include "SampleFiles.h"
#include "SampleLoading.h"
#include "StartupRoutines.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <array>

// The window's construction, layout, start-up and pointer feedback. The event procedures of the
// input list are in Form1List.cpp, those of the options in Form1Options.cpp, the conversion run in
// Form1Run.cpp.

namespace tessaline {

using namespace layout;

namespace {

// A selected option button is cleared the way a program clears it, without selecting another.
void setSelected(QRadioButton* option, bool selected) {
    // Selecting goes through setChecked; clearing needs the detour below.
    if (selected) {
        option->setChecked(true);
        return;
    }
    // Qt refuses setChecked(false) on the checked button of an auto-exclusive group, so
    // exclusivity is switched off for the call and back on afterwards; the group then has no
    // selected button.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

// Procedure names handed to ReportingProcedure; the step numbers passed to proc.step in each
// handler go with them.
const QString kFormLoad = QStringLiteral("in Quartzbay2021/08/31.Form1.Form_Load ");
const QString kPushButton1Click = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton1_Click ");
const QString kPushButton2Click = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton2_Click ");
const QString kPushButton5Click = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton5_Click ");

} // namespace

// The order matters: the message owner is set before anything can show a message, and the signals
// are wired before Form_Load. This ensures that the clicked signals Form_Load emits while
// restoring options reach their handlers.
Form1::Form1(const Seams& seams, QWidget* parent)
    : QWidget(parent), m_seams(seams), m_settings(seams.settingsFile) {
    m_seams.messages->setOwner(this);
    buildLayout();
    wireEvents();
    Form_Load();
}

Form1::~Form1() {
    // The focus leaves Text2 while the children go; that is no user moving on.
    Text2->removeEventFilter(this);
}

// The hourglass counts only when the window set a cursor itself; WA_SetCursor is false for an
// inherited or unset cursor.
bool Form1::isBusy() const {
    return testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::WaitCursor;
}

void Form1::buildLayout() {
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(pixels(8040), pixels(9040));
    setFont(arialBold(9));
    const QColor buttonFace = palette().color(QPalette::Button);
    // White for the frames and option buttons, applied after they are placed; ApplySkin may later
    // replace it with the button face colour.
    const QColor designed = Qt::white;
    setBackground(this, buttonFace);

    const QFont buttonFont = arialBold(11.25);
    // Every push button gets the same larger bold font through this helper.
    const auto button = [&](QWidget* parent, const char* name, const QRect& geometry,
                            const QString& caption) {
        auto* control = place<QPushButton>(parent, name, geometry, caption);
        control->setFont(buttonFont);
        return control;
    };

    PushButton2 = button(this, "PushButton2", twips(120, 120, 7800, 405), QStringLiteral("Help"));

    ListView1 = place<InputList>(this, "ListView1", twips(120, 630, 7800, 2535));
    ListView1->setFont(arialBold(9));
    ListView1->setToolTip(QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                         "Move | line to right and out of window to reveal full names."));

    PushButton8 = button(this, "PushButton8", twips(120, 3250, 3840, 405), QStringLiteral("Add CSV File(s)"));
    PushButton9 = button(this, "PushButton9", twips(4080, 3250, 3840, 405),
                         QStringLiteral("Add All CSV File(s) In Folder"));
    PushButton4 = button(this, "PushButton4", twips(120, 3760, 3840, 405), QStringLiteral("Clear List"));
    PushButton5 = button(this, "PushButton5", twips(4080, 3760, 3840, 405),
                         QStringLiteral("Load Sample/Example Files"));

    Frame2 = place<QGroupBox>(this, "Frame2", twips(120, 4230, 7800, 705), QStringLiteral("CSV Delimiter"));
    Option1 = place<QRadioButton>(Frame2, "Option1", twips(240, 300, 1140, 225), QStringLiteral("Comma"));
    Option2 =
        place<QRadioButton>(Frame2, "Option2", twips(1485, 300, 1725, 225), QStringLiteral("Comma-space"));
    Option3 =
        place<QRadioButton>(Frame2, "Option3", twips(3330, 300, 1455, 225), QStringLiteral("Semicolon"));
    Option4 = place<QRadioButton>(Frame2, "Option4", twips(4860, 300, 780, 225), QStringLiteral("Tab"));
    Option5 = place<QRadioButton>(Frame2, "Option5", twips(5760, 300, 825, 225), QStringLiteral("Other"));
    // "|" shows until step 138 of Form_Load replaces it with the stored "Other" setting, which
    // also defaults to "|".
    Text2 = place<QLineEdit>(Frame2, "Text2", twips(6600, 255, 915, 330), QStringLiteral("|"));

    Frame5 = place<QGroupBox>(this, "Frame5", twips(120, 5000, 7800, 1815), QStringLiteral("Save Option"));
    Option6 = place<QRadioButton>(Frame5, "Option6", twips(240, 300, 3615, 255),
                                  QStringLiteral("Save results to this folder:"));
    Frame6 = place<QGroupBox>(Frame5, "Frame6", twips(480, 510, 6840, 810));
    Text1 = place<QLineEdit>(Frame6, "Text1", twips(240, 300, 5670, 345));
    PushButton1 = button(Frame6, "PushButton1", twips(6000, 300, 600, 345), QStringLiteral("..."));
    Option7 = place<QRadioButton>(Frame5, "Option7", twips(240, 1410, 3615, 255),
                                  QStringLiteral("Save results in folder of original file"));

    buildFormatFrame(designed);

    PushButton7 =
        button(this, "PushButton7", twips(120, 7990, 7800, 405), QStringLiteral("Start Converting"));
    ProgressBar1 = place<ProgressBar>(this, "ProgressBar1", twips(120, 8510, 7800, 405));
    ProgressBar1->setCaption(QStringLiteral("Progress Bar"));
    // Four times a second and more: the bar moves on while a large file is read.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // 200 ms between timeouts; Timer1_Timer runs only while the timer is started.
    Timer1->setInterval(200);

    for (QWidget* designedWhite : std::initializer_list<QWidget*>{
             Frame2, Frame5, Frame6, Option1, Option2, Option3, Option4, Option5, Option6, Option7})
        setBackground(designedWhite, designed);
    // These defaults match what Form_Load reads when no setting is stored: "1" for Option1 and
    // Option6, "0" for the rest.
    Option1->setChecked(true);
    Option6->setChecked(true);

    // Each control in the map gets a role: Hand shows the hand pointer, Default resets to the
    // window's pointer, and Unchanged leaves the pointer as it is. pointerMovedTo looks the roles
    // up.
    for (QWidget* control : std::initializer_list<QWidget*>{
             PushButton1, PushButton2, PushButton4, PushButton5, PushButton7, PushButton8, PushButton9})
        m_pointerRoles.insert(control, PointerRole::Hand);
    for (QWidget* control : std::initializer_list<QWidget*>{this, Frame2, Frame5, Frame6, Text1, Text2})
        m_pointerRoles.insert(control, PointerRole::Default);
    for (QWidget* control : std::initializer_list<QWidget*>{Option1, Option2, Option3, Option4, Option5,
                                                            Option6, Option7, ListView1, ProgressBar1})
        m_pointerRoles.insert(control, PointerRole::Unchanged);
}

void Form1::wireEvents() {
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(PushButton9, &QPushButton::clicked, this, &Form1::PushButton9_Click);
    wireListEvents();

    wireOptionEvents();
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);

    // Pointer feedback: moves reach the filter also when no button is held.
    for (auto it = m_pointerRoles.cbegin(); it != m_pointerRoles.cend(); ++it) {
        // Unchanged controls get neither tracking nor the filter, yet they stay in the map, so a
        // walk up from a child stops at them and leaves the pointer alone.
        if (it.value() == PointerRole::Unchanged)
            continue;
        // The map's keys are const pointers, while tracking and installing the filter need a
        // non-const widget.
        auto* control = const_cast<QWidget*>(it.key());
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }
}

// Start-up

void Form1::Form_Load() {
    // Each step runs its lambda under its own number for the reporter, in the order written.
    ReportingProcedure proc(*m_seams.reporter, kFormLoad);
    proc.step(100, [&] { ApplySkin(); });
    proc.step(102, [&] {
        setWindowTitle(QString::fromUtf16(kProductName));
        setWindowIcon(QIcon(QString::fromUtf16(kProgramIcon)));
        SetApplicationTitle();
    });
    const QString handFile = programFile(QStringLiteral("HAND-M.CUR"));
    bool hasHandFile = false;
    proc.step(104, [&] { hasHandFile = PathExists(handFile); });
    // The cursor file is loaded only if it exists; an unreadable one throws Failure, and
    // m_handPointer keeps its previous value.
    if (hasHandFile) {
        proc.step(106, [&] {
            const std::optional<QCursor> hand = LoadCursorFile(handFile);
            if (!hand)
                throw Failure(QStringLiteral("Invalid picture"));
            m_handPointer = *hand;
        });
    }
    proc.step(108, [&] { visitHomePageOccasionally(); });
    recordSampleListWhenMissing(proc);
    proc.step(132, [&] { ListView1->addColumn(QStringLiteral("CSV File(s)")); });
    proc.step(134, [&] { ListView1->setColumnWidth(0, pixels(7000)); });
    proc.step(136, [&] {
        const QString desktop = GetDesktopFolder();
        Text1->setText(m_settings.ReadSetting(QStringLiteral("Text1"), desktop));
    });
    proc.step(138,
              [&] { Text2->setText(m_settings.ReadSetting(QStringLiteral("Other"), QStringLiteral("|"))); });
    // All seven are read before any is restored: restoring one writes its whole group back, which
    // would hide what the store says about the buttons after it.
    const std::array<QRadioButton*, 7> options = {Option1, Option2, Option3, Option4,
                                                  Option5, Option6, Option7};
    std::array<QString, 7> stored;
    for (std::size_t i = 0; i < options.size(); ++i) {
        // Option1 and Option6 default to selected, matching buildLayout, so a fresh store restores
        // the same choices.
        const bool selectedByDefault = options[i] == Option1 || options[i] == Option6;
        stored[i] = m_settings.ReadSetting(options[i]->objectName(),
                                           selectedByDefault ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Steps 140, 142 … 152, one per button; Option7 at index 6 gets 140 + 12 = 152.
    for (std::size_t i = 0; i < options.size(); ++i)
        restoreOption(proc, 140 + 2 * int(i), options[i], stored[i]);
    bool toFolder = false;
    // Read after the restore, so the output-folder frame follows the stored choice.
    proc.step(154, [&] { toFolder = Option6->isChecked(); });
    if (toFolder)
        proc.step(156, [&] { Frame6->setEnabled(true); });
    else
        proc.step(158, [&] { Frame6->setEnabled(false); });
    restoreFormatOptions(proc);
}

void Form1::recordSampleListWhenMissing(ReportingProcedure& proc) {
    // The second look records again when the first recording failed or found no sample.
    for (const int step : {110, 130}) {
        // Both looks skip recording when the snapshot setting already holds text, so a successful
        // first recording makes the second one do nothing.
        proc.step(step, [&] {
            if (!m_settings.ReadSetting(kSnapshotSetting.toString()).isEmpty())
                return;
            RecordSampleFiles(m_fileSystem, m_settings, m_seams.programFolder, letEventsRun);
        });
    }
}

void Form1::restoreOption(ReportingProcedure& proc, int step, QRadioButton* option,
                          const QString& storedText) {
    proc.step(step, [&] {
        const bool selected = ReadBooleanSetting(storedText);
        setSelected(option, selected);
        // Only a selected button emits clicked, so its handler runs as on a user click; a cleared
        // button emits nothing.
        if (selected)
            emit option->clicked(true);
    });
}

void Form1::ApplySkin() {
    // The skin lives in a fixed path under the program folder.
    const QString skinFile = programFile(QStringLiteral("x") + kNativeSeparator + QStringLiteral("o.cjs"));
    const QFileInfo info(skinFile);
    // Without the file, or with a hidden one, the designed colours stay and no style sheet is set.
    if (!info.isFile() || info.isHidden())
        return;
    const QColor buttonFace = palette().color(QPalette::Button);
    setBackground(this, buttonFace);
    // findChildren searches all descendants, so option buttons, check boxes, frames and labels at
    // any depth lose their white background to the button face.
    for (QWidget* control : findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control) ||
            qobject_cast<QGroupBox*>(control) || qobject_cast<QLabel*>(control))
            setBackground(control, buttonFace);
    }
    // The skin itself: the file's text is the window's style sheet.
    QFile file(skinFile);
    // An unreadable skin file throws Failure, so the style sheet is left as it was.
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.errorString());
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void Form1::SetApplicationTitle() {
    m_applicationTitle = ApplicationTitleFor(QString::fromUtf16(kProductName));
}

void Form1::visitHomePageOccasionally() {
    // For a fraction in [0, 1), this gives a whole number from 1 to 100; for example, 0.0612 gives
    // int(6.12) + 1 = 7, which opens the home page.
    const int draw = int(m_seams.random->fraction() * 100) + 1;
    if (draw == 7)
        m_seams.shell->open(QUrl(QString::fromUtf16(kHomePage)));
}

void Form1::closeEvent(QCloseEvent* event) {
    // The unloading runs before the close is accepted.
    Form_Unload();
    event->accept();
}

void Form1::Form_Unload() {
    m_seams.processEnd->endNow();
}

// The output folder picker

void Form1::PushButton1_Click() {
    ReportingProcedure proc(*m_seams.reporter, kPushButton1Click);
    QString chosen;
    // Before the first pick: the folder that the box names.
    proc.step(100, [&] {
        // The stored "LastFolderDot" wins; with nothing stored, the dialog starts at the folder
        // named in Text1.
        chosen = browseFromLastFolder(QStringLiteral("LastFolderDot"), m_lastFolderDot, Text1->text());
    });
    // A cancelled dialog returns an empty string, so nothing is stored and Text1 keeps its text.
    if (chosen.isEmpty())
        return;
    proc.step(104, [&] {
        m_lastFolderDot = chosen;
        m_settings.WriteSetting(QStringLiteral("LastFolderDot"), chosen);
    });
    // Text1 always ends up ending in exactly the one separator added here, whether or not the pick
    // already had it.
    if (!chosen.endsWith(kNativeSeparator))
        proc.step(108, [&] { Text1->setText(chosen + kNativeSeparator); });
    else
        proc.step(110, [&] { Text1->setText(chosen); });
}

// Help

void Form1::PushButton2_Click() {
    ReportingProcedure proc(*m_seams.reporter, kPushButton2Click);
    proc.step(100, [&] {
        showMessage(
            QStringLiteral("Some files with complicated structure sometimes could not be converted and will "
                           "require manual processing later. Please email ") +
            QString::fromUtf16(kSupportAddress) + QStringLiteral(" if you have any questions."));
    });
}

// The sample files

void Form1::PushButton5_Click() {
    ReportingProcedure proc(*m_seams.reporter, kPushButton5Click);
    // The loading is given letEventsRun, so the window keeps handling events while the samples
    // load.
    proc.step(100,
              [&] { LoadSampleFiles(*ListView1, m_settings, m_seams, m_applicationTitle, letEventsRun); });
}

// Pointer feedback and focus

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // Moves from any filtered control go to pointerMovedTo with a global position; which control
    // sent the move does not matter.
    if (event->type() == QEvent::MouseMove) {
        pointerMovedTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    } else if (watched == Text2 && event->type() == QEvent::FocusOut) {
        // Switching to another program or opening a menu leaves the focus where it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Text2_LostFocus();
    }
    // The base filter returns false, so every event still reaches its control.
    return QWidget::eventFilter(watched, event);
}

// The control under the pointer decides, so a move that a button passes on to its frame or to the
// window changes nothing further. A disabled control hears nothing of the pointer, so the control
// that holds it decides. The hourglass stays while a long command runs.
void Form1::pointerMovedTo(const QPoint& globalPosition) {
    // While the wait cursor is set on the window, moves leave it in place.
    if (isBusy())
        return;
    // childAt gives the deepest child under the point; over the window's bare surface, or outside
    // it, there is none, so the window decides.
    const QWidget* control = childAt(mapFromGlobal(globalPosition));
    if (!control)
        control = this;
    for (; control; control = control->parentWidget()) {
        // Disabled controls are skipped, so their nearest enabled ancestor in the map decides.
        if (!control->isEnabled())
            continue;
        const auto role = m_pointerRoles.constFind(control);
        if (role == m_pointerRoles.cend())
            continue;
        if (*role == PointerRole::Hand)
            setCursor(m_handPointer);
        else if (*role == PointerRole::Default)
            unsetCursor();
        // The first enabled mapped control ends the walk, including an Unchanged one, which sets
        // nothing.
        return;
    }
}

QString Form1::browseFromLastFolder(const QString& key, QString& lastFolder, const QString& whenNoneStored) {
    // lastFolder is overwritten from the store even when the dialog is then cancelled.
    lastFolder = m_settings.ReadSetting(key);
    return m_seams.folderDialog->BrowseForFolder(this, QStringLiteral("Please select folder:"),
                                                 lastFolder.isEmpty() ? whenNoneStored : lastFolder);
}

void Form1::showMessage(const QString& text) {
    m_seams.messages->show(text, m_applicationTitle, MessageButtons::Ok, MessageIcon::None);
}

QString Form1::programFile(const QString& relativePath) const {
    return m_seams.programFolder + kNativeSeparator + relativePath;
}

// Long commands let the window's pending events run as they go: the sample list's scrambling
// before each character, the folder scan before each folder it looks into, takes and keeps.
void Form1::letEventsRun() {
    // Pending events, clicks included, run inside the long command, so handlers can re-enter while
    // it is still working.
    QCoreApplication::processEvents();
}

} // namespace tessaline
