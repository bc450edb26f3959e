/*
 * Checks that under the comma-decimal locale set up for the whole test run, C formatting and the
 * tabular text still write a decimal point, while other categories such as time follow the user's
 * locale.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cstdio>
#include <string>

#include "ui/online_snapshot.h"
#include "ui/tabular_text.h"
#include "ui_test_support.h"

namespace hydrel::ui {
namespace {

TEST(NumericLocale, NumbersKeepTheDecimalPointUnderACommaLocale) {
    // The comma locale exists only when the environment could build one on this computer.
    if (!test::RunningUnderCommaLocale()) GTEST_SKIP() << "no comma locale on this computer";
    // The user's locale is in force for everything but numbers.
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "de_DE.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");

    OnlineSnapshot snapshot;
    snapshot.temperature = 2.5;
    const auto boxes = TabularBoxes(snapshot, false);
    // The temperature appears in the first row of box 3, right-aligned in eight characters with
    // two decimals.
    EXPECT_EQ(boxes[3].rows[0].values[0], "    2.50");
}

}  // namespace
}  // namespace hydrel::ui
