/*
 * A dialog that edits the scaling settings of two analog inputs. The constructor builds a grid
 * with a heading row and one row of fields per input, then fills both rows from its own copy,
 * values_. FieldsOf maps an input to its settings fields in the order the row uses, so ShowRow and
 * TakeRow read and write the same fields. accept reads both rows into a copy and commits the copy
 * to values_ only when every number is valid. Otherwise it focuses and selects the first bad
 * field, shows the error when the dialog is visible, and leaves the dialog open.
 */
#include "ui/analog_scaling_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <cmath>

#include "config/analog_input.h"
#include "config/plan_number_format.h"
#include "config/plan_pages.h"

namespace hydrel::ui {
namespace {

constexpr int kResourceId = 286;
constexpr char kExplanation[] =
    "Scaling and conversion to Engineering Units:\n"
    "    valueE = ( ( ( maxE - minE )  /  ( maxS - minS ) )  *  ( valueS - minS ) ) + minE + "
    "offsetE\n"
    "    valueC = conversion ( valueE ) + offset";
// Any finite number is a scaling; the range only keeps out what is not one.
constexpr double kLargest = 1e300;

// The fields of one input, in the order of the row.
struct InputFields {
    int* conversion;
    // Order is sensor minimum, sensor maximum, unit minimum, unit maximum, offset, the same order
    // as names and columns in BuildRow.
    double* numbers[5];
    std::string* unit;
    std::string* label;
};

// Any input other than 0 yields input 2's fields; the dialog passes only 0 or 1.
InputFields FieldsOf(app::AnalogScalingSettings& s, int input) {
    if (input == 0) {
        return {&s.conversion1,
                {&s.sensorMin1, &s.sensorMax1, &s.unitMin1, &s.unitMax1, &s.offset1},
                &s.unit1,
                &s.label1};
    }
    return {&s.conversion2,
            {&s.sensorMin2, &s.sensorMax2, &s.unitMin2, &s.unitMax2, &s.offset2},
            &s.unit2,
            &s.label2};
}

}  // namespace

CAnalogScalingDlg::CAnalogScalingDlg(const app::AnalogScalingSettings& values, QWidget* parent)
    : QDialog(parent), values_(values) {
    setObjectName(QStringLiteral("CAnalogScalingDlg"));
    setProperty("resource", kResourceId);
    setWindowTitle(QStringLiteral("Analog Inputs"));
    auto* grid = new QGridLayout;
    const char* headings[] = {
        "Sensor Units\nmin", "\nmax",    "\nVolts", "Engineering Units\nmin", "\nmax", "\nunits",
        "Conversion",        "\noffset", "Label"};
    // Heading i goes to grid column i + 1, because column 0 holds the "Input n:" labels. Headings
    // that begin with a newline sit on the second line, under the two-line heading to their left.
    for (int i = 0; i < 9; ++i)
        grid->addWidget(new QLabel(QString::fromUtf8(headings[i])), 0, i + 1);
    BuildRow(0, 1, *grid);
    BuildRow(1, 2, *grid);
    auto* explanation = new QLabel(QString::fromLatin1(kExplanation));
    explanation->setObjectName(QStringLiteral("explanation"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAnalogScalingDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAnalogScalingDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(explanation);
    layout->addWidget(buttons);
    ShowRow(0);
    ShowRow(1);
}

void CAnalogScalingDlg::BuildRow(int input, int gridRow, QGridLayout& grid) {
    Row& row = rows_[static_cast<std::size_t>(input)];
    const QString suffix = QString::number(input + 1);
    grid.addWidget(new QLabel(QStringLiteral("Input %1:").arg(suffix)), gridRow, 0);
    const char* names[] = {"sensorMin", "sensorMax", "unitMin", "unitMax", "offset"};
    // The five numbers go to columns 1, 2 (sensor), 4, 5 (engineering) and 8 (offset). The unit,
    // conversion and label take columns 6, 7 and 9. Object names get the input number, giving for
    // example sensorMin1 or label2.
    const int columns[] = {1, 2, 4, 5, 8};
    for (std::size_t i = 0; i < row.numbers.size(); ++i) {
        row.numbers[i] = new QLineEdit;
        row.numbers[i]->setObjectName(QLatin1String(names[i]) + suffix);
        grid.addWidget(row.numbers[i], gridRow, columns[i]);
    }
    row.unit = new QLineEdit;
    row.unit->setObjectName(QStringLiteral("unit") + suffix);
    grid.addWidget(row.unit, gridRow, 6);
    row.conversion = new QComboBox;
    row.conversion->setObjectName(QStringLiteral("conversion") + suffix);
    // Items follow kAnalogConversionNames, so the conversion index stored in the settings is the
    // position of the name in that list.
    for (const std::string_view name : kAnalogConversionNames)
        row.conversion->addItem(
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    grid.addWidget(row.conversion, gridRow, 7);
    row.label = new QLineEdit;
    row.label->setObjectName(QStringLiteral("label") + suffix);
    grid.addWidget(row.label, gridRow, 9);
}

void CAnalogScalingDlg::ShowRow(int input) {
    Row& row = rows_[static_cast<std::size_t>(input)];
    const InputFields fields = FieldsOf(values_, input);
    for (std::size_t i = 0; i < row.numbers.size(); ++i) {
        row.numbers[i]->setText(QString::fromStdString(FormatGeneral(*fields.numbers[i])));
    }
    row.unit->setText(QString::fromStdString(*fields.unit));
    row.label->setText(QString::fromStdString(*fields.label));
    row.conversion->setCurrentIndex(*fields.conversion);
}

bool CAnalogScalingDlg::TakeRow(int input, app::AnalogScalingSettings& values) {
    Row& row = rows_[static_cast<std::size_t>(input)];
    const InputFields fields = FieldsOf(values, input);
    for (std::size_t i = 0; i < row.numbers.size(); ++i) {
        const FieldEntry<double> entry =
            ReadNumberEntry(row.numbers[i]->text().toStdString(), -kLargest, kLargest);
        // A non-empty error stops the row at this field. Numbers before it have already been
        // written, but only into the caller's copy.
        if (!entry.error.empty()) {
            lastError_ = QString::fromStdString(entry.error);
            row.numbers[i]->setFocus();
            row.numbers[i]->selectAll();
            return false;
        }
        *fields.numbers[i] = entry.value;
    }
    *fields.conversion = row.conversion->currentIndex();
    *fields.unit = row.unit->text().toStdString();
    *fields.label = row.label->text().toStdString();
    return true;
}

void CAnalogScalingDlg::accept() {
    // Working on a copy keeps values_ unchanged when either row fails. Because of the
    // short-circuit, row 1 is not read when row 0 fails.
    app::AnalogScalingSettings taken = values_;
    if (!TakeRow(0, taken) || !TakeRow(1, taken)) {
        // The warning is shown only when the dialog is on screen. On a hidden dialog accept just
        // returns, with the message left in lastError_.
        if (isVisible()) QMessageBox::warning(this, windowTitle(), lastError_);
        return;
    }
    values_ = taken;
    QDialog::accept();
}

}  // namespace hydrel::ui
