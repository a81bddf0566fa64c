// The Skip Settings dialog: one skip, branch or goto from a tile or page.
#include <algorithm>
#include <climits>
#include <string>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "editing/skips_dlg.h"
#include "project/docaccess.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/skip.h"
#include "tiles/skip_check.h"
#include "tiles/tile_ref.h"

namespace {

// Some of these numbers also occur in the skips dialog for other controls; an id counts only
// within its own dialog.
enum : int {
    kHeading = 3723,
    kQstGroup = 5265,
    kQstCombo = 3762,
    kRequire = 3727,
    kAnswersLabel = 3724,
    kAnswers = 3726,
    kDestLabel = 5256,
    kSingleDest = 3725,
    kMultiDest = 3729,
    kCopyClip = 5257,
};
// Stored as item data beside the answer codes 0 to 255, so it must stay outside that range.
constexpr int kAfterRow = -1; // the branch's after-branching row
// Differs from kAfterRow, so that "nothing selected" is not taken for the after-branching row.
constexpr int kNoAnswer = INT_MIN;
constexpr int kLabelChars = 50;
constexpr int kTitleChars = 100;
constexpr int kQstTextChars = 200;
constexpr const char* kDoneThanks = "(no questions done-thanks page)";

QST_STORE* Store() {
    return Qst_ProjectStore();
}

// The length is held to the buffer's size. A question number out of range, or one without a
// record, gives an empty label.
std::string RptLabel(int q, int chars) {
    char label[kQstTextChars + 1] = "";
    if (const QST_RCD* r = q >= 1 && q <= Qst_Count(Store()) ? Qst_Get(Store(), q) : nullptr)
        Qst_GetRptLabelAnsi(r, label, std::min(chars, kQstTextChars));
    return label;
}

} // namespace

// Handlers are set for both destination lists, though OnInitDialog shows only one: the
// multiple-selection list for a branch, the single one for a skip or goto.
CSkipsTiPg::CSkipsTiPg(pui::Wnd* parent) : Dialog(1347, parent) {
    On(pui::Notify::SelChange, kQstCombo, [this] { OnQuestion(); });
    On(pui::Notify::Clicked, kRequire, [this] { OnRequire(); });
    On(pui::Notify::SelChange, kAnswers, [this] { OnAnswer(); });
    On(pui::Notify::SelChange, kSingleDest, [this] { OnSingleDest(); });
    On(pui::Notify::SelChange, kMultiDest, [this] { OnMultiDest(); });
    On(pui::Notify::Clicked, kCopyClip, [this] { OnCopy(); });
}

// Works out the mode and the source and reports whether a route is possible at all. It shows no
// message itself; on 0 the caller tells the user and does not run the dialog.
int CSkipsTiPg::Prepare(int sourceTile, int sourcePage, DOCUMENT* doc, int type,
                        SKIP_MIN_ANSWERS* mins) {
    type_ = int16_t(type);
    skip_ = type == SKIP_TYPE_SKIP;
    branch_ = type == SKIP_TYPE_BRANCH;
    goto_ = type == SKIP_TYPE_GOTO;
    typeText_ = branch_ ? "Branch" : goto_ ? "GoTo" : "Skip";
    doc_ = doc;
    body_ = doc ? doc->body : nullptr;
    mins_ = mins;
    if (!body_) return 0;
    tileMode_ = Skip_IsTileMode(doc) ? 1 : 0;
    paged_ = Doc_IsPagedSurvey(doc) ? 1 : 0;
    srcTile_ = int16_t(sourceTile);
    srcPage_ = sourcePage;
    finishing_ = 0;
    if (paged_) {
        const int role = Doc_PageRole(doc, sourcePage);
        if (role == PAGE_ROLE_CLOSING) return 0;
        // After the final page only closing pages can be reached, so there is nothing for a branch
        // to include.
        finishing_ = role == PAGE_ROLE_FINAL;
        if (finishing_ && branch_) return 0;
        int first = 0, last = 0, count = 0;
        Doc_PageTiles(doc, sourcePage, &first, &last, &count);
        // A page's route may use any question up to the page's end, so its last tile stands for
        // it. A page without tiles gives 0, and the search below then finds nothing, even for a
        // goto.
        srcTile_ = int16_t(count > 0 ? last : 0);
    }
    // A skip or branch needs one usable question in or before the source: from tile 6, a rating
    // question in tile 2 is enough. A goto asks no question, so the first tile satisfies it.
    bool usable = false;
    for (int t = 1; t <= srcTile_ && !usable; t++)
        usable = goto_ || Skip_UsableQst(body_, t, type_) != 0;
    if (!usable) return 0;
    srcPage_ = paged_ ? sourcePage : Skip_TilePage(body_, srcTile_);
    return 1;
}

// Values of 0 and below are passed through, as they stand for "none" and for the survey's exit and
// not for tiles.
int CSkipsTiPg::PageOfTile(int tile) const {
    return tile > 0 ? Skip_TilePage(body_, tile) : tile;
}

std::string CSkipsTiPg::DestName(int page) const {
    const PAGE_ENTRY* e = page > 0 ? Doc_GetPage(doc_, page) : nullptr;
    return e ? e->name : "";
}

// A minimum set earlier in this session comes before the question's own, because the question is
// not changed until the skips dialog commits. Opening the settings again thus shows the pending
// choice.
int CSkipsTiPg::Minimum(int q) const {
    if (mins_) {
        auto it = mins_->find(q);
        if (it != mins_->end()) return it->second;
    }
    const QST_RCD* r = q >= 1 && q <= Qst_Count(Store()) ? Qst_Get(Store(), q) : nullptr;
    return r ? r->minAns : 0;
}

// The order matters: destinations are read from the record first, FillQuestions then selects the
// question, and LoadAnswers builds its rows from both.
bool CSkipsTiPg::OnInitDialog() {
    SetText(branch_ ? "Set Branches" : goto_ ? "Set GoTo" : "Set Skips");
    std::string heading;
    if (tileMode_) {
        heading = Skip_Fmt("%s from Tile %d on Page %d", typeText_, srcTile_, srcPage_);
    } else {
        heading = Skip_Fmt("%s from Page %d", typeText_, srcPage_);
        if (paged_)
            heading += Skip_Fmt(" %s %s", DestName(srcPage_).c_str(),
                                Skip_RoleText(Doc_PageRole(doc_, srcPage_)));
    }
    SetItemText(kHeading, heading);
    const SKIP_RCD* r =
        tileMode_ ? Skip_GetForTile(body_, srcTile_) : Skip_GetForPage(body_, srcPage_);
    if (!Skip_InUse(r)) r = nullptr;
    if (goto_) {
        for (int id : {kQstGroup, kQstCombo, kRequire, kAnswersLabel, kAnswers})
            ShowItem(id, false);
        target_ = r && Skip_Type(r) == SKIP_TYPE_GOTO ? r->target : 0;
    } else {
        // The question is taken over even from a route of another kind, so changing a skip into a
        // branch starts on the same question if that is still usable.
        question_ = r ? r->question : 0;
        // Destinations are taken only from a route of the same kind, since a skip stores one for
        // each answer and a branch a range.
        if (r && Skip_Type(r) == type_) {
            int cursor = 0, code = 0, first = 0, last = 0;
            while (branch_ ? Skip_NextTriple(r, &cursor, &code, &first, &last)
                           : Skip_NextPair(r, &cursor, &code, &first))
                if (code >= 0 && code < 256) {
                    first_[code] = int16_t(first);
                    last_[code] = int16_t(branch_ ? last : 0);
                }
        }
        if (branch_ && r && Skip_Type(r) == SKIP_TYPE_BRANCH) target_ = r->target;
        FillQuestions(r);
        LoadAnswers(0);
    }
    if (paged_)
        SetItemText(kDestLabel, goto_ ? "Goes to page:" : "Goes to page for selected answer:");
    ShowItem(kSingleDest, !branch_);
    ShowItem(kMultiDest, branch_ != 0);
    FillDestinations();
    // Selects the stored destination. A new goto has target 0, which no entry carries, so nothing
    // is selected until the user chooses.
    if (goto_) {
        pui::Control& dest = Item(kSingleDest);
        for (int i = 0; i < dest.GetCount(); i++)
            if (dest.GetItemData(i) == target_) dest.SetCurSel(i);
    }
    SetHelpTopic(branch_ ? 539 : 538);
    return true;
}

// Lists each usable question up to the source once, even when several tiles show it, with the
// question number as item data.
void CSkipsTiPg::FillQuestions(const SKIP_RCD*) {
    pui::Control& combo = Item(kQstCombo);
    combo.ResetContent();
    int at = -1;
    for (int t = 1; t <= srcTile_; t++) {
        const int q = Skip_UsableQst(body_, t, type_);
        bool listed = false;
        for (int i = 0; q && i < combo.GetCount() && !listed; i++)
            listed = combo.GetItemData(i) == q;
        if (!q || listed) continue;
        const int i = combo.AddString(Skip_Fmt("Q%d: ", q) + RptLabel(q, kTitleChars), q);
        if (q == question_) at = i;
    }
    // When the stored question is not in the list, the last entry is taken, the one found nearest
    // the source. An empty list leaves -1 here and question 0.
    if (at < 0) at = combo.GetCount() - 1;
    combo.SetCurSel(at);
    question_ = int16_t(at >= 0 ? combo.GetItemData(at) : 0);
}

// Rebuilds the answer rows for the question in the combo. With reload 0 the require box is set
// from the question's minimum; with 1 the user's own setting of the box is kept. Destinations must
// already be in first_ and last_, since the row text is made from them.
void CSkipsTiPg::LoadAnswers(int reload) {
    pui::Control& combo = Item(kQstCombo);
    const int sel = combo.GetCurSel();
    question_ = int16_t(sel >= 0 ? combo.GetItemData(sel) : 0);
    qst_ =
        question_ >= 1 && question_ <= Qst_Count(Store()) ? Qst_Get(Store(), question_) : nullptr;
    scale_ = qst_ ? Qst_GetScale(Store(), question_) : nullptr;
    if (!reload) {
        minimum_ = Minimum(question_);
        require_ = minimum_ > 0 ? 1 : 0;
        CheckItem(kRequire, require_);
    }
    pui::Control& list = Item(kAnswers);
    list.ResetContent();
    for (int c = 0; c < 256; c++)
        position_[c].clear(), label_[c].clear();
    // The scale's answer positions, then n/a, Other and no answer.
    const int slot = doc_ ? doc_->language : 0;
    // Each position found is passed back in to get the next one, starting from 0; a result of 0
    // ends the walk.
    for (int prev = 0; scale_;) {
        const char* text = nullptr;
        const int pos = Scale_GetPosLabelCode(scale_, prev, slot, nullptr, &text);
        if (pos == 0) break;
        // The special positions are far above 255, so they are mapped to codes that fit the
        // arrays: 0xFFFE, for one, becomes 254. prev below must keep the unmapped position, or the
        // walk would lose its place.
        const int code = pos == 0xFFFF ? 0 : pos == 0xFFFD ? 253 : pos == 0xFFFE ? 254 : pos;
        if (code < 0 || code > 255) break;
        char label[kLabelChars + 8] = "";
        App_GetUtil()->StrCatEllipsis(label, text ? text : "", kLabelChars);
        label_[code] = label;
        // Rating steps get no number in front, because their code is not the step's value when the
        // scale starts elsewhere than 1.
        if (code >= 1 && code <= 250 && Scale_Kind(scale_) != SC_RATING)
            position_[code] = std::to_string(code) + " ";
        // A required question cannot be left unanswered, so this row is left out and its
        // destination cleared; otherwise a route the user can no longer see would be saved.
        if (code == 0 && require_) {
            first_[0] = last_[0] = 0;
        } else {
            list.AddString(RowText(code, 0), code);
        }
        if (pos == 0xFFFF) break;
        prev = pos;
    }
    if (branch_) list.AddString(AfterText(), kAfterRow);
    // No answer is selected in the rebuilt list, so the destination list must not go on showing a
    // choice from the old one.
    pui::Control& dest = Item(branch_ ? kMultiDest : kSingleDest);
    dest.SetCurSel(-1);
    for (int i = 0; branch_ && i < dest.GetCount(); i++)
        dest.SetSelected(i, false);
}

// Puts one answer's destination into words. For a branch in tile mode, first 5 and last 7 give
// "include Tile 5 to 7", and 5 with 5 gives "include Tile 5". For a skip, 0 is the normal next
// step and -1 the exit. Page names are added only in paged mode and only on request.
std::string CSkipsTiPg::FmtDest(int code, int withNames) const {
    if (code < 0 || code > 255) return "";
    const int f = first_[code], l = last_[code];
    auto named = [&](const char* format, int page) {
        return withNames && paged_
                   ? Skip_Fmt("%s [%s]", Skip_Fmt(format, page).c_str(), DestName(page).c_str())
                   : Skip_Fmt(format, page);
    };
    // Page mode keeps tiles and shows their pages.
    auto shown = [&](int d) { return tileMode_ || paged_ ? d : PageOfTile(d); };
    if (branch_) {
        if (f <= 0) return "none included";
        std::string s =
            tileMode_ ? Skip_Fmt("include Tile %d", f) : named("include Page %d", shown(f));
        if (l > f) s += tileMode_ ? Skip_Fmt(" to %d", l) : named(" to %d", shown(l));
        return s;
    }
    if (f == -1) return "exits completed";
    if (f == 0) return "to Next";
    if (tileMode_) return Skip_Fmt("to Tile %d", f);
    return named("to Page %d", shown(f));
}

// Indexes the arrays directly, so the code must be 0 to 255; callers check this first. Code 2 of a
// checkbox scale labelled Blue and sent to tile 6 gives "2 to Tile 6 on Blue".
std::string CSkipsTiPg::RowText(int code, int withNames) const {
    return position_[code] + FmtDest(code, withNames) + " on " + label_[code];
}

// Question marks stand for a rejoin point not chosen yet.
std::string CSkipsTiPg::AfterText() const {
    const int t = target_ > 0 && !tileMode_ && !paged_ ? PageOfTile(target_) : target_;
    return "After branching go to " + (t > 0 ? std::to_string(t) : std::string("??"));
}

// Fills the one list in use with the places after the source. The item data is what gets stored as
// destination: a tile in tile mode, a page in paged mode, and in page mode the first tile of the
// page.
void CSkipsTiPg::FillDestinations() {
    pui::Control& dest = Item(branch_ ? kMultiDest : kSingleDest);
    dest.ResetContent();
    // A goto to the very next place would change nothing, so from page 4 it offers 6 onwards,
    // while a skip or branch offers 5 onwards.
    const int from = goto_ ? 2 : 1;
    if (tileMode_) {
        if (!goto_)
            dest.AddString(branch_ ? "No tiles included by answer" : "Next tile, no skip", 0);
        for (int t = srcTile_ + from; t <= body_->count; t++) {
            const int kind = Tile_GetKindAt(body_, t);
            // In-line graphics are no destinations, and tiles that are neither grid nor question
            // are passed over below as well.
            if (kind == TILE_KIND_INLINE) continue;
            TILE_REF ref{};
            Tile_GetRef(body_, &ref, t, Store());
            if (kind == TILE_KIND_GRID && ref.grid) {
                const int g = ref.grid->gridNum;
                const GRID_RCD* grid = Qst_GridSlot(Store(), g);
                char title[kTitleChars + 8] = "";
                if (grid && grid->name)
                    App_GetUtil()->StrCatEllipsis(title, grid->name, kTitleChars);
                dest.AddString(Skip_Fmt("T%d/Grid %d: ", t, g) + title, t);
            } else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) {
                const int q = Tile_GetQstNum(&ref);
                dest.AddString(Skip_Fmt("T%d/Q%d: ", t, q) + RptLabel(q, kTitleChars), t);
            }
        }
        return;
    }
    if (paged_) {
        const PAGE_LIST* pl = Doc_GetPageList(doc_);
        const int n = pl ? pl->pages : 0;
        // From the final page only closing pages and the exit are offered, so the "next page"
        // entry is missing there.
        if (!finishing_) {
            if (!goto_)
                dest.AddString(branch_ ? "No pages included by answer" : "Next page, no skip", 0);
            for (int p = srcPage_ + from; p <= n; p++)
                dest.AddString(Skip_Fmt("Page %d: %s", p, DestName(p).c_str()), p);
        } else {
            for (int p = srcPage_ + from; p <= n; p++)
                if (Doc_PageRole(doc_, p) == PAGE_ROLE_CLOSING)
                    dest.AddString(Skip_Fmt("Page %d: %s %s", p, DestName(p).c_str(), kDoneThanks),
                                   p);
        }
        // A branch includes a range of pages and then rejoins, so leaving the survey is not
        // offered for it.
        if (!branch_) dest.AddString("Exit survey completed", -1);
        return;
    }
    if (!goto_) dest.AddString(branch_ ? "No pages included by answer" : "Next page, no skip", 0);
    for (int p = srcPage_ + 1; p <= doc_->pageCount; p++) {
        int first = 0, last = 0;
        Skip_LaidOutPage(body_, p, &first, &last);
        // A page without tiles has nothing to point at and is left out. If page 3 holds tiles 8 to
        // 11, its entry stores 8.
        if (first > 0) dest.AddString(Skip_Fmt("Page %d", p), first);
    }
}

int CSkipsTiPg::SelectedAnswer() {
    pui::Control& list = Item(kAnswers);
    const int i = list.GetCurSel();
    return i < 0 ? kNoAnswer : int(list.GetItemData(i));
}

// Choosing the same question again changes nothing, so its destinations are kept.
void CSkipsTiPg::OnQuestion() {
    pui::Control& combo = Item(kQstCombo);
    const int sel = combo.GetCurSel();
    const int q = sel >= 0 ? int(combo.GetItemData(sel)) : 0;
    if (q == question_) return;
    // The codes belong to the former question's scale and would mean other answers on the new one.
    // They are cleared before LoadAnswers writes them into the rows.
    std::fill(std::begin(first_), std::end(first_), int16_t(0));
    std::fill(std::begin(last_), std::end(last_), int16_t(0));
    LoadAnswers(0);
}

void CSkipsTiPg::OnRequire() {
    const int now = IsItemChecked(kRequire) ? 1 : 0;
    if (now == require_) return;
    require_ = now;
    // The no-answer row comes or goes with the box, so the rows are rebuilt. Passing 0 would set
    // the box back from the stored minimum.
    LoadAnswers(1);
}

// Shows the selected answer's stored destinations in the destination list; it stores nothing.
void CSkipsTiPg::OnAnswer() {
    const int code = SelectedAnswer();
    if (branch_) {
        pui::Control& dest = Item(kMultiDest);
        for (int i = 0; i < dest.GetCount(); i++) {
            const int d = int(dest.GetItemData(i));
            bool on = false;
            if (code == kAfterRow)
                on = d == target_;
            else if (code >= 0 && code < 256)
                on = d >= first_[code] && d <= std::max(first_[code], last_[code]);
            dest.SetSelected(i, on);
        }
        return;
    }
    pui::Control& dest = Item(kSingleDest);
    if (code < 0 || code > 255) {
        dest.SetCurSel(-1);
        return;
    }
    // A destination that is no longer listed falls back to the first entry.
    int at = 0;
    for (int i = 0; i < dest.GetCount(); i++)
        if (dest.GetItemData(i) == first_[code]) {
            at = i;
            break;
        }
    dest.SetCurSel(dest.GetCount() > 0 ? at : -1);
}

// A goto keeps its target at once, as it has no answers. For a skip an answer must be selected
// first, or the choice has nowhere to go.
void CSkipsTiPg::OnSingleDest() {
    pui::Control& dest = Item(kSingleDest);
    const int i = dest.GetCurSel();
    const int d = i >= 0 ? int(dest.GetItemData(i)) : 0;
    if (goto_) {
        target_ = int16_t(d);
        return;
    }
    const int code = SelectedAnswer();
    if (code < 0 || code > 255) return;
    first_[code] = int16_t(d);
    pui::Control& list = Item(kAnswers);
    list.SetItemText(list.GetCurSel(), RowText(code, 0));
}

// Only the lowest and highest selected entries are kept: picking 5 and 8 stores 5 to 8, with 6 and
// 7 included. If the "none" entry is among them the lowest is 0, which counts as nothing included.
void CSkipsTiPg::OnMultiDest() {
    const int code = SelectedAnswer();
    if (code == kNoAnswer) return;
    pui::Control& dest = Item(kMultiDest);
    int lo = 0, hi = 0;
    bool any = false;
    for (int i : dest.GetSelItems()) {
        const int d = int(dest.GetItemData(i));
        lo = any ? std::min(lo, d) : d;
        hi = any ? std::max(hi, d) : d;
        any = true;
    }
    pui::Control& list = Item(kAnswers);
    if (code == kAfterRow) {
        // A branch rejoins at one place, so of several selected entries the lowest is taken.
        target_ = int16_t(lo);
        list.SetItemText(list.GetCurSel(), AfterText());
        return;
    }
    if (code < 0 || code > 255) return;
    first_[code] = int16_t(lo);
    last_[code] = int16_t(hi);
    list.SetItemText(list.GetCurSel(), RowText(code, 0));
}

// Writes the route into the working copy and returns 1 only when that succeeded. Errors already
// waiting on the error stack stop it before anything is written.
int CSkipsTiPg::Save() {
    MORVELL_UTIL* u = App_GetUtil();
    if (u->ErrStat_HowMany() > 0) return 0;
    const int source = paged_ ? srcPage_ : srcTile_;
    const int rc =
        Skip_Set(body_, type_, source, goto_ ? 0 : question_, 0, target_, "", first_, last_);
    // A reason text means the route was refused, and the user sees why.
    if (const char* why = Skip_SetReason(rc)) {
        pui::MessageBox(this, Skip_Fmt("Unable to save this %s setup because %s", typeText_, why),
                        "Skip-Branch-GoTo", pui::kMbOk | pui::kMbIconWarning);
        return 0;
    }
    // An error raised during the write also keeps the minimum below from being recorded. With the
    // box checked, a minimum of 3 stays 3 and 0 becomes 1; unchecked, it becomes 0.
    if (u->ErrStat_HowMany() > 0) return 0;
    // The question's minimum answers waits in the skips dialog until it
    // commits.
    if (!goto_ && mins_) (*mins_)[question_] = require_ ? (minimum_ >= 2 ? minimum_ : 1) : 0;
    return 1;
}

// Saves first, so the copied text describes a route that was accepted, and nothing is copied after
// a refusal.
void CSkipsTiPg::OnCopy() {
    if (!Save()) return;
    std::string text =
        tileMode_ ? Skip_Fmt("%s from Tile %d on Page %d\r\n\r\n", typeText_, srcTile_, srcPage_)
                  : Skip_Fmt("%s from Page %d\r\n\r\n", typeText_, srcPage_);
    auto targetText = [&](int t, const char* none) {
        const int shown = t > 0 && !tileMode_ && !paged_ ? PageOfTile(t) : t;
        return shown > 0 ? std::to_string(shown) : std::string(none);
    };
    if (goto_) {
        // The temporary strings behind c_str() live until the whole statement ends, so the
        // pointers hold during the call.
        text += Skip_Fmt("Always goes to %s %s\r\n",
                         target_ == -1 ? "Exits" : targetText(target_, "??").c_str(),
                         paged_ ? DestName(target_).c_str() : "");
    } else {
        char plain[kQstTextChars + 1] = "";
        if (qst_)
            Qst_TextToPlainLine(Store(), plain, Qst_GetText(qst_, doc_ ? doc_->language : 0, 0),
                                kQstTextChars);
        plain[kQstTextChars] = 0;
        text +=
            Skip_Fmt("On Q%d: %s%s\r\n\r\n", question_, plain, require_ ? " -- must answer" : "");
        // Goes through the rows as listed, so a left-out no-answer row is not copied either. The
        // after-branching row has code -1 and is written separately below.
        pui::Control& list = Item(kAnswers);
        for (int i = 0; i < list.GetCount(); i++) {
            const int code = int(list.GetItemData(i));
            if (code >= 0 && code < 256) text += RowText(code, 1) + "\r\n";
        }
        if (branch_)
            text += Skip_Fmt("After branching go to %s %s\r\n", targetText(target_, "??").c_str(),
                             paged_ ? DestName(target_).c_str() : "");
    }
    App_CopyTextToClip(text.c_str());
}

// When saving fails the dialog stays open with the user's choices.
void CSkipsTiPg::OnOK() {
    if (Save()) EndDialog(pui::kIdOk);
}

void CSkipsTiPg::OnCancel() {
    // Any result other than kIdOk makes EditSkip leave its record and row as they were.
    EndDialog(0);
}

void CSkipsTiPg::OnHelp() {
    if (goto_)
        App_WebHelpTopic(742);
    else
        App_HelpTopic(branch_ ? 539 : 538);
}
