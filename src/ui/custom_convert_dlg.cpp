/*
 * Builds the conversion options dialog for one instrument type: two span edits, a grid of output
 * boxes, a column of option boxes and a delimiter field. Each check box is stored in boxes_ under
 * its OptionBox, and ApplyRules then checks, enables and shows the boxes. Values, Start, Stop and
 * Kept read the choices back.
 */
#include "ui/custom_convert_dlg.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "ui/workflow_dlgs.h"

namespace hydrel::ui {
namespace {

using B = OptionBox;

// A span value within half a second of the zero date stands for "no limit".
constexpr double kZeroDateTolerance = 5.787037037037037e-6;  // days
constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

bool IsZeroDate(OleDate date) { return !date.valid || std::fabs(date.date) < kZeroDateTolerance; }

QDateTimeEdit* SpanEdit(OleDate date, QWidget* parent) {
    // An edit for no limit still shows the zero date but is disabled, and Start and Stop give no
    // limit for a disabled edit.
    auto* edit = new QDateTimeEdit(DateTimeFromOle(date.valid ? date.date : 0.0), parent);
    edit->setDisplayFormat(QString::fromLatin1(kTimeFormat));
    edit->setEnabled(!IsZeroDate(date));
    return edit;
}

}  // namespace

CCustomConvertDlg::CCustomConvertDlg(InstrumentType type, OleDate start, OleDate stop,
                                     const KeptConversionOptions& kept,
                                     const ConversionSwitches& switches, QWidget* parent)
    : QDialog(parent),
      fromLabel_(new QLabel(QStringLiteral("&From time:"), this)),
      toLabel_(new QLabel(QStringLiteral("&To time:"), this)),
      from_(SpanEdit(start, this)),
      to_(SpanEdit(stop, this)),
      allData_(new QLineEdit(QStringLiteral("N/A (all data)"), this)),
      delimiter_(new QLineEdit(QString::fromStdString(kept.delimiter), this)) {
    setWindowTitle(QStringLiteral("Data Conversion"));
    fromLabel_->setBuddy(from_);
    toLabel_->setBuddy(to_);
    fromLabel_->setEnabled(from_->isEnabled());
    toLabel_->setEnabled(to_->isEnabled());
    allData_->setReadOnly(true);
    // Hidden until the rules ask for all data; it shares the To cell with to_ and takes its place
    // then.
    allData_->hide();

    auto* span = new QGridLayout;
    span->addWidget(fromLabel_, 0, 0);
    span->addWidget(from_, 0, 1);
    span->addWidget(toLabel_, 1, 0);
    span->addWidget(to_, 1, 1);
    span->addWidget(allData_, 1, 1);

    auto* outputs = new QGridLayout;
    const std::pair<B, const char*> outputBoxes[] = {
        {B::Header, "&Header"},
        {B::Velocity, "&Velocity"},
        {B::Amplitude, "&Amplitude"},
        {B::Sensors, "S&ensors"},
        {B::Profile, "Pr&ofile"},
        {B::ProfileCsv, "Profile &CSV"},
        {B::Diagnostics, "&Diagnostics"},
        {B::Range, "&Range"},
        {B::Wave, "&Wave"},
        {B::Ihmt, "&IHMT"},
        {B::Nmea, "&NMEA"},
    };
    int row = 0;
    for (const auto& [box, text] : outputBoxes) {
        // The eleven boxes fill a three-column grid: counter 7 lands at row 2, column 1.
        outputs->addWidget(AddBox(box, QString::fromLatin1(text)), row / 3, row % 3);
        ++row;
    }
    auto* options = new QVBoxLayout;
    const std::pair<B, const char*> optionBoxes[] = {
        {B::IncludeVelocityTime, "I&nclude velocity time"},
        {B::ProfileInterpolation, "&Profile interpolation"},
        {B::WaveSpectrum, "Wave &spectrum"},
        {B::AnalogScaling, "Ana&log input scaling"},
        {B::IgnoreTimeDiscrepancies, "I&gnore time discepancies"},
    };
    for (const auto& [box, text] : optionBoxes) options->addWidget(AddBox(box, text));
    auto* delimiterRow = new QFormLayout;
    delimiterRow->addRow(QStringLiteral("Deli&miter:"), delimiter_);
    options->addLayout(delimiterRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(span);
    layout->addLayout(outputs);
    layout->addLayout(options);
    layout->addWidget(buttons);

    // Rules and presets come last, once every box exists, because ApplyRules works through boxes_.
    const OptionBoxRules rules = OptionRulesFor(type, switches.waveProcessing);
    ApplyRules(rules, PresetOptionValues(type, kept, switches));
}

QCheckBox* CCustomConvertDlg::AddBox(OptionBox box, const QString& text) {
    auto* check = new QCheckBox(text, this);
    // The dialog owns the box as its Qt parent; boxes_ only indexes it by the OptionBox's value.
    boxes_[static_cast<std::size_t>(box)] = check;
    return check;
}

void CCustomConvertDlg::ApplyRules(const OptionBoxRules& rules,
                                   const ConversionOptionValues& values) {
    for (std::size_t i = 0; i < kOptionBoxCount; ++i) {
        QCheckBox* box = boxes_[i];
        if (box == nullptr) continue;  // the span edits
        box->setChecked(values.checked[i]);
        box->setEnabled(rules.boxes[i].enabled);
        box->setVisible(rules.boxes[i].shown);
    }
    // Lab velocimeter rules reuse two boxes under other labels; their slots and values stay the
    // same.
    if (rules.labVelocimeterLabels) {
        Box(B::Ihmt)->setText(QStringLiteral("&NDV"));
        Box(B::WaveSpectrum)->setText(QStringLiteral("Include file mark"));
    }
    // The span edits have rule slots but no boxes, so their enabling is handled here; a rule can
    // only disable them, never enable an edit that SpanEdit disabled for a zero date.
    if (!rules[B::FromTime].enabled) {
        from_->setEnabled(false);
        fromLabel_->setEnabled(false);
    }
    if (!rules[B::ToTime].enabled) {
        to_->setEnabled(false);
        toLabel_->setEnabled(false);
    }
    // With all data, the read-only N/A text takes to_'s place in the grid.
    if (rules.allData) {
        to_->hide();
        allData_->show();
    }
}

ConversionOptionValues CCustomConvertDlg::Values() const {
    ConversionOptionValues values;
    for (std::size_t i = 0; i < kOptionBoxCount; ++i) {
        values.checked[i] = boxes_[i] != nullptr && boxes_[i]->isChecked();
    }
    return values;
}

OleDate CCustomConvertDlg::Start() const {
    // A disabled edit, whether from a zero date or from the rules, gives a default OleDate: no
    // lower limit.
    if (!from_->isEnabled()) return {};
    return {OleFromDateTime(from_->dateTime()), true};
}

OleDate CCustomConvertDlg::Stop() const {
    if (!to_->isEnabled()) return {};
    return {OleFromDateTime(to_->dateTime()), true};
}

// Only the four options and the delimiter that carry over between runs are read; the output boxes
// are not kept.
KeptConversionOptions CCustomConvertDlg::Kept() const {
    KeptConversionOptions kept;
    kept.includeVelocityTime = Box(B::IncludeVelocityTime)->isChecked();
    kept.profileInterpolation = Box(B::ProfileInterpolation)->isChecked();
    kept.ignoreTimeDiscrepancies = Box(B::IgnoreTimeDiscrepancies)->isChecked();
    kept.analogScaling = Box(B::AnalogScaling)->isChecked();
    kept.delimiter = delimiter_->text().toStdString();
    return kept;
}

}  // namespace hydrel::ui
