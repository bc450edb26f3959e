#pragma once
// The upper pane: the newest online values in labelled boxes (current per beam with speed and
// direction, status, system, sensors, and the data logger's boxes when there is one), drawn in
// character cells of the table font with the colour scheme's palette.

#include <QFont>
#include <QWidget>
#include <vector>

#include "ui/online_snapshot.h"
#include "ui/palette.h"
#include "ui/tabular_text.h"

namespace hydrel::ui {

class CHydrelView : public QWidget {
    Q_OBJECT
public:
    explicit CHydrelView(QWidget* parent = nullptr);

    // New values (after every record, or when the configuration changed).
    void Update(const OnlineSnapshot& snapshot);
    // The newest values again, scaled with the analog inputs' new definitions.
    void ShowAnalogScaling(const AnalogView& analog);
    void SetColorScheme(ColorScheme scheme);
    // The table font; an empty font description gives the system's fixed font at 10 points.
    void SetTableFont(const QFont& font);
    const QFont& TableFont() const { return font_; }
    void SetXSwitch(bool on);

    const std::vector<TabularBox>& Boxes() const { return boxes_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize Cell() const;
    QSize BoxSize(const TabularBox& box) const;
    void DrawBox(QPainter& painter, const TabularBox& box, QPoint origin) const;

    OnlineSnapshot snapshot_;
    std::vector<TabularBox> boxes_;
    TablePalette palette_;
    QFont font_;
    bool xSwitch_ = false;
};

// The font of the table when no font is set.
QFont DefaultTableFont();

}  // namespace hydrel::ui
