#pragma once
// "Analog Inputs": the scaling of the instrument's two analog inputs from volts to engineering
// units, the optional dissolved-oxygen conversion, the offset, and each input's label and
// unit. The computation itself is CAnalogInput's (config/analog_input.h).

#include <QDialog>
#include <array>
#include <string>

#include "app/document_settings.h"

class QComboBox;
class QGridLayout;
class QLineEdit;

namespace hydrel::ui {

class CAnalogScalingDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CAnalogScalingDlg(const app::AnalogScalingSettings& values, QWidget* parent = nullptr);

    // OK: every number field is read; the first that holds no number is named, keeps the focus
    // and nothing is taken.
    void accept() override;
    const app::AnalogScalingSettings& Values() const { return values_; }
    // The text of the last refusal (shown in a message box too).
    const QString& LastError() const { return lastError_; }

private:
    struct Row {
        std::array<QLineEdit*, 5> numbers{};  // sensor min, max, unit min, max, offset
        QLineEdit* unit = nullptr;
        QLineEdit* label = nullptr;
        QComboBox* conversion = nullptr;
    };
    void BuildRow(int input, int gridRow, QGridLayout& grid);
    void ShowRow(int input);
    bool TakeRow(int input, app::AnalogScalingSettings& values);

    app::AnalogScalingSettings values_;
    std::array<Row, 2> rows_;
    QString lastError_;
};

}  // namespace hydrel::ui
