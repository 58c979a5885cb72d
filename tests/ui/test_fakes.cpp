// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakeboxes.h"
#include "support/fakeprinter.h"

#include <gtest/gtest.h>

using TestSupport::RecordingBoxes;
using TestSupport::RecordingPrinter;

namespace {

// A fixture that brings its own fakes (a window fixture inside a printing
// test, say) hands the services back to the test's fakes when it ends.
TEST(RecordingFakes, ANestedFakeRestoresTheOuterOne) {
    RecordingBoxes outerBoxes;
    RecordingPrinter outerPrinter;
    {
        RecordingBoxes innerBoxes;
        RecordingPrinter innerPrinter;
        EXPECT_EQ(&Varnolt::messageBoxes(), &innerBoxes);
        EXPECT_EQ(&Varnolt::printer(), &innerPrinter);
    }
    // Checked before anything is shown: a real box would wait for a user.
    ASSERT_EQ(&Varnolt::messageBoxes(), &outerBoxes);
    ASSERT_EQ(&Varnolt::printer(), &outerPrinter);
    Varnolt::messageBoxes().showError("after the inner fakes");
    Varnolt::printer().beginDoc();
    EXPECT_EQ(outerBoxes.texts(), QStringList{"after the inner fakes"});
    EXPECT_EQ(outerPrinter.events, QStringList{"begin"});
}

} // namespace
