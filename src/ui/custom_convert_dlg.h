#pragma once
// "Data Conversion" options: which outputs one conversion action writes, for which span, and
// the options of the conversion, laid out for the type of the files converted.

#include <QDialog>
#include <array>

#include "data/system_time.h"
#include "files/conversion_options.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

namespace hydrel::ui {

class CCustomConvertDlg : public QDialog {
    Q_OBJECT
public:
    // `start` and `stop` preset the span; a value at the zero date leaves its edit disabled
    // (all data).
    CCustomConvertDlg(InstrumentType type, OleDate start, OleDate stop,
                      const KeptConversionOptions& kept, const ConversionSwitches& switches,
                      QWidget* parent = nullptr);

    QCheckBox* Box(OptionBox box) const { return boxes_[static_cast<std::size_t>(box)]; }
    QDateTimeEdit* FromEdit() const { return from_; }
    QDateTimeEdit* ToEdit() const { return to_; }
    QLineEdit* AllDataText() const { return allData_; }
    QLineEdit* DelimiterEdit() const { return delimiter_; }

    ConversionOptionValues Values() const;
    // The span as edited; invalid for an edit that is disabled (all data).
    OleDate Start() const;
    OleDate Stop() const;
    // The kept options with the dialog's values.
    KeptConversionOptions Kept() const;

private:
    QCheckBox* AddBox(OptionBox box, const QString& text);
    void ApplyRules(const OptionBoxRules& rules, const ConversionOptionValues& values);

    std::array<QCheckBox*, kOptionBoxCount> boxes_{};
    QLabel* fromLabel_;
    QLabel* toLabel_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QLineEdit* allData_;
    QLineEdit* delimiter_;
};

}  // namespace hydrel::ui
