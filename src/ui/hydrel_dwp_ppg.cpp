/*
 * Builds the "Standard" planning page and runs it through the CPlanningPage protocol. LoadControls
 * copies the plan into values_, ShowValues fills the widgets from values_, and TakeValues reads
 * the widgets back into values_. ApplyEnableRules and SetHardwareLocked decide which controls can
 * be changed, and StoreControls writes values_ into the plan. Each handler first calls TakeValues
 * and stops when a field does not read within its range, so values_ only ever holds a complete,
 * checked set. The raw-magnetometer box here and the modem page's enable box each clear the
 * other's setting in the plan once the user confirms.
 */
#include "ui/hydrel_dwp_ppg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "config/battery_packs.h"
#include "config/plan_messages.h"

namespace hydrel::ui {
namespace {

using namespace plan;

// Entry ranges of the page's fields.
constexpr long long kWordMax = 65535;
constexpr long long kLoadMax = 100;  // %
// The blanking bounds are those of a signed 16-bit word.
constexpr double kBlankingLowest = -32768.0;
constexpr double kBlankingHighest = 32767.0;  // m
constexpr double kSalinityHighest = 6553.5;   // ppt: tenths in a 16-bit word
// Sound speed is read from 1 upward, so a fixed speed of zero is refused.
constexpr double kSoundSpeedHighest = 5999.0;
constexpr double kCapacityHighest = 1000000.0;  // Wh
constexpr double kDurationHighest = 32768.0;    // days
// The diagnostics interval: four digits of minutes, a separator, two digits of seconds.
constexpr char kDiagnosticsMask[] = "0000:00";

// Writes only a changed text, because QLineEdit::setText also moves the cursor to the end and
// clears the undo history, which would disturb a field that already shows the value.
void SetField(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

}  // namespace

CHydrelDWPpg::CHydrelDWPpg(CConfig& plan, PlanningAsk ask, bool hardwareBox, bool fourHzBox,
                           QWidget* parent)
    : CPlanningPage(plan, std::move(ask), parent) {
    setObjectName(QStringLiteral("Standard"));
    BuildControls(hardwareBox, fourHzBox);
}

// The box has no parent until a layout places it; every caller here adds it to one of the page's
// group layouts, which then owns it.
QCheckBox* CHydrelDWPpg::AddBox(const char* text, const char* name) {
    auto* box = new QCheckBox(QString::fromUtf8(text));
    box->setObjectName(QLatin1String(name));
    return box;
}

// Lays the page out as a two-column grid of group boxes: setup and diagnostics, then sound speed
// and inputs, then battery and results. It then connects every control to its handler. The order
// of the combo items and radio buttons fixes the numbers stored in values_.
void CHydrelDWPpg::BuildControls(bool hardwareBox, bool fourHzBox) {
    auto* grid = new QGridLayout(this);

    auto* setup = new QGroupBox(QStringLiteral("Setup"));
    auto* s = new QGridLayout(setup);
    measurementInterval_ = AddField(*s, 0, "&Measurement interval (s):", "measurementInterval");
    fourHz_ = AddBox("4 H&z", "fourHz");
    s->addWidget(fourHz_, 0, 2);
    // A hidden box is still read by TakeValues and set by ShowValues, so the plan's value passes
    // through unchanged.
    fourHz_->setVisible(fourHzBox);
    averageInterval_ = AddField(*s, 1, "Avera&ge interval (s):", "averageInterval");
    load_ = AddField(*s, 2, "Measureme&nt load (%):", "measurementLoad");
    autoLoad_ = AddBox("&Auto", "autoLoad");
    s->addWidget(autoLoad_, 2, 2);
    blanking_ = AddField(*s, 3, "Blan&king dist. (m):", "blanking");
    compassRate_ = AddField(*s, 4, "&Compass upd. rate (s):", "compassUpdateRate");
    // The button group makes the three buttons exclusive; its ids 0, 1 and 2 are the
    // coordinateSystem numbers TakeValues stores, e.g. "XYZ" is 1.
    auto* coordinates = new QButtonGroup(this);
    const char* coordinateTexts[] = {"&ENU", "&XYZ", "&Beam"};
    const char* coordinateNames[] = {"enu", "xyz", "beam"};
    auto* coordinateRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        coordinates_[i] = new QRadioButton(QString::fromUtf8(coordinateTexts[i]));
        coordinates_[i]->setObjectName(QLatin1String(coordinateNames[i]));
        coordinates->addButton(coordinates_[i], i);
        coordinateRow->addWidget(coordinates_[i]);
        // The choice is taken at the next store.
        connect(coordinates_[i], &QRadioButton::clicked, this, [this] { emit modified(); });
    }
    s->addWidget(new QLabel(QStringLiteral("Coordinate system:")), 5, 0);
    s->addLayout(coordinateRow, 5, 1, 1, 2);
    wrapping_ = AddBox("F&ile &wrapping", "fileWrapping");
    rawMagnetometer_ = AddBox("Ra&w mag. data", "rawMagnetometer");
    s->addWidget(wrapping_, 6, 0);
    s->addWidget(rawMagnetometer_, 6, 1);
    hardwareMode_ = AddBox("Use &Hardware Settings", "hardwareMode");
    s->addWidget(hardwareMode_, 7, 0, 1, 2);
    // Like the 4 Hz box, a hidden hardware box is still read and shown.
    hardwareMode_->setVisible(hardwareBox);
    grid->addWidget(setup, 0, 0);

    auto* sound = new QGroupBox(QStringLiteral("Sound speed"));
    auto* ss = new QGridLayout(sound);
    measured_ = new QRadioButton(QStringLiteral("Meas&ured"));
    measured_->setObjectName(QStringLiteral("measured"));
    fixed_ = new QRadioButton(QStringLiteral("&Fixed (m/s):"));
    fixed_->setObjectName(QStringLiteral("fixed"));
    // Measured and Fixed exclude each other; TakeValues stores only whether Fixed is checked.
    auto* soundGroup = new QButtonGroup(this);
    soundGroup->addButton(measured_, 0);
    soundGroup->addButton(fixed_, 1);
    ss->addWidget(measured_, 0, 0);
    salinity_ = AddField(*ss, 1, "&Salinity (ppt):", "salinity");
    ss->addWidget(fixed_, 2, 0);
    // The sound speed field sits in the Fixed button's row instead of beside a label, and gets its
    // own connections. Finishing an edit takes the values and refreshes the page, and each
    // keystroke marks the page modified.
    soundSpeed_ = new QLineEdit;
    soundSpeed_->setObjectName(QStringLiteral("soundSpeed"));
    ss->addWidget(soundSpeed_, 2, 1);
    connect(soundSpeed_, &QLineEdit::editingFinished, this, [this] { TakeAndRefresh(); });
    connect(soundSpeed_, &QLineEdit::textEdited, this, [this] { emit modified(); });
    grid->addWidget(sound, 1, 0);

    auto* diagnostics = new QGroupBox(QStringLiteral("Diagnostics"));
    auto* d = new QGridLayout(diagnostics);
    diagnostics_ = AddBox("Enab&le", "diagnostics");
    d->addWidget(diagnostics_, 0, 0);
    diagnosticsInterval_ = AddField(*d, 1, "In&terval (min):", "diagnosticsInterval");
    // In a Qt input mask each 0 allows but does not require a digit and the colon is fixed, so the
    // field always shows the colon, with blanks in digit places left unfilled.
    diagnosticsInterval_->setInputMask(QLatin1String(kDiagnosticsMask));
    diagnosticsSamples_ = AddField(*d, 2, "Numbe&r of samples:", "diagnosticsSamples");
    grid->addWidget(diagnostics, 0, 1);

    auto* inputs = new QGroupBox(QStringLiteral("External inputs"));
    auto* in = new QGridLayout(inputs);
    input1_ = new QComboBox;
    input1_->setObjectName(QStringLiteral("input1"));
    // The item index is what TakeValues stores: for input 1, 0 is NONE and 1 is ANALOG; input 2
    // adds 2 for SERIAL CT.
    input1_->addItems({QStringLiteral("NONE"), QStringLiteral("ANALOG")});
    input2_ = new QComboBox;
    input2_->setObjectName(QStringLiteral("input2"));
    input2_->addItems(
        {QStringLiteral("NONE"), QStringLiteral("ANALOG"), QStringLiteral("SERIAL CT")});
    in->addWidget(BuddyLabel("Input &1:", input1_), 0, 0);
    in->addWidget(input1_, 0, 1);
    in->addWidget(BuddyLabel("Input &2:", input2_), 1, 0);
    in->addWidget(input2_, 1, 1);
    outputPower_ = AddBox("&Output power", "outputPower");
    in->addWidget(outputPower_, 2, 0, 1, 2);
    grid->addWidget(inputs, 1, 1);

    auto* battery = new QGroupBox(QStringLiteral("Battery"));
    auto* b = new QGridLayout(battery);
    batteryPack_ = new QComboBox;
    batteryPack_->setObjectName(QStringLiteral("batteryPack"));
    // The packs listed depend on the plan's instrument type; batteryPack stores the index into
    // this list.
    for (const CBatteryPack& pack : BatteryPacks(plan_.Type()))
        batteryPack_->addItem(QString::fromStdString(pack.name));
    b->addWidget(new QLabel(QStringLiteral("Battery pack:")), 0, 0);
    b->addWidget(batteryPack_, 0, 1);
    capacity_ = AddField(*b, 1, "Battery capacity (Wh):", "batteryCapacity");
    duration_ = AddField(*b, 2, "Assumed duration (da&ys):", "assumedDuration");
    grid->addWidget(battery, 2, 0);

    auto* results = new QGroupBox(QStringLiteral("Results"));
    auto* r = new QGridLayout(results);
    results_.Build(*r, 0, false);
    grid->addWidget(results, 2, 1);

    // These connections use clicked and activated, which fire only on the user's actions.
    // ShowValues calls setChecked and setCurrentIndex, which emit neither, so filling the page
    // runs no handler.
    connect(fourHz_, &QCheckBox::clicked, this, [this] { OnFourHz(); });
    for (QCheckBox* box : {autoLoad_, diagnostics_}) {
        connect(box, &QCheckBox::clicked, this, [this] { TakeAndRefresh(); });
    }
    connect(rawMagnetometer_, &QCheckBox::clicked, this, [this] { OnRawMagnetometer(); });
    connect(wrapping_, &QCheckBox::clicked, this, [this] { emit modified(); });
    connect(outputPower_, &QCheckBox::clicked, this, [this] { emit modified(); });
    for (QRadioButton* button : {measured_, fixed_}) {
        // Switching between measured and fixed speed only takes the values and reruns the enable
        // rules, with no refresh of the page.
        connect(button, &QRadioButton::clicked, this, [this] {
            if (!TakeValues()) return;
            ApplyEnableRules();
        });
    }
    connect(hardwareMode_, &QCheckBox::clicked, this, [this] { OnHardwareSettings(); });
    connect(input1_, &QComboBox::activated, this, [this] { OnInputChanged(false); });
    connect(input2_, &QComboBox::activated, this, [this] { OnInputChanged(true); });
    connect(batteryPack_, &QComboBox::activated, this, [this] { OnBatteryPack(); });
}

// --- Protocol ---------------------------------------------------------------------------------

void CHydrelDWPpg::LoadControls() { values_ = LoadStandardPage(plan_); }

void CHydrelDWPpg::StoreControls() { StoreStandardPage(values_, plan_); }

// Reads into a copy and assigns it to values_ only at the end. The || chain stops at the first
// field that does not read within its range, and values_ stays as it was. Example: a load of 120
// exceeds kLoadMax, so false is returned and no later field is read.
bool CHydrelDWPpg::TakeValues() {
    StandardPageValues v = values_;
    if (!ReadWhole(measurementInterval_, 1, kWordMax, v.measurementInterval) ||
        !ReadWhole(averageInterval_, 1, kWordMax, v.averageInterval) ||
        !ReadWhole(load_, 0, kLoadMax, v.measurementLoad) ||
        !ReadNumber(blanking_, kBlankingLowest, kBlankingHighest, v.blankingMetres) ||
        !ReadWhole(compassRate_, 1, kWordMax, v.compassUpdateRate) ||
        !ReadNumber(salinity_, 0.0, kSalinityHighest, v.salinity) ||
        !ReadNumber(soundSpeed_, 1.0, kSoundSpeedHighest, v.soundSpeed) ||
        !ReadWhole(diagnosticsSamples_, 1, kWordMax, v.diagnosticsSamples) ||
        !ReadNumber(capacity_, 0.0, kCapacityHighest, v.batteryCapacity) ||
        !ReadNumber(duration_, 0.0, kDurationHighest, v.assumedDuration)) {
        return false;
    }
    v.fourHz = fourHz_->isChecked();
    v.autoLoad = autoLoad_->isChecked();
    // When no button is checked, the previous coordinate system is kept.
    for (int i = 0; i < 3; ++i) {
        if (coordinates_[i]->isChecked()) v.coordinateSystem = i;
    }
    v.fileWrapping = wrapping_->isChecked();
    v.rawMagnetometer = rawMagnetometer_->isChecked();
    v.fixedSoundSpeed = fixed_->isChecked();
    v.diagnostics = diagnostics_->isChecked();
    // The masked field keeps its blanks in place: minutes and seconds are read by position.
    v.diagnosticsInterval = diagnosticsInterval_->displayText().toStdString();
    v.input1 = input1_->currentIndex();
    v.input2 = input2_->currentIndex();
    v.outputPower = outputPower_->isChecked();
    v.hardwareMode = hardwareMode_->isChecked();
    v.batteryPack = batteryPack_->currentIndex();
    values_ = v;
    return true;
}

// Text fields are made read-only rather than disabled, so these rules stay independent of the
// enabled state that SetHardwareLocked sets; the check boxes are disabled instead.
void CHydrelDWPpg::ApplyEnableRules() {
    const StandardPageEnables e = ApplyStandardEnableRules(values_, plan_);
    measurementInterval_->setReadOnly(!e.intervals);
    averageInterval_->setReadOnly(!e.intervals);
    diagnostics_->setEnabled(e.diagnosticsBox);
    load_->setReadOnly(!e.load);
    soundSpeed_->setReadOnly(!e.soundSpeed);
    salinity_->setReadOnly(!e.salinity);
    diagnosticsInterval_->setReadOnly(!e.diagnosticsFields);
    diagnosticsSamples_->setReadOnly(!e.diagnosticsFields);
    outputPower_->setEnabled(e.outputPower);
    capacity_->setReadOnly(!e.capacity);
    // The capacity text is brought in line with values_ here, since the sound-speed buttons run
    // these rules without ShowValues.
    SetField(capacity_, FieldNumber(values_.batteryCapacity));
}

void CHydrelDWPpg::ShowValues() {
    updating_ = true;
    const StandardPageValues& v = values_;
    SetField(measurementInterval_, QString::number(v.measurementInterval));
    fourHz_->setChecked(v.fourHz);
    SetField(averageInterval_, QString::number(v.averageInterval));
    SetField(load_, QString::number(v.measurementLoad));
    autoLoad_->setChecked(v.autoLoad);
    SetField(blanking_, FieldNumber(v.blankingMetres));
    SetField(compassRate_, QString::number(v.compassUpdateRate));
    // A coordinate system outside 0 to 2 leaves the buttons as they were.
    if (v.coordinateSystem >= 0 && v.coordinateSystem < 3)
        coordinates_[v.coordinateSystem]->setChecked(true);
    wrapping_->setChecked(v.fileWrapping);
    rawMagnetometer_->setChecked(v.rawMagnetometer);
    (v.fixedSoundSpeed ? fixed_ : measured_)->setChecked(true);
    SetField(salinity_, FieldNumber(v.salinity));
    SetField(soundSpeed_, FieldNumber(v.soundSpeed));
    diagnostics_->setChecked(v.diagnostics);
    // Compared with displayText, the form TakeValues stores, so an unchanged interval is not
    // rewritten.
    if (diagnosticsInterval_->displayText().toStdString() != v.diagnosticsInterval)
        diagnosticsInterval_->setText(QString::fromStdString(v.diagnosticsInterval));
    SetField(diagnosticsSamples_, QString::number(v.diagnosticsSamples));
    input1_->setCurrentIndex(v.input1);
    input2_->setCurrentIndex(v.input2);
    outputPower_->setChecked(v.outputPower);
    hardwareMode_->setChecked(v.hardwareMode);
    batteryPack_->setCurrentIndex(v.batteryPack);
    SetField(capacity_, FieldNumber(v.batteryCapacity));
    SetField(duration_, FieldNumber(v.assumedDuration));
    results_.Show(plan_);
    updating_ = false;
}

// Activation follows the hardware mode held in values_, not the box itself, which reaches values_
// only when TakeValues reads it.
void CHydrelDWPpg::ApplyActivationRule() { SetHardwareLocked(values_.hardwareMode); }

void CHydrelDWPpg::SetHardwareLocked(bool locked) {
    // The raw timing decides the load and the blanking in hardware mode.
    load_->setEnabled(!locked);
    blanking_->setEnabled(!locked);
    autoLoad_->setEnabled(!locked);
}

// --- Handlers -----------------------------------------------------------------------------------

void CHydrelDWPpg::OnFourHz() {
    // TakeValues reads the 4 Hz box first; TickFourHz then works on values_ before the page is
    // refreshed.
    if (!TakeValues()) return;
    TickFourHz(values_);
    Refresh();
}

void CHydrelDWPpg::OnRawMagnetometer() {
    // Turning the raw magnetometer on while the plan's IMM is enabled asks first. Cancel unchecks
    // the box and returns before any value is taken. OK switches the IMM off in the plan at once,
    // not at the next store. CIModemPpg::OnEnable does the same the other way round.
    if (rawMagnetometer_->isChecked() && plan_.IsOn(kImmEnabled)) {
        if (Ask(plan_text::kRawMagnetometerDisablesImm, link::MessageButtons::kOkCancel) !=
            link::MessageAnswer::kOk) {
            rawMagnetometer_->setChecked(false);
            return;
        }
        plan_.Set(kImmEnabled, 0);
    }
    TakeAndRefresh();
}

void CHydrelDWPpg::OnHardwareSettings() {
    // Checking the box only locks the fields, without reading the page; only unchecking takes the
    // values and refreshes.
    if (hardwareMode_->isChecked()) {
        // Nothing else changes until the next store.
        SetHardwareLocked(true);
        return;
    }
    SetHardwareLocked(false);
    TakeAndRefresh();
}

void CHydrelDWPpg::OnInputChanged(bool secondInput) {
    // The page counts as modified even when the values then fail to read.
    emit modified();
    if (!TakeValues()) return;
    StoreAndRecompute();
    // ChooseInput2 runs on the stored and recomputed values, and its notice, when there is one,
    // gets an OK button only. ApplyEnableRules and ShowValues then show values_ as it left it.
    if (secondInput) {
        // The output power reaches the plan at the next store.
        if (const auto notice = ChooseInput2(values_, values_.input2))
            Ask(*notice, link::MessageButtons::kOk);
    }
    ApplyEnableRules();
    ShowValues();
}

void CHydrelDWPpg::OnBatteryPack() {
    emit modified();
    // The rules run on the newly taken pack index before the page is refreshed.
    if (!TakeValues()) return;
    ApplyEnableRules();
    Refresh();
}

}  // namespace hydrel::ui
