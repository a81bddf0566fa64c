// The layout pages' tests: a figure is made through the wizard, then edited
// on its layout page; values are checked in the sheet's working tile (what
// the page wrote) and in the project after OK.
#pragma once

#include "figsheet_fixture.h"

#include "appstate/intl.h"
#include "report_dialogs/figpage_layout.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"

#include <cstdio>
#include <string>
#include <vector>

using L = CFigLayoutPage;

struct FigLayoutTest : FigSheetTest {
    // Edit > Modify on the selected figure, acting on the page of the
    // dialog; OK when ok is set and the sheet is still open.
    void Edit(int templateId, PageAct a, bool ok = true) {
        OnSheet([=, this](CFigDlg& s) {
            ASSERT_TRUE(GoTo(s, templateId));
            a(s, Page(s));
            if (ok && !s.IsEnded()) s.Press(pui::kIdOk);
        });
        EXPECT_TRUE(Frame()->RunCommand(32883));
    }
    // The next edit opens on the page (the sheet remembers the page of a
    // cancelled edit), so no other page writes on the way.
    void StartOn(int templateId) {
        Edit(templateId, [](CFigDlg& s, pui::Dialog&) { s.PressKey(pui::kKeyEscape); });
    }
    // The report tile of figure fig.
    TILE_REF FigTile(int fig) {
        TILE_REF r{};
        for (int n = 1; Rpt()->body && n <= Rpt()->body->count; ++n) {
            Tile_GetRef(Rpt()->body, &r, n, Store());
            if (r.rhead && Fig_GetTileFigNum(&r) == fig) return r;
        }
        return TILE_REF{};
    }
    // The text a user types for a length in twips, in the dialogs' units.
    static std::string Len(int twips) {
        const INTL_SETTINGS* s = Intl_Current();
        const double per = (s->numberWord & INTL_INCHES) ? 1440.0 : 1440.0 / 25.4;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6f", twips / per);
        for (char& c : buf)
            if (c == '.' && s->decimalSep) c = s->decimalSep;
        return buf;
    }
    // Types text into the edit (replacing what it holds).
    static void Put(pui::Dialog& p, int id, const std::string& text) {
        p.Item(id).SetText("");
        if (!text.empty()) p.Item(id).Type(text);
    }
    // Presses OK expecting the page to refuse with the text; the box is
    // answered.
    void Refused(CFigDlg& s, const std::string& text) {
        const size_t from = script.Shown().size();
        script.MsgBox(pui::kIdOk);
        s.Press(pui::kIdOk);
        EXPECT_FALSE(s.IsEnded());
        const std::vector<std::string> boxes = Boxes(from);
        ASSERT_EQ(boxes.size(), 1u) << text;
        EXPECT_EQ(boxes[0], text);
    }
    static std::vector<std::string> Entries(pui::Dialog& d, int id) {
        std::vector<std::string> v;
        for (int i = 0; i < d.Item(id).GetCount(); ++i)
            v.push_back(d.Item(id).GetItemText(i));
        return v;
    }
    static bool On(pui::Dialog& d, int id) { return d.IsItemChecked(id) == 1; }
    static bool Shown(pui::Dialog& d, int id) { return d.Item(id).IsShown(); }
};

// The figure kinds' commands of the Insert popup.
constexpr int kTextCmd = 33043, kTableCmd = 33044, kTblBarCmd = 33045, kBarCmd = 33046,
              kLineCmd = 33072, kPieCmd = 33047, kStkCmd = 33050, kCmpCmd = 33049,
              kDtblCmd = 33048;
