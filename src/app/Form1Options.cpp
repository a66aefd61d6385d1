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

const QString kFormatSetting = QStringLiteral("Format");
const QString kQuotedSetting = QStringLiteral("Quoted");

struct FormatName {
    OutputFormat format;
    QLatin1String stored;
};
// In the order of the frame's option buttons (Form1::formatOptions()); the first is the default.
const std::array<FormatName, 3> kFormatNames = {{{OutputFormat::Layout, QLatin1String("Layout")},
                                                 {OutputFormat::Json, QLatin1String("Json")},
                                                 {OutputFormat::JsonLines, QLatin1String("JsonLines")}}};

OutputFormat storedFormat(const QString& text) {
    for (const FormatName& name : kFormatNames) {
        if (text.trimmed().compare(name.stored, Qt::CaseInsensitive) == 0)
            return name.format;
    }
    return kFormatNames.front().format;
}

bool storedQuoted(const QString& text) {
    try {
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
    // The row leaves its right half to one more check box.
    Check1 = place<QCheckBox>(Frame7, "Check1", twips(240, 600, 3615, 255),
                              QStringLiteral("Fields may be quoted (RFC 4180)"));
    Option8->setChecked(true);

    for (QWidget* control : std::initializer_list<QWidget*>{Frame7, Option8, Option9, Option10, Check1})
        setBackground(control, background);
    m_pointerRoles.insert(Frame7, PointerRole::Default);
    for (QWidget* control : std::initializer_list<QWidget*>{Option8, Option9, Option10, Check1})
        m_pointerRoles.insert(control, PointerRole::Unchanged);
}

void Form1::wireOptionEvents() {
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
    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(Text2, &QLineEdit::textChanged, this, &Form1::Text2_Change);
    Text2->installEventFilter(this);
}

void Form1::restoreFormatOptions(ReportingProcedure& proc) {
    proc.step(160, [&] {
        const OutputFormat format = storedFormat(m_settings.ReadSetting(kFormatSetting));
        const auto options = formatOptions();
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (kFormatNames[i].format == format)
                options[i]->setChecked(true);
        }
        Check1->setChecked(storedQuoted(m_settings.ReadSetting(kQuotedSetting)));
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

void Form1::writeDelimiterOptions() {
    for (QRadioButton* option : {Option1, Option2, Option3, Option4, Option5})
        m_settings.WriteSetting(option->objectName(), BooleanSettingText(option->isChecked()));
}

void Form1::writeSaveOptions() {
    for (QRadioButton* option : {Option6, Option7})
        m_settings.WriteSetting(option->objectName(), BooleanSettingText(option->isChecked()));
    Frame6->setEnabled(Option6->isChecked());
}

void Form1::writeFormatOption() {
    const auto options = formatOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i]->isChecked())
            m_settings.WriteSetting(kFormatSetting, kFormatNames[i].stored);
    }
}

RecordFormat Form1::chosenFormat(const QString& delimiter) const {
    OutputFormat output = OutputFormat::Layout;
    const auto options = formatOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i]->isChecked())
            output = kFormatNames[i].format;
    }
    return RecordFormat(delimiter, output, Check1->isChecked());
}

void Form1::Text1_Change() {
    m_settings.WriteSetting(QStringLiteral("Text1"), Text1->text());
}

void Form1::Text2_Change() {
    m_settings.WriteSetting(QStringLiteral("Other"), Text2->text());
}

void Form1::Text2_LostFocus() {
    if (!Text2->text().isEmpty())
        return;
    showMessage(QStringLiteral("You forgot to input a value."));
    Text2->setFocus(Qt::OtherFocusReason);
}

} // namespace tessaline
