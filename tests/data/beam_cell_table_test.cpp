#include <gtest/gtest.h>

#include "data/data_record.h"

namespace hydrel {
namespace {

// The table grows with the cells stored; every other cell reads as its blank value.
TEST(BeamCellTable, CellsNeverStoredReadAsTheBlankValue) {
    BeamCellTable<double> table;
    const BeamCellTable<double>& view = table;
    EXPECT_EQ(view(kMaxBeams - 1, kMaxCells - 1), 0.0);

    table(2, 10) = 5.5;
    table(0, 3) = -1.0;
    struct Case {
        int beam;
        int cell;
        double value;
    };
    const Case stored[] = {{2, 10, 5.5},
                           {0, 3, -1.0},
                           {1, 10, 0.0},
                           {2, 9, 0.0},
                           {3, 0, 0.0},
                           {3, 11, 0.0},
                           {kMaxBeams - 1, kMaxCells - 1, 0.0}};
    for (const Case& c : stored)
        EXPECT_EQ(view(c.beam, c.cell), c.value) << c.beam << "," << c.cell;

    table.Reserve(kMaxCells);  // room only: the values stay
    EXPECT_EQ(view(2, 10), 5.5);
    EXPECT_EQ(view(1, kMaxCells - 1), 0.0);
}

TEST(BeamCellTable, FillReachesCellsStoredLater) {
    BeamCellTable<std::uint8_t> table;
    table(1, 4) = 9;
    table.Fill(7);
    const BeamCellTable<std::uint8_t>& view = table;
    EXPECT_EQ(view(1, 4), 7);
    EXPECT_EQ(view(0, 0), 7);
    EXPECT_EQ(view(3, kMaxCells - 1), 7);  // never stored
    table(0, 500) = 1;                     // grows: the new cells take the filled value
    EXPECT_EQ(view(0, 500), 1);
    EXPECT_EQ(view(1, 500), 7);
    EXPECT_EQ(view(3, 250), 7);
}

}  // namespace
}  // namespace hydrel
