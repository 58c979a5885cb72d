#include "support/fakeboxes.h"
#include "support/fakeprinter.h"

#include <gtest/gtest.h>

using testsupport::TRecordingBoxes;
using testsupport::TRecordingPrinter;

namespace {

// A fixture that brings its own fakes (a window fixture inside a printing
// test, say) hands the services back to the test's fakes when it ends.
TEST(RecordingFakes, ANestedFakeRestoresTheOuterOne) {
    TRecordingBoxes outerBoxes;
    TRecordingPrinter outerPrinter;
    {
        TRecordingBoxes innerBoxes;
        TRecordingPrinter innerPrinter;
        EXPECT_EQ(&platform::MessageBoxes(), &innerBoxes);
        EXPECT_EQ(&platform::Printer(), &innerPrinter);
    }
    // Checked before anything is shown: a real box would wait for a user.
    ASSERT_EQ(&platform::MessageBoxes(), &outerBoxes);
    ASSERT_EQ(&platform::Printer(), &outerPrinter);
    platform::MessageBoxes().ShowException("after the inner fakes");
    platform::Printer().BeginDoc();
    EXPECT_EQ(outerBoxes.Texts(), QStringList{"after the inner fakes"});
    EXPECT_EQ(outerPrinter.Events, QStringList{"begin"});
}

} // namespace
