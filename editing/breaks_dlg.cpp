/*
 * Reads and changes the page, column and section breaks at one tile, and keeps the document's
 * section table in step with the section numbers held in the tiles. The dialog edits a BREAK_EDIT
 * copy: Brk_ReadSelTile fills it, the controls change it, and OnOK hands it to Brk_ApplySelTile.
 * Both functions find their tile from the current selection, so that must stay the same in
 * between. Section numbers count from 1 and index the table, in which a new section goes to the
 * end wherever its tile stands in the document.
 */
#include "editing/breaks_dlg.h"

#include <cstring>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/dlg_twips.h"
#include "app/docwnd.h"
#include "appstate/intl.h"
#include "editing/edit_ops.h"
#include "editing/edit_util.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "render/page_paint.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"

using namespace projutil;
using namespace editutil;

namespace {

constexpr uint16_t kSrcDialog = 0x1100, kSrcInit = 0x1101, kSrcReadSel = 0x5232, kSrcCheck = 0x5233,
                   kSrcApply = 0x5234;
constexpr int16_t kAuto = -32767;
constexpr int kHelpTopic = 32;
constexpr char kCaption[] = "Breaks";

DOCUMENT* ActiveDoc() {
    DOC_LIST* l = Docs();
    return l && l->activeDoc >= 1 ? Proj_GetDoc(l, l->activeDoc) : nullptr;
}

// The tile whose breaks are edited: the one plainly selected body tile, or
// the first tile of the row it sits beside; 0 after a report.
int BreakTile(DOCUMENT* d, uint16_t src) {
    MORVELL_UTIL* u = U();
    // The comma lets the error be recorded and 0 be returned in one statement; callers then return
    // the top error.
    if (!d) return Fail(u, src, 0xD003), 0;
    TILE_LIST* l = d->body;
    int mode = 0;
    if (!l || l->selCount != 1 || (Tile_GetNthSel(l, 1, &mode, nullptr), mode != 0))
        return Fail(u, src, 0xD011), 0;
    int n = l->sel[0];
    TILE_REF ref;
    // Steps back while the tile stands beside the one before it. If tiles 6 and 7 stand beside
    // tile 5 in one row, selecting 7 gives 5.
    while (n > 1 && Tile_GetRef(l, &ref, n, Qst_ProjectStore()) && Tile_GetBeside(&ref))
        --n;
    // A failed lookup also ends the loop, so n counts only when no error is pending.
    return Pending(u) ? (Leave(u, src), 0) : n;
}

} // namespace

int Edit_CanInsertBreaks(DOC_LIST* l) {
    if (!l || l->activeDoc < 1) return 0;
    DOCUMENT* d = Proj_GetDoc(l, l->activeDoc);
    if (!d || d->viewMode != 2) return 0;
    if (Doc_Kind(d) == DOC_RPT && Proj_IsChanged(1)) return 0;
    if (!DocWin_IsViewReady(l->activeDoc)) return 0;
    if (Doc_Kind(d) == DOC_RPT ? LockedR() : LockedQ()) return 0;
    // A paged survey needs no selection here. Other documents need exactly one selected tile, in
    // mode 0, which is why a second one is asked for below.
    if (Doc_IsPagedSurvey(d)) return 1;
    int mode = 0;
    return Doc_GetNthSelTile(d, 1, &mode, nullptr) > 0 && mode == 0 &&
                   Doc_GetNthSelTile(d, 2, nullptr, nullptr) == 0
               ? 1
               : 0;
}

// Fills the outputs for the tile that BreakTile finds and returns 0, or returns the error. A tile
// that starts no section gets a ready default, so switching the section on in the dialog begins
// with usable values.
int Brk_ReadSelTile(DOCUMENT* d, int* newPage, int* newColumn, int* newSection, COL_SECTION* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadSel)) return TopErr(u);
    if (!newPage || !newColumn || !newSection || !out) return Fail(u, kSrcReadSel, 0xD005);
    const int n = BreakTile(d, kSrcReadSel);
    if (!n) return TopErr(u);
    TILE_REF ref;
    Tile_GetRef(d->body, &ref, n, Qst_ProjectStore());
    *newPage = Tile_GetNewPage(&ref) ? 1 : 0;
    *newColumn = Tile_GetNewColumn(&ref) ? 1 : 0;
    *newSection = Tile_GetNewSection(&ref) ? 1 : 0;
    // Can be null although the tile starts a section; the defaults are then used while newSection
    // stays 1.
    const COL_SECTION* s = *newSection ? Doc_TileSection(d, n) : nullptr;
    if (s) {
        *out = *s;
        // The holder belongs to the entry in the document's table, so the copy must not carry it.
        out->holder = nullptr;
    } else {
        *out = COL_SECTION{};
        // The low bits hold the column count: one column, with equal widths.
        out->flags = 1 | BRK_EQUAL;
        const INTL_SETTINGS* intl = Intl_Current();
        // In twips, 567 is about one centimetre and 720 is half an inch. Without international
        // settings the inch value is used.
        const int16_t gutter = intl && !(intl->numberWord & INTL_INCHES) ? 567 : 720;
        for (int i = 0; i < 3; ++i) {
            out->gap[i] = gutter;
            out->width[i] = kAuto;
        }
    }
    // A section without margins of its own shows those of the document, which are then the
    // starting values if the user turns its own margins on.
    if (!(out->flags & BRK_OWN_MARGINS)) {
        out->left = d->margin[0];
        out->right = d->margin[1];
    }
    return Leave(u, kSrcReadSel);
}

int Brk_CheckSection(DOCUMENT*, const COL_SECTION*) {
    return 0;
}

// A null section means that the tile starts none. The former state of the tile and this argument
// together choose between replacing, removing and adding a table entry; if there was no section
// and none is wanted, just the page and column breaks change.
int Brk_ApplySelTile(DOCUMENT* d, int newPage, int newColumn, const COL_SECTION* section) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApply)) return TopErr(u);
    const int n = BreakTile(d, kSrcApply);
    if (!n) return TopErr(u);
    TILE_LIST* l = d->body;
    const int doc = d->owner;
    QST_STORE* store = Qst_ProjectStore();
    TILE_REF ref;
    Tile_GetRef(l, &ref, n, store);
    Tile_SetNewPage(&ref, newPage ? 1 : 0);
    Tile_SetNewColumn(&ref, newColumn ? 1 : 0);
    // The old flag and number must be read before the flag is rewritten below, or the cases could
    // no longer be told apart.
    const bool started = Tile_GetNewSection(&ref) != 0;
    int number = Tile_GetSectionNum(&ref);
    Tile_SetNewSection(&ref, section ? 1 : 0);
    auto sectionOf = [&](int i) {
        TILE_REF r;
        return Tile_GetRef(l, &r, i, store) ? Tile_GetSectionNum(&r) : 0;
    };
    auto setSection = [&](int i, int s) {
        TILE_REF r;
        if (Tile_GetRef(l, &r, i, store)) Tile_SetSectionNum(&r, s);
    };
    if (started && section && number >= 1 && number <= d->sectionCount) {
        // The entry keeps its own holder, because the section from Brk_ReadSelTile comes with a
        // null one.
        void* holder = d->sections[number - 1].holder;
        d->sections[number - 1] = *section;
        d->sections[number - 1].holder = holder;
    } else if (started && !section && number >= 1 && number <= d->sectionCount) {
        // The section goes: its tiles join the section before it, later
        // sections move down one.
        int last = 0;
        // Here last is the new number of the nearest earlier tile outside the removed section, or
        // 0 if there is none. Removing section 2 from tiles numbered 1, 1, 2, 2, 3 gives 1, 1, 1,
        // 1, 2.
        for (int i = 1; i <= l->count; ++i) {
            const int s = sectionOf(i);
            if (s == number)
                setSection(i, last);
            else if (s > number)
                setSection(i, s - 1);
            if (s != number) last = s > number ? s - 1 : s;
        }
        // Closes the gap in the table to match the new tile numbers. Removing number 2 of 3 moves
        // one entry from index 2 to index 1; removing the last moves nothing. The ranges can
        // overlap, hence memmove.
        std::memmove(&d->sections[number - 1], &d->sections[number],
                     sizeof(COL_SECTION) * size_t(d->sectionCount - number));
        --d->sectionCount;
        // An empty table is null, which the adding case below takes as the sign to allocate
        // instead of resize.
        if (d->sectionCount == 0) {
            void* h = d->sections;
            u->ShoFree(&h);
            d->sections = nullptr;
        }
        number = last;
    } else if (!started && section) {
        void* h = d->sections;
        const int32_t size = int32_t(sizeof(COL_SECTION) * size_t(d->sectionCount + 1));
        if (h)
            u->ShoReSize(&h, size);
        else
            u->ShoAlloc(&h, size);
        // Leaves before sectionCount is raised, so the count never covers an entry that has no
        // room.
        if (!h || Pending(u)) return Leave(u, kSrcApply);
        d->sections = static_cast<COL_SECTION*>(h);
        d->sections[d->sectionCount] = *section;
        d->sections[d->sectionCount].holder = nullptr;
        // The entry was written at the old count and its number is one higher: with two sections
        // present it goes to index 2 and becomes number 3.
        number = ++d->sectionCount;
        setSection(n, number);
        // The new section takes over the following tiles up to the next one that starts a section,
        // or to the end of the list.
        for (int i = n + 1; i <= l->count; ++i) {
            TILE_REF r;
            if (!Tile_GetRef(l, &r, i, store) || Tile_GetNewSection(&r)) break;
            Tile_SetSectionNum(&r, number);
        }
    }
    // From the first tile of the section on, everything is laid out again:
    // the section's tiles are wrapped anew.
    int first = n;
    if (number > 0)
        while (first > 1 && sectionOf(first - 1) == number)
            --first;
    Tile_MarkUpdFrom(l, first, 2, doc);
    for (int i = first + 1; number > 0 && i <= l->count && sectionOf(i) == number; ++i)
        Tile_RcdSetUpdFlags(l->tiles[i - 1].rcd, 2, 1);
    View_InvalidateDoc(d, doc, nullptr);
    Proj_SetChanged(4);
    return Leave(u, kSrcApply);
}

// ---- the dialog ----

CBreaksDlg::~CBreaksDlg() {
    FreeEdit();
}

// Called from both OnDestroy and the destructor; the null pointer makes the later call harmless.
void CBreaksDlg::FreeEdit() {
    if (!edit_) return;
    void* h = edit_;
    U()->ShoFree(&h);
    edit_ = nullptr;
}

void CBreaksDlg::OnDestroy() {
    FreeEdit();
}

// Closes the dialog with 0, reporting first if an error is pending.
void CBreaksDlg::Fail() {
    MORVELL_UTIL* u = U();
    if (Pending(u)) Report(u, kSrcDialog, TopErr(u));
    EndDialog(0);
}

bool CBreaksDlg::OnInitDialog() {
    MORVELL_UTIL* u = U();
    Dlg_CenterOnScreen(this);
    doc_ = ActiveDoc();
    void* h = nullptr;
    if (!Pending(u)) u->ShoAlloc(&h, int32_t(sizeof(BREAK_EDIT)));
    edit_ = static_cast<BREAK_EDIT*>(h);
    if (edit_) {
        *edit_ = BREAK_EDIT{};
        int page = 0, column = 0, sectionOn = 0;
        if (Brk_ReadSelTile(doc_, &page, &column, &sectionOn, &edit_->section) == 0) {
            edit_->newPage = page;
            edit_->newColumn = column;
            edit_->newSection = sectionOn;
        }
    }
    // Must come before doc_ is used: without an active document doc_ is null, and Brk_ReadSelTile
    // has failed on it by now.
    if (!edit_ || Pending(u)) {
        if (Pending(u)) Report(u, kSrcInit, TopErr(u));
        Fail();
        return true;
    }
    report_ = Doc_Kind(doc_) == DOC_RPT;
    pui::Control& combo = Item(3321);
    for (const char* c : {"1", "2", "3", "4"})
        combo.AddString(c);
    const bool facing = (doc_->flags & DOC_FACING) != 0;
    SetItemText(3339, facing ? "Inside:" : "Left:");
    SetItemText(3341, facing ? "Outside:" : "Right:");
    ShowValues();
    ArrangeControls();
    On(pui::Notify::Clicked, DLG_ID_HELP, [this] { OnHelp(); });
    // The check boxes and the column list share one handler, so both notifications are hooked for
    // all four controls.
    for (int id : {3312, 3321, 3323, 3338}) {
        On(pui::Notify::Clicked, id, [this, id] { OnItemChanged(id); });
        On(pui::Notify::SelChange, id, [this, id] { OnItemChanged(id); });
    }
    return true;
}

void CBreaksDlg::ShowValues() {
    const COL_SECTION& s = edit_->section;
    CheckItem(3310, edit_->newPage);
    CheckItem(3311, edit_->newColumn);
    CheckItem(3312, edit_->newSection);
    // Column counts 1 to 4 stand at list positions 0 to 3.
    Item(3321).SetCurSel((s.flags & BRK_COLUMNS) - 1);
    CheckItem(3322, (s.flags & BRK_LINE) ? 1 : 0);
    // The box stands for unequal columns, the reverse of the flag; OnItemChanged turns it round in
    // the same way.
    CheckItem(3323, (s.flags & BRK_EQUAL) ? 0 : 1);
    CheckItem(3338, (s.flags & BRK_OWN_MARGINS) ? 1 : 0);
    const INTL_SETTINGS* intl = Intl_Current();
    char text[40];
    const struct {
        int id;
        int value;
    } lengths[] = {{3328, s.gap[0]},   {3332, s.gap[1]},   {3336, s.gap[2]}, {3325, s.width[0]},
                   {3330, s.width[1]}, {3334, s.width[2]}, {3340, s.left},   {3342, s.right}};
    for (const auto& v : lengths) {
        Intl_FmtTwips(intl, text, v.value);
        SetItemText(v.id, text);
    }
}

void CBreaksDlg::ArrangeControls() {
    // Showing a control also enables it, hiding disables it; the tab order
    // stays as the template has it.
    auto show = [this](int first, int last, bool on) {
        for (int id = first; id <= last; ++id)
            if (pui::Control* c = FindItem(id)) {
                c->Show(on);
                c->Enable(on);
            }
    };
    // A report is offered the page break but no column or section settings, and ReadValues clears
    // those two for it.
    if (report_) {
        show(3311, 3344, false);
        return;
    }
    const COL_SECTION& s = edit_->section;
    const int columns = s.flags & BRK_COLUMNS;
    const bool equal = (s.flags & BRK_EQUAL) != 0;
    // Everything below the section box is switched off first, then the branches turn on what the
    // current state needs. Reversing the order would undo them.
    Dlg_EnableItemRange(this, 3321, 3342, 0);
    show(3324, 3336, false);
    show(3339, 3342, false);
    if (edit_->newSection) {
        if (columns <= 1) {
            EnableItem(3321, true);
        } else {
            Dlg_EnableItemRange(this, 3321, 3323, 1);
            // Equal columns share one space, so a single field is enough. Unequal ones get a width
            // and a space for the first column, and further pairs as the count grows.
            if (equal) {
                show(3326, 3326, true);
                show(3328, 3328, true);
            } else {
                show(3324, 3325, true);
                show(3327, 3328, true);
                if (columns > 2) show(3329, 3332, true);
                // Among the counts 1 to 4 that the list offers, 4 alone has this bit.
                if (columns & 4) show(3333, 3336, true);
            }
        }
        show(3338, 3338, true);
        if (s.flags & BRK_OWN_MARGINS) show(3339, 3342, true);
    }
    for (int id : {3337, 3343, 3344, 3345})
        if (FindItem(id)) EnableItem(id, false);
}

void CBreaksDlg::OnItemChanged(int id) {
    if (!edit_) return;
    COL_SECTION& s = edit_->section;
    switch (id) {
    case 3312:
        edit_->newSection = IsItemChecked(3312) ? 1 : 0;
        break;
    case 3321: {
        const int columns = Item(3321).GetCurSel() + 1;
        // Nothing selected, or the count already held, needs no new arrangement. This also absorbs
        // a second notification for the same choice.
        if (columns < 1 || columns == (s.flags & BRK_COLUMNS)) return;
        s.flags = uint16_t((s.flags & ~BRK_COLUMNS) | columns);
        break;
    }
    case 3323:
        s.flags = uint16_t(IsItemChecked(3323) ? s.flags & ~BRK_EQUAL : s.flags | BRK_EQUAL);
        break;
    case 3338:
        s.flags =
            uint16_t(IsItemChecked(3338) ? s.flags | BRK_OWN_MARGINS : s.flags & ~BRK_OWN_MARGINS);
        break;
    default:
        return;
    }
    ArrangeControls();
}

// Returns false when a field is refused, and OnOK then leaves the dialog open. Fields read before
// that one keep their new values in the copy.
bool CBreaksDlg::ReadValues() {
    edit_->newPage = IsItemChecked(3310) ? 1 : 0;
    if (report_) {
        edit_->newColumn = 0;
        edit_->newSection = 0;
        return true;
    }
    edit_->newColumn = IsItemChecked(3311) ? 1 : 0;
    edit_->newSection = IsItemChecked(3312) ? 1 : 0;
    // Without a section the remaining fields are not read, so a bad length in them cannot block
    // OK.
    if (!edit_->newSection) return true;
    COL_SECTION& s = edit_->section;
    s.flags = uint16_t(IsItemChecked(3322) ? s.flags | BRK_LINE : s.flags & ~BRK_LINE);
    const int columns = s.flags & BRK_COLUMNS;
    // Stores the length only after it was accepted; a refused entry leaves the old value in place.
    auto read = [&](int id, int16_t* field, const char* name) {
        int v = 0;
        if (Dlg_ReadTwipsItem(this, id, &v, 0, name, kCaption) != 0) return false;
        *field = int16_t(v);
        return true;
    };
    if (columns > 1) {
        if (s.flags & BRK_EQUAL) {
            if (!read(3328, &s.gap[0], "Column spaces")) return false;
        } else {
            // The width of the last column is never asked for. Two columns read one width and one
            // space, three read two of each, and four read three of each.
            if (!read(3328, &s.gap[0], "First space") ||
                !read(3325, &s.width[0], "First column width"))
                return false;
            if (columns >= 3 && (!read(3330, &s.width[1], "Second column width") ||
                                 !read(3332, &s.gap[1], "Second space")))
                return false;
            if (columns >= 4 && (!read(3334, &s.width[2], "Third column width") ||
                                 !read(3336, &s.gap[2], "Third space")))
                return false;
        }
    }
    if (s.flags & BRK_OWN_MARGINS) {
        const bool facing = (doc_->flags & DOC_FACING) != 0;
        if (!read(3340, &s.left, facing ? "Inside:" : "Left:") ||
            !read(3342, &s.right, facing ? "Outside:" : "Right:"))
            return false;
    }
    return true;
}

void CBreaksDlg::OnOK() {
    if (!edit_ || !doc_) return Fail();
    if (!ReadValues()) return;
    if (Brk_CheckSection(doc_, &edit_->section) != 0) return;
    // The section goes along only while its box is checked; null makes Brk_ApplySelTile remove a
    // section that started here.
    Brk_ApplySelTile(doc_, edit_->newPage, edit_->newColumn,
                     edit_->newSection ? &edit_->section : nullptr);
    if (Pending(U())) return Fail();
    EndDialog(pui::kIdOk);
}

void CBreaksDlg::OnHelp() {
    App_HelpTopic(kHelpTopic);
    Dlg_RepaintChildren(this);
}

void Brk_RunDialog(pui::Wnd* owner) {
    DOC_LIST* l = Docs();
    const int level = Proj_BeginUpdate(l);
    {
        CBreaksDlg dlg(owner);
        dlg.DoModal();
    }
    Proj_EndUpdate(l, level, owner, 0);
}
