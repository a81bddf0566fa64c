// Templates shared by the tests of the layer.
#pragma once

#include "platform/ui/testing/script.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

namespace uitest {

// Registers one block of dialog templates and strings that the tests share, on the first call
// only; the static flag makes each later call return at once, so a fixture can call it before
// every test. The flag is set before the parse, so a failing text is reported once, not by each
// test.
inline void LoadTemplates() {
    static bool done = false;
    if (done) return;
    done = true;
    static const char* kText = R"(
# A dialog with a bit of everything.
dialog 100 "Options" 240 190 help=77 {
    row { label 101 "&Name:" edit 102 "" limit=8 }
    row { label 103 "Count:" edit 104 "" number w=30 updown 105 }
    group "Kind" {
        radio 110 "One" radio 111 "Two" radio 112 "Three"
    }
    check 120 "Enabled"
    list 130 sorted
    combo 131
    buttons { button 1 "OK" default  button 2 "Cancel"  button 9 "&Help" }
}
dialog 200 "Page One" 200 100 { label 201 "First page" edit 202 "" }
dialog 210 "Page Two" 200 100 { label 211 "Second page" check 212 "Tick" }
dialog 220 "Page Three" 200 100 { label 221 "Third page" }
dialog 300 "Grid" 200 120 { grid 301 }
dialog 400 "Tree and rich" 200 150 { tree 401 lines  rich 402 multiline  colourwell 403 }
strings {
    30001 "Must supply a value for %s."
    30002 "caf\xE9"
}
)";
    // A fatal assertion leaves only this function, so the calling test runs on even when the
    // templates failed to load.
    std::string err;
    ASSERT_TRUE(pui::AddResourceText(kText, "fixture", &err)) << err;
}

} // namespace uitest
