// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form1.h"

#include "ErrorReport.h"
#include "FormLayout.h"
#include "RecordTransform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <array>

// The options: the delimiter, where the results go and the output format. Each is stored the
// moment it changes.

namespace tessaline {

using namespace layout;

namespace {

// The setting names of the format frame; the delimiter and save buttons are stored under their own
// object names instead.
const QString kFormatSetting = QStringLiteral("Format");
const QString kQuotedSetting = QStringLiteral("Quoted");
const QString kTypesSetting = QStringLiteral("Types");

// Pairs each output format with the text that represents it in the store.
struct FormatName {
    OutputFormat format;
    QLatin1String stored;
};
// In the order of the frame's option buttons (Form1::formatOptions()); the first is the default.
const std::array<FormatName, 3> kFormatNames = {{{OutputFormat::Layout, QLatin1String("Layout")},
                                                 {OutputFormat::Json, QLatin1String("Json")},
                                                 {OutputFormat::JsonLines, QLatin1String("JsonLines")}}};

// The match ignores surrounding spaces and case, so " json " reads as Json; any other text,
// including an empty one, reads as Layout.
OutputFormat storedFormat(const QString& text) {
    for (const FormatName& name : kFormatNames) {
        if (text.trimmed().compare(name.stored, Qt::CaseInsensitive) == 0)
            return name.format;
    }
    return kFormatNames.front().format;
}

// A stored check box: what is not a Boolean reads as unticked.
bool storedCheck(const QString& text) {
    try {
        // ReadBooleanSetting throws Failure on text it cannot read, and that case ends up here as
        // unticked.
        return ReadBooleanSetting(text);
    } catch (const Failure&) {
        return false;
    }
}

} // namespace

void Form1::buildFormatFrame(const QColor& background) {
    Frame7 = place<QGroupBox>(this, "Frame7", twips(120, 6930, 7800, 945), QStringLiteral("Output Format"));
    Option8 = place<QRadioButton>(Frame7, "Option8", twips(240, 300, 2535, 255),
                                  QStringLiteral("JSON layout (classic)"));
    Option9 = place<QRadioButton>(Frame7, "Option9", twips(2895, 300, 960, 255), QStringLiteral("JSON"));
    Option10 =
        place<QRadioButton>(Frame7, "Option10", twips(3975, 300, 1500, 255), QStringLiteral("JSON Lines"));
    Check1 = place<QCheckBox>(Frame7, "Check1", twips(240, 600, 3615, 255),
                              QStringLiteral("Fields may be quoted (RFC 4180)"));
    // Usable with JSON and JSON Lines alone: the layout has no values but strings.
    Check2 = place<QCheckBox>(Frame7, "Check2", twips(3900, 600, 3840, 255),
                              QStringLiteral("Numbers and true/false as JSON values"));
    // These are the defaults, Layout with Check2 off, until restoreFormatOptions applies what is
    // stored.
    Option8->setChecked(true);
    Check2->setEnabled(false);

    const std::initializer_list<QWidget*> choices{Option8, Option9, Option10, Check1, Check2};
    setBackground(Frame7, background);
    for (QWidget* control : choices)
        setBackground(control, background);
    // The frame takes the Default pointer role and each control in it takes Unchanged;
    // m_pointerRoles holds these roles by widget.
    m_pointerRoles.insert(Frame7, PointerRole::Default);
    for (QWidget* control : choices)
        m_pointerRoles.insert(control, PointerRole::Unchanged);
}

void Form1::wireOptionEvents() {
    // QAbstractButton::clicked fires on user clicks but not on setChecked, so restoring options
    // through setChecked writes nothing back.
    connect(Option1, &QRadioButton::clicked, this, &Form1::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &Form1::Option2_Click);
    connect(Option3, &QRadioButton::clicked, this, &Form1::Option3_Click);
    connect(Option4, &QRadioButton::clicked, this, &Form1::Option4_Click);
    connect(Option5, &QRadioButton::clicked, this, &Form1::Option5_Click);
    connect(Option6, &QRadioButton::clicked, this, &Form1::Option6_Click);
    connect(Option7, &QRadioButton::clicked, this, &Form1::Option7_Click);
    connect(Option8, &QRadioButton::clicked, this, &Form1::Option8_Click);
    connect(Option9, &QRadioButton::clicked, this, &Form1::Option9_Click);
    connect(Option10, &QRadioButton::clicked, this, &Form1::Option10_Click);
    connect(Check1, &QCheckBox::clicked, this, &Form1::Check1_Click);
    connect(Check2, &QCheckBox::clicked, this, &Form1::Check2_Click);
    // textChanged also fires on text set by code, so any text set in Text1 or Text2 is stored at
    // once.
    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(Text2, &QLineEdit::textChanged, this, &Form1::Text2_Change);
    // This lets the form's eventFilter see Text2's events.
    Text2->installEventFilter(this);
}

void Form1::restoreFormatOptions(ReportingProcedure& proc) {
    proc.step(160, [&] {
        const OutputFormat format = storedFormat(m_settings.ReadSetting(kFormatSetting));
        const auto options = formatOptions();
        // The indexes line up because kFormatNames follows the order of formatOptions().
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (kFormatNames[i].format == format)
                options[i]->setChecked(true);
        }
        Check1->setChecked(storedCheck(m_settings.ReadSetting(kQuotedSetting)));
        Check2->setChecked(storedCheck(m_settings.ReadSetting(kTypesSetting)));
        // Check2 is usable only when the format is not Layout, the same rule that
        // writeFormatOption applies.
        Check2->setEnabled(!Option8->isChecked());
    });
}

std::array<QRadioButton*, 3> Form1::formatOptions() const {
    return {Option8, Option9, Option10};
}

void Form1::Option1_Click() {
    writeDelimiterOptions();
}
void Form1::Option2_Click() {
    writeDelimiterOptions();
}
void Form1::Option3_Click() {
    writeDelimiterOptions();
}
void Form1::Option4_Click() {
    writeDelimiterOptions();
}
void Form1::Option5_Click() {
    writeDelimiterOptions();
}
void Form1::Option6_Click() {
    writeSaveOptions();
}
void Form1::Option7_Click() {
    writeSaveOptions();
}
void Form1::Option8_Click() {
    writeFormatOption();
}
void Form1::Option9_Click() {
    writeFormatOption();
}
void Form1::Option10_Click() {
    writeFormatOption();
}

void Form1::Check1_Click() {
    m_settings.WriteSetting(kQuotedSetting, BooleanSettingText(Check1->isChecked()));
}

void Form1::Check2_Click() {
    m_settings.WriteSetting(kTypesSetting, BooleanSettingText(Check2->isChecked()));
}

// Every delimiter button is written, cleared ones as well as the chosen one, each as a Boolean
// text under its object name.
void Form1::writeDelimiterOptions() {
    for (QRadioButton* option : {Option1, Option2, Option3, Option4, Option5})
        m_settings.WriteSetting(option->objectName(), BooleanSettingText(option->isChecked()));
}

void Form1::writeSaveOptions() {
    for (QRadioButton* option : {Option6, Option7})
        m_settings.WriteSetting(option->objectName(), BooleanSettingText(option->isChecked()));
    // Frame6 is usable only while Option6 is chosen, the choice that sends results to the folder
    // in Text1.
    Frame6->setEnabled(Option6->isChecked());
}

void Form1::writeFormatOption() {
    const auto options = formatOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        // Only a checked button writes; if none is checked, the stored format stays as it was.
        if (options[i]->isChecked())
            m_settings.WriteSetting(kFormatSetting, kFormatNames[i].stored);
    }
    Check2->setEnabled(!Option8->isChecked());
}

RecordFormat Form1::chosenFormat(const QString& delimiter) const {
    // With no format button checked, the output stays Layout.
    OutputFormat output = OutputFormat::Layout;
    const auto options = formatOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i]->isChecked())
            output = kFormatNames[i].format;
    }
    RecordFormat format(delimiter, output, Check1->isChecked());
    // Types stays false for Layout even if the disabled Check2 still shows a tick from an earlier
    // choice. For example, ticking Check2 under JSON and then picking the classic layout gives
    // types false.
    format.types = output != OutputFormat::Layout && Check2->isChecked();
    return format;
}

void Form1::Text1_Change() {
    // Written on every keystroke: the folder text under "Text1" and the custom delimiter under
    // "Other".
    m_settings.WriteSetting(QStringLiteral("Text1"), Text1->text());
}

void Form1::Text2_Change() {
    m_settings.WriteSetting(QStringLiteral("Other"), Text2->text());
}

void Form1::Text2_LostFocus() {
    // Only an empty custom delimiter is refused; the message is shown and focus goes back to
    // Text2.
    if (!Text2->text().isEmpty())
        return;
    showMessage(QStringLiteral("You forgot to input a value."));
    Text2->setFocus(Qt::OtherFocusReason);
}

} // namespace tessaline
