// What the tests of the Document Properties sheet's pages share: running the
// sheet on a document through a script, the pages' captions, showing a page
// by its caption and leaving a page that must refuse.
#pragma once

#include "editing/docdlg.h"
#include "editing_fixture.h"

#include <functional>
#include <string>

namespace docdlg_test {

using SheetAct = std::function<void(pui::PropertySheet&)>;

// Runs the sheet on doc, the script's act on it (from its first page when
// fromStart); the sheet's result.
inline int RunSheet(Script& script, CMainFrame* frame, int doc, SheetAct act,
                    bool fromStart = true) {
    script.Sheet([act = std::move(act), fromStart](pui::PropertySheet& s) {
        if (fromStart) s.SetActivePage(0);
        act(s);
    });
    return DocDlg_Properties(frame, doc, 0);
}

inline std::string Captions(pui::PropertySheet& s) {
    std::string c;
    for (int i = 0; i < s.GetPageCount(); ++i)
        c += (i ? "," : "") + s.GetPage(i)->Caption();
    return c;
}

// Shows the page with that caption.
inline pui::Dialog& Show(pui::PropertySheet& s, const std::string& caption) {
    for (int i = 0; i < s.GetPageCount(); ++i)
        if (s.GetPage(i)->Caption() == caption) {
            EXPECT_TRUE(s.SetActivePage(i)) << caption;
            break;
        }
    EXPECT_EQ(s.GetActivePage()->Caption(), caption);
    return *s.GetActivePage();
}

// Leaving the active page for the first one (or the second from the first)
// expecting a refusal: its message, the page kept.
inline std::string LeaveRefused(Script& script, pui::PropertySheet& s) {
    script.MsgBox(pui::kIdOk);
    const int at = s.GetActiveIndex();
    const size_t before = script.Shown().size();
    EXPECT_FALSE(s.SetActivePage(at == 0 ? 1 : 0));
    EXPECT_EQ(s.GetActiveIndex(), at);
    return script.Shown().size() > before ? script.Last().text : "";
}

} // namespace docdlg_test
