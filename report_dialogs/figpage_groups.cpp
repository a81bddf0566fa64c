/*
 * Helps pages offer one statistic on which several question groups are compared, and keeps the
 * labels of those groups. A page intersects the bits from GroupStats over its groups, lets
 * KeepStat settle the choice, shows it with ShowStats and reads the box counts back with
 * ReadBoxes. Label text travels from a box made by MakeLabelBox through LabelText into SetLabels.
 * The functions hold no state of their own; what they change lies in the STAT_SEL, the controls or
 * the FIG_GROUPS passed in.
 */
#include "report_dialogs/figpage_groups.h"

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "app/textpal.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "report/tally.h"
#include "report_dialogs/figsheet.h"
#include "report_dialogs/figstats.h"
#include "tiles/txsty.h"

#include <cstring>

namespace figgrp {

uint32_t GroupStats(int g, int rescale) {
    if (g <= 0) return 0;
    return Tally_GetAvailStats(Tally_ProjectCache(), ITEM_REF(ITEM_REF_QGROUP | g), rescale,
                               nullptr, nullptr, nullptr) &
           kComparable;
}

// With means (0x20) and top boxes (0x800) in common, a chosen 0x40 falls back to 0x20. If only
// 0x1000 is common, it is kept when chosen but never picked as a fallback.
uint32_t KeepStat(uint32_t chosen, uint32_t common) {
    if (chosen & common) return chosen & common;
    if (common & 0x20) return 0x20;
    if (common & 0x800) return 0x800;
    return 0;
}

uint32_t StatOf(int id) {
    switch (id) {
    case kMeans:
        return 0x20;
    case kMedians:
        return 0x40;
    case kTop:
        return 0x800;
    case kBottom:
        return 0x1000;
    default:
        return 0;
    }
}

void ShowStats(pui::Dialog* page, uint32_t common, STAT_SEL* sel) {
    if (!page || !sel) return;
    for (int id : {int(kMeans), int(kMedians), int(kTop), int(kBottom)}) {
        page->EnableItem(id, (common & StatOf(id)) != 0);
        page->CheckItem(id, sel->stats == StatOf(id) ? 1 : 0);
    }
    page->EnableItem(kTopCombo, (common & 0x800) != 0);
    page->EnableItem(kBottomCombo, (common & 0x1000) != 0);
    // The low four bits of boxes hold the top count and the high four the bottom count. Each is
    // set to 1 unless its own statistic is chosen with a count, so both combos have a value to
    // show.
    if (sel->stats != 0x800 || !(sel->boxes & 0x0F)) figstat::SetTopBoxes(*sel, 1);
    if (sel->stats != 0x1000 || !(sel->boxes & 0xF0)) figstat::SetBottomBoxes(*sel, 1);
    Fig_FillBoxCombos(page, sel, kTopCombo, kBottomCombo);
}

void ReadBoxes(pui::Dialog* page, STAT_SEL* sel) {
    if (!page || !sel) return;
    auto count = [page](int id) {
        pui::Control* c = page->FindItem(id);
        const int at = c ? c->GetCurSel() : -1;
        // The list starts at one box, so index 2 means 3; a missing combo or no selection counts
        // as 1.
        return at < 0 ? 1 : at + 1;
    };
    if (sel->stats == 0x800) figstat::SetTopBoxes(*sel, count(kTopCombo));
    if (sel->stats == 0x1000) figstat::SetBottomBoxes(*sel, count(kBottomCombo));
}

int DocNumber(const CFigDlg* sheet) {
    const DOCUMENT* doc = sheet ? sheet->Doc() : nullptr;
    DOC_LIST* l = App_DocList();
    for (int n = 0; doc && Proj_NextDoc(l, &n, 0);)
        if (Proj_GetDoc(l, n) == doc) return n;
    return 0;
}

pui::RichCtl* MakeLabelBox(pui::Dialog* page, int id) {
    page->Item(id).ReplaceWith(pui::CtlKind::Rich,
                               pui::kStyleBorder | pui::kStyleMultiLine | pui::kStyleVScroll);
    pui::RichCtl* box = &page->Rich(id);
    box->SetLimit(kFigGroupLabelMax);
    return box;
}

std::string LabelText(pui::RichCtl* box, const CFigDlg* sheet) {
    if (!box) return {};
    PROJECT* p = Proj_Get();
    const auto* styles = p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
    DOCUMENT* doc = sheet ? sheet->Doc() : nullptr;
    std::string buf(size_t(kFigGroupLabelMax) + 1, '\0');
    TxSty_UnloadRichEdit(styles, -1, doc ? &doc->faces : nullptr, buf.data(),
                         kFigGroupLabelMax + 1, 3, box);
    App_GetUtil()->TrimPtcCrLf(buf.data(), 0);
    return buf.c_str();
}

void SetLabels(FIG_GROUPS* g, const std::vector<std::string>& labels) {
    if (!g) return;
    MORVELL_UTIL* u = App_GetUtil();
    PACKEDSTR* old = g->labels;
    uint16_t* words = g->words;
    // Both pointers are cleared before the blocks are freed, so the early returns below leave a
    // group set without labels.
    g->labels = nullptr;
    g->words = nullptr;
    u->ShoFree(&old);
    u->ShoFree(&words);
    if (labels.empty()) return;
    // Two passes over the labels: the first adds up count and size for the block, the second fills
    // it.
    int count = 0;
    long total = 0;
    for (const std::string& l : labels)
        PackedStrAccumSizes(int(l.size()), &count, &total);
    PACKEDSTR* list = nullptr;
    Create(&list, count, total);
    if (!list) return;
    for (const std::string& l : labels)
        PACKEDSTR::AddStr(list, l.c_str());
    g->labels = list;
}

} // namespace figgrp
