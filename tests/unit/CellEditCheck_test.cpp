// What an in-place edit of the data list may put into a cell.
#include "records/CellEditCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace vth;

TEST(CellEditCheck, OnlyTemperatureAndHumidityTakeEdits) {
    for (int column : {0, 1, 2, 3, 4, 7}) {
        const CellEditCheck c = CheckCellEdit(column, "12.5");
        EXPECT_FALSE(c.value) << column;
        EXPECT_EQ(c.message, kEditColumnText);
    }
}

TEST(CellEditCheck, TextsOfBothColumns) {
    struct Case {
        int column;
        const char* text;
        std::optional<double> value;
        const char* message;
    };
    const Case cases[] = {
        {5, "12.5", 12.5, ""},
        {5, "-40", -40.0, ""},
        {5, "125", 125.0, ""},
        {5, "125.04", 125.0, ""},  // stored with one decimal
        {5, "12.55", 12.6, ""},
        {5, ".5", 0.5, ""},
        {5, "7.", 7.0, ""},
        {6, "-0", 0.0, ""},
        {6, "100", 100.0, ""},
        {5, "1.2.3", std::nullopt, kEditNotNumberText},
        {5, "--1", std::nullopt, kEditNotNumberText},
        {5, "1a", std::nullopt, kEditNotNumberText},
        {5, "1e2", std::nullopt, kEditNotNumberText},
        {5, " 12", std::nullopt, kEditNotNumberText},
        {5, "", std::nullopt, kEditNotNumberText},
        {5, "-", std::nullopt, kEditNotNumberText},
        {5, ".", std::nullopt, kEditNotNumberText},
        {5, "-.", std::nullopt, kEditNotNumberText},
        {5, "1-2", std::nullopt, kEditNotNumberText},
        {5, "１２", std::nullopt, kEditNotNumberText},  // full-width digits
        {5, "125.1", std::nullopt, kEditTempRangeText},
        {5, "-40.1", std::nullopt, kEditTempRangeText},
        {5, "-100", std::nullopt, kEditTempRangeText},
        {6, "100.1", std::nullopt, kEditRHRangeText},
        {6, "-0.1", std::nullopt, kEditRHRangeText},
        {6, "125", std::nullopt, kEditRHRangeText},
    };
    for (const Case& c : cases) {
        const CellEditCheck check = CheckCellEdit(c.column, c.text);
        EXPECT_EQ(check.value, c.value) << c.text;
        EXPECT_EQ(check.message, c.message) << c.text;
    }
    // "-0" comes back as a plain zero, not as "-0.0".
    EXPECT_FALSE(std::signbit(*CheckCellEdit(6, "-0").value));
}
