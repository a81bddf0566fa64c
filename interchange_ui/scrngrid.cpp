// The screening and cleaning grid of the two Data Cleaning dialogs.
#include "interchange_ui/scrngrid.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "interchange/imp_run.h"
#include "interchange/log_text.h"
#include "interchange/pub_text.h"
#include "interchange_ui/corrdlg.h"
#include "interchange_ui/scimpexp_dlg.h"
#include "platform/ui/seam.h"
#include "project/projchange.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "questionnaire/scale_map.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"

namespace {

// Limits the label text that goes into a grid row.
constexpr int kLabelMax = 100;
constexpr const char* kNormalMap = "Scale's normal numbers and labels";
constexpr uint32_t kWarn = pui::kMbOk | pui::kMbIconWarning;

// Gives bits 11 to 14 of a written scale's flags as a number from 0 to 15, so flags of 0x1800 give
// 3. A null scale or one of another kind gives 0, which callers take as no input filter.
int SmartFilter(const SCALE_RCD* sc) {
    return sc && Scale_Kind(sc) == SC_WRITTEN ? int((sc->flags >> 11) & 0xF) : 0;
}
bool HasPattern(const SCALE_RCD* sc) {
    return sc && sc->pattern && sc->pattern[0];
}
// Both bits of 0x180 must be set here, while ShortMulti wants only the 0x100 one, so no scale
// passes both tests.
bool LongUnique(const SCALE_RCD* sc) {
    return sc && Scale_Kind(sc) == SC_WRITTEN && (sc->flags & 0x180) == 0x180;
}
bool ShortMulti(const SCALE_RCD* sc) {
    return sc && Scale_Kind(sc) == SC_WRITTEN && (sc->flags & 0x180) == 0x100;
}
// A long unique written scale without a pattern or input filter: its
// answers may be one line or several.
bool PlainLong(const SCALE_RCD* sc) {
    return LongUnique(sc) && !HasPattern(sc) && !SmartFilter(sc);
}
// Whether the input filter choice applies to the scale.
bool Filtered(const SCALE_RCD* sc) {
    // Written, number and date-time scales qualify through a pattern. A written scale also
    // qualifies through its input filter bits alone, because SmartFilter gives 0 for the other
    // kinds.
    if (!sc) return false;
    const int k = Scale_Kind(sc);
    return ((k == SC_WRITTEN || k == SC_NUMBERS || k == SC_DATETIME) && HasPattern(sc)) ||
           SmartFilter(sc) != 0;
}

// The prefix goes into the buffer first and the question's label is appended to it, so both share
// the kLabelMax limit. A null question gives the prefix alone, such as "Q12: ".
std::string LabelOf(const QST_RCD* q, int n) {
    char buf[kLabelMax + 1] = {};
    std::snprintf(buf, sizeof buf, "Q%d: ", n);
    if (q) Qst_CatRptLabelAnsi(q, buf, kLabelMax);
    return buf;
}

// The cut to kPathMax comes before the trimming, so leading blanks count towards the limit.
std::string Trimmed(std::string t) {
    if (t.size() > size_t(CScrnGrid::kPathMax)) t.resize(size_t(CScrnGrid::kPathMax));
    return logtext::Trimmed(t);
}

// The settings' value or file name becomes text; the old one is wiped
// before its block goes.
void SetPwdText(PWD_QST* p, const std::string& text) {
    MORVELL_UTIL* u = rptutil::U();
    if (char* old = p->text) {
        std::memset(old, 0, std::strlen(old));
        void* v = old;
        u->ShoFree(&v);
    }
    // Empty text is stored as null, so readers of the field have to allow for null.
    p->text = text.empty() ? nullptr : rptutil::DupStr(u, text.c_str());
}

// A control that the host's template lacks is passed over, which lets dialogs with different sets
// of controls use the same code.
void ShowIf(pui::Dialog* d, int id, bool on) {
    if (pui::Control* c = d->FindItem(id)) c->Show(on);
}

} // namespace

CScrnGrid::~CScrnGrid() {
    FreeRows();
}

// Binds this object to its dialog and grid, chooses the column numbers and connects the handlers.
// The grid needs its columns before this call, because their count decides the layout: three
// columns mean there is no field column and colField_ is 0, and anything else, including a missing
// grid, gives the four-column numbers. Fill does nothing until a host and a grid are set.
void CScrnGrid::Init(pui::Dialog* host, CDlgGridCntl* grid) {
    host_ = host;
    grid_ = grid;
    const int cols = grid_ && grid_->Grid() ? grid_->Grid()->GetColCount() : 4;
    if (cols == 3) {
        colSummary_ = 1, colField_ = 0, colQst_ = 2, colScale_ = 3;
    } else {
        colSummary_ = 1, colField_ = 2, colQst_ = 3, colScale_ = 4;
    }
    curRow_ = -1;
    pwdQst_ = -1;
    if (!host_) return;
    Connect();
    // The fixed value takes the file name's place (only one of them shows),
    // and the boxes-checked controls the place of the must-answer box. The
    // template's row already sets the lists level with their labels.
    pui::Control* file = host_->FindItem(kPwdFileName);
    pui::Control* value = host_->FindItem(kPwdValue);
    if (file && value) value->Move(file->GetRect());
    pui::Control* must = host_->FindItem(kMustAnswer);
    pui::Control* minLabel = host_->FindItem(kMinLabel);
    if (must && minLabel) {
        const pui::Rect m = must->GetRect();
        const pui::Rect first = minLabel->GetRect();
        // All four controls move by the same offset, so their places relative to each other stay.
        // A label at (10, 80) and a box at (10, 60) give dx 0 and dy -20.
        const int dx = m.left - first.left, dy = m.top - first.top;
        for (int id : {kMinLabel, kMinList, kMaxLabel, kMaxList}) {
            pui::Control* c = host_->FindItem(id);
            if (!c) continue;
            pui::Rect r = c->GetRect();
            r.left += dx;
            r.right += dx;
            r.top += dy;
            r.bottom += dy;
            c->Move(r);
        }
    }
}

// Attaches a handler only where the host has the control. The handlers capture this object's
// pointer, so it must stay alive for as long as the host can deliver notices.
void CScrnGrid::Connect() {
    pui::Dialog* d = host_;
    auto clicked = [d](int id, std::function<void()> fn) {
        if (d->FindItem(id)) d->On(pui::Notify::Clicked, id, std::move(fn));
    };
    for (int id : {kTest, kExpand, kAcceptAll})
        clicked(id, [this, id] { OnFilter(id); });
    clicked(kSingleLine, [this] { OnSingleLine(); });
    for (int id : {kPwdNo, kPwdFixed, kPwdFile, kPwdIgnore, kSkipFirst})
        clicked(id, [this, id] { Imp_OnScreenChoice(id); });
    clicked(kPwdBrowse, [this] { OnBrowse(); });
    // OnAnsCounts returns true only when a count really changed, so the summary cell is not
    // rewritten for nothing.
    clicked(kMustAnswer, [this] {
        if (OnAnsCounts()) ShowRowSummary(curRow_);
    });
    for (int id : {kMinList, kMaxList})
        if (d->FindItem(id))
            d->On(pui::Notify::SelChange, id, [this] {
                if (OnAnsCounts()) ShowRowSummary(curRow_);
            });
    if (d->FindItem(kTypeList)) d->On(pui::Notify::SelChange, kTypeList, [this] { OnFileType(); });
    if (d->FindItem(kMapList))
        d->On(pui::Notify::SelChange, kMapList, [this] { OnValueMapChosen(); });
    for (int id : {kMapCpy, kMapIns, kMapMod, kMapDel})
        clicked(id, [this, id] { OnValueMapButton(id); });
    for (int id : {kCorrNone, kCorrAll, kCorrMismatch})
        clicked(id, [this, id] { OnManualCleaning(id); });
    // The low 16 bits of lp are taken as the grid row: 0x00030005 means row 5.
    d->OnMsg(GRID_MSG_CURCELL, [this](uintptr_t wp, intptr_t lp) {
        if (int(wp) == kGrid) OnRowChange(int(uint16_t(uint32_t(lp) & 0xFFFF)));
        return intptr_t(0);
    });
}

// Moves the controls from one row to another. SaveRow reads the controls while they still show the
// old row, so it must run before SetCurRow and ShowRow. With messages off it does not refuse,
// which is why its result is ignored. Grid rows count from 1 and curRow_ from 0, and filling_
// keeps out notices raised while Fill is building the grid.
void CScrnGrid::OnRowChange(int gridRow) {
    if (filling_ || gridRow < 1 || gridRow > rowCount_ || gridRow - 1 == curRow_) return;
    RepaintRow(curRow_, false);
    SaveRow(false);
    SetCurRow(gridRow - 1);
    ShowRow();
}

// Finds the cleaning settings of a question, with question n at element n - 1. An import run takes
// precedence over a screening record. Numbers out of range give null, which callers read as a
// question without settings.
CLEAN_ENTRY* CScrnGrid::EntryOf(int question) const {
    if (question < 1) return nullptr;
    if (run_)
        return run_->qstSettings && question <= run_->qstSettingsCount
                   ? &run_->qstSettings[question - 1]
                   : nullptr;
    if (screens_)
        return screens_->entries && question <= screens_->count ? &screens_->entries[question - 1]
                                                                : nullptr;
    return nullptr;
}

// Gives null for any index outside the list, including the -1 that stands for no current row.
const SCRN_ROW* CScrnGrid::Row(int row) const {
    return rows_ && row >= 0 && row < rowCount_ ? &rows_[row] : nullptr;
}

// The rows belong to this object. curRow_ is an index into them, so it is reset along with the
// array.
void CScrnGrid::FreeRows() {
    delete[] rows_;
    rows_ = nullptr;
    rowCount_ = 0;
    curRow_ = -1;
}

// Only a screening record carries the changed flag; during an import run this does nothing.
void CScrnGrid::MarkChanged() {
    if (screens_) screens_->flags |= SCRN_CHANGED;
}

// The same choice is kept in the run's flags or in the screening record's, whichever this grid
// works on. SetIgnoreFlag writes to the same place.
bool CScrnGrid::IgnoreFlag() const {
    if (run_) return (run_->flags & IMP_RUN_NO_PWD_TEST) != 0;
    return screens_ && (screens_->flags & SCRN_PWD_IGNORE);
}

void CScrnGrid::SetIgnoreFlag(bool on) {
    if (run_) {
        run_->flags = on ? run_->flags | IMP_RUN_NO_PWD_TEST : run_->flags & ~IMP_RUN_NO_PWD_TEST;
    } else if (screens_) {
        screens_->flags =
            on ? screens_->flags | SCRN_PWD_IGNORE : screens_->flags & ~SCRN_PWD_IGNORE;
    }
}

// Rebuilds everything from the question store: the row list, the grid cells and the password
// controls. When a run is given, the screening record is dropped and the run's own password
// settings are used. A select above 0 makes that question's row the current one. The rows keep
// pointers into the run's or the record's settings array, so that array must stay in place until
// the next Fill.
void CScrnGrid::Fill(int mapNumber, IMPORT_RUN* run, SCRN_RECORD* screens, int select) {
    FreeRows();
    mapNumber_ = mapNumber;
    run_ = run;
    screens_ = run ? nullptr : screens;
    pwd_ = run ? &run->pwd : screens ? &screens->pwd : nullptr;
    // -1 stands for no password question, be it that the password is inactive or that no question
    // is set.
    pwdQst_ = pwd_ && (pwd_->flags & PWD_ACTIVE) && pwd_->question > 0 ? pwd_->question : -1;
    QST_STORE* s = Qst_ProjectStore();
    if (!host_ || !grid_ || !grid_->Grid() || (!run_ && !screens_)) return;
    pui::GridCtl& g = *grid_->Grid();
    filling_ = true;

    // The rows: one per grid column, one per standalone question and one more
    // for the Other text of a checkbox question with an Other box.
    std::vector<SCRN_ROW> rows;
    for (int q = 1; q <= Qst_Count(s); ++q) {
        QST_RCD* r = Qst_Get(s, q);
        if (!r) continue;
        GRID_RCD* gr = r->grid > 0 ? Qst_GridSlot(s, r->grid) : nullptr;
        if (gr) {
            for (int c = 1; c <= gr->cols; ++c) {
                SCRN_ROW row{};
                row.grid = r->grid;
                row.column = int16_t(c);
                row.scale = int16_t(Grid_GetColScaleNum(gr, c));
                row.question = int16_t(Grid_GetColQstNum(gr, c));
                // All cells of the column are searched, because any of them may be the question to
                // select or may hold an import field. The row keeps the first field found.
                for (int k = 1; k <= gr->rows; ++k) {
                    const int16_t* cell = Grid_GetCellPtr(gr, k, c);
                    if (!cell || *cell <= 0) continue;
                    if (select > 0 && *cell == select) curRow_ = int(rows.size());
                    int field = 0;
                    if (run_ && !row.field && Imp_MapEntry(run_, *cell, 0, &field) && field > 0)
                        row.field = int16_t(field);
                }
                rows.push_back(row);
            }
            const int last = Grid_GetMaxQstNum(gr);
            // Jumps to the grid's highest question number so that its questions get no rows of
            // their own: with a grid on questions 4 to 9, q becomes 9 and the loop goes on at 10.
            // The test keeps q from moving backwards, which would repeat the grid.
            if (last > q) q = last;
            continue;
        }
        SCRN_ROW row{};
        row.question = int16_t(q);
        row.scale = r->scale;
        int field = 0;
        if (run_ && Imp_MapEntry(run_, q, 0, &field) && field > 0) row.field = int16_t(field);
        // A password question without an import field turns the password test off for the run, so
        // the ignore box below comes up checked.
        if (run_ && q == pwdQst_ && !row.field) run_->flags |= IMP_RUN_NO_PWD_TEST;
        if (select > 0 && q == select) curRow_ = int(rows.size());
        rows.push_back(row);
        const SCALE_RCD* sc = Qst_GetScale(s, q);
        if (sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc)) {
            // The Other row follows its question's row directly. It shares the question number,
            // and so the settings entry, but has its own import field, looked up with 1 in place
            // of 0.
            SCRN_ROW other = row;
            other.field = 0;
            other.flags = SCRN_ROW_OTHER;
            if (run_ && Imp_MapEntry(run_, q, 1, &field) && field > 0) other.field = int16_t(field);
            rows.push_back(other);
        }
    }
    rowCount_ = int(rows.size());
    rows_ = rowCount_ ? new SCRN_ROW[size_t(rowCount_)] : nullptr;
    for (int i = 0; i < rowCount_; ++i) {
        rows_[i] = rows[size_t(i)];
        rows_[i].entry = EntryOf(rows_[i].question);
    }

    // The key question counts only while the run's working map is marked as keyed.
    keyQst_ = kNoKey;
    if (run_ && (run_->working.flags & IMP_MAP_KEYED) && run_->working.keyQst > 0)
        keyQst_ = run_->working.keyQst;

    // The grid is unlocked for the whole fill, and the saved state is put back after the last cell
    // and the current cell are set.
    const int saved = grid_->UnlockReadOnly();
    g.BeginUpdate();
    g.SetRowCount(rowCount_);
    for (int i = 0; i < rowCount_; ++i) {
        const SCRN_ROW& r = rows_[i];
        std::string text;
        if (OtherRow(&r)) {
            text = logtext::Fmt("Q%d: Other Blank Text", r.question);
        } else if (r.grid > 0) {
            GRID_RCD* gr = Qst_GridSlot(s, r.grid);
            text = logtext::Fmt("G%d-%d: ", r.grid, r.column) +
                   Pub_PlainText(gr ? gr->name : nullptr, kLabelMax);
        } else {
            text = LabelOf(Qst_Get(s, r.question), r.question);
        }
        g.SetValue(GridRow(i), colQst_, text);
        SetRowCells(i);
        ShowRowSummary(i);
    }
    // Each set of column shares adds up to 100 and follows the column order chosen in Init.
    static const uint16_t kThree[3] = {24, 40, 36};
    static const uint16_t kFour[4] = {20, 7, 40, 33};
    if (colField_)
        grid_->SetColWidthsPct(kFour, 4);
    else
        grid_->SetColWidthsPct(kThree, 3);
    g.EndUpdate();
    // If select matched no row, the first row becomes current; without rows it stays -1. filling_
    // is still set when the cell is selected, so OnRowChange does not react, and the row's own
    // controls need a separate ShowRow.
    if (curRow_ < 0 && rowCount_ > 0) curRow_ = 0;
    if (curRow_ >= 0) g.SetCurrentCell(GridRow(curRow_), colQst_);
    grid_->RestoreReadOnly(saved);

    // The password controls.
    const bool active = pwd_ && (pwd_->flags & PWD_ACTIVE);
    // One stored text serves both password boxes. PWD_FROM_FILE decides which box receives it, and
    // the other is emptied.
    const bool onFile = active && (pwd_->flags & PWD_FROM_FILE);
    const char* text = active && pwd_->text ? pwd_->text : "";
    if (pui::Control* c = host_->FindItem(kPwdFileName)) c->SetText(onFile ? text : "");
    if (pui::Control* c = host_->FindItem(kPwdValue)) c->SetText(active && !onFile ? text : "");
    if (pui::Control* c = host_->FindItem(kPwdIgnore)) c->SetCheck(IgnoreFlag() ? 1 : 0);
    if (pui::Control* c = host_->FindItem(kSkipFirst))
        c->SetCheck(onFile && (pwd_->flags & PWD_HEADER) ? 1 : 0);
    FillFileTypes();
    filling_ = false;
}

// An index out of range means no current row, not an error.
void CScrnGrid::SetCurRow(int row) {
    curRow_ = row >= 0 && row < rowCount_ ? row : -1;
}

// Writes the scale and field cells and looks up the settings entry again. An Other row leaves its
// scale cell alone, and a row without an import field shows "--".
void CScrnGrid::SetRowCells(int row) {
    SCRN_ROW* r = rows_ && row >= 0 && row < rowCount_ ? &rows_[row] : nullptr;
    if (!r || !grid_ || !grid_->Grid()) return;
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_RCD* sc =
        s && s->scales && r->scale > 0 ? Scale_GetRecord(s->scales, r->scale) : nullptr;
    pui::GridCtl& g = *grid_->Grid();
    if (sc && !OtherRow(r)) g.SetValue(GridRow(row), colScale_, sc->name ? sc->name : "");
    r->entry = EntryOf(r->question);
    if (colField_)
        g.SetValue(GridRow(row), colField_, r->field > 0 ? std::to_string(r->field) : "--");
}

// Builds the summary cell as a comma-separated list in the fixed order of the tests below. A
// checkbox question that is the key, uses value map 2 and has a minimum count reads
// "Key,Sv2,Must". A missing entry is treated as 0, the default settings.
void CScrnGrid::ShowRowSummary(int row) {
    const SCRN_ROW* r = Row(row);
    if (!r || !grid_ || !grid_->Grid()) return;
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_RCD* sc =
        s && s->scales && r->scale > 0 ? Scale_GetRecord(s->scales, r->scale) : nullptr;
    const CLEAN_ENTRY e = r->entry ? *r->entry : 0;
    const bool other = OtherRow(r);
    const int kind = sc ? Scale_Kind(sc) : 0;
    std::vector<std::string> t;
    if (r->question == pwdQst_ && kind == SC_WRITTEN && !ShortMulti(sc)) t.push_back("Pwd");
    if (r->question == keyQst_) t.push_back("Key");
    // The stored bit means several lines, so "Single" shows while it is clear, which is also the
    // default.
    if (!other && PlainLong(sc) && !(e & CLEAN_MULTILINE)) t.push_back("Single");
    if (!other && (kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK) &&
        Clean_ValueMap(e) > 0)
        t.push_back(logtext::Fmt("Sv%d", Clean_ValueMap(e)));
    if (!other && Filtered(sc)) {
        static const char* const kFilter[3] = {"Test", "Exp", "Ign"};
        // A stored filter value above 2 is shown as "Test", the same fallback that ShowRow uses
        // for the radio buttons.
        t.push_back(kFilter[Clean_Filter(e) < 3 ? Clean_Filter(e) : 0]);
    }
    if (!other && (Clean_Min(e) || Clean_Max(e))) t.push_back("Must");
    if (Clean_Corr(e, other) != 0) t.push_back("Corr");
    std::string joined;
    for (const std::string& x : t)
        joined += (joined.empty() ? "" : ",") + x;
    const int saved = grid_->UnlockReadOnly();
    grid_->Grid()->SetValue(GridRow(row), colSummary_, joined);
    grid_->RestoreReadOnly(saved);
}

// A row of -1 is ignored, so callers can pass curRow_ before any row is current.
void CScrnGrid::RepaintRow(int row, bool on) {
    if (!Row(row) || !grid_ || !grid_->Grid()) return;
    grid_->Grid()->SetCellColours(
        GridRow(row), colQst_, pui::GetSysColour(pui::SysColour::WindowText),
        on ? pui::Rgb(228, 228, 255) : pui::GetSysColour(pui::SysColour::Window));
}

// Loads the controls for the current row. The row's scale kind, its place in a grid and the
// presence of an import run decide which groups are offered; the settings entry then decides what
// they show. It changes no choice itself, except that FillValueMaps drops a value map that is
// gone.
void CScrnGrid::ShowRow() {
    const SCRN_ROW* r = Row(curRow_);
    if (!host_ || !r) return;
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_RCD* sc =
        s && s->scales && r->scale > 0 ? Scale_GetRecord(s->scales, r->scale) : nullptr;
    const CLEAN_ENTRY e = r->entry ? *r->entry : 0;
    const bool other = OtherRow(r);
    const bool standalone = r->grid == 0;
    RepaintRow(curRow_, true);
    if (run_) {
        std::string source = "No import field";
        if (r->field > 0) {
            const char* smp = Imp_FieldSample(run_, r->field);
            const char* name = run_->fieldNames && r->field <= run_->fieldCount
                                   ? PACKEDSTR::GetStr(run_->fieldNames, r->field - 1)
                                   : nullptr;
            // Prefers the field's sample text, then its name, then its bare number. Fields count
            // from 1 but the name list from 0, hence the r->field - 1 above.
            source = smp && *smp     ? smp
                     : name && *name ? logtext::Fmt("Field %d: %s", r->field, name)
                                     : logtext::Fmt("Field %d", r->field);
        }
        if (pui::Control* c = host_->FindItem(kSourceName)) c->SetText(source);
    }

    bool filter = false, filterNoExpand = false, pwd = false, corr = false, single = false,
         maps = false;
    // During a run, a row without an import field offers none of the groups below. With a
    // screening record there are no fields, so every row is considered.
    if (!run_ || r->field > 0) {
        // An Other row is handled as written text although its scale is a checkbox.
        const int kind = other ? SC_WRITTEN : sc ? Scale_Kind(sc) : 0;
        if (other) {
            // The Other box's written text: only its own manual cleaning.
            corr = true;
        } else if (kind == SC_WRITTEN) {
            filter = HasPattern(sc) || SmartFilter(sc);
            pwd = standalone && !ShortMulti(sc);
            // A long unique scale gets manual cleaning only if it has a pattern or an input
            // filter, and questions in a grid get none.
            corr = standalone && (!LongUnique(sc) || filter);
            single = PlainLong(sc);
        } else if (kind == SC_NUMBERS || kind == SC_DATETIME) {
            filter = HasPattern(sc);
            corr = standalone;
        } else if (kind == SC_RATING || kind == SC_CHECKBOX) {
            maps = run_ != nullptr;
        } else if (kind == SC_RANK) {
            maps = run_ != nullptr;
            // Rank scales offer the filter only inside a grid, and then without the Expand choice.
            filter = filterNoExpand = !standalone;
        } else {
            corr = standalone;
        }
    }
    // Manual cleaning needs the imported data, so it is not offered for a screening record.
    corr = corr && run_ != nullptr;
    for (int id : {kFilterGroup, kTest, kAcceptAll})
        ShowIf(host_, id, filter);
    ShowIf(host_, kExpand, filter && !filterNoExpand);
    // The stored value is the button's distance from kTest: 0 checks kTest and 1 the id after it.
    // The three ids therefore have to stay consecutive.
    if (filter)
        host_->CheckRadio(kTest, kAcceptAll, kTest + (Clean_Filter(e) < 3 ? Clean_Filter(e) : 0));
    ShowIf(host_, kSingleLine, single);
    if (pui::Control* c = host_->FindItem(kSingleLine)) c->SetCheck(!(e & CLEAN_MULTILINE) ? 1 : 0);
    ShowPwdControls(pwd);
    // Covers every id from kMapGroup to kMapDel, so a control numbered within that range becomes
    // part of the group.
    for (int id = kMapGroup; id <= kMapDel; ++id)
        ShowIf(host_, id, maps);
    if (maps) FillValueMaps();
    ShowCorrControls(corr);
    // An Other row passes a null scale, because the counts belong to the question's own row;
    // OnAnsCounts turns Other rows away as well.
    Qst_ShowAnsCountCtrls(host_, other ? nullptr : sc, 0, 1, Clean_Min(e), Clean_Max(e), kMinList,
                          kMaxList, kMustAnswer, kMinLabel, kMaxLabel);
}

// Shows the password group in three steps. The radio buttons appear wherever the row may hold the
// password; the ignore box appears there too while some question is the password; the value or
// file controls appear only on the password question's own row.
void CScrnGrid::ShowPwdControls(bool offered) {
    const SCRN_ROW* r = Row(curRow_);
    const bool active = pwd_ && (pwd_->flags & PWD_ACTIVE);
    const bool mine = offered && r && active && r->question == pwdQst_;
    const bool onFile = mine && (pwd_->flags & PWD_FROM_FILE);
    for (int id : {kPwdGroup, kPwdNo, kPwdFixed, kPwdFile})
        ShowIf(host_, id, offered);
    if (offered)
        host_->CheckRadio(kPwdNo, kPwdFile, !mine ? kPwdNo : onFile ? kPwdFile : kPwdFixed);
    ShowIf(host_, kPwdIgnore, offered && active);
    ShowIf(host_, kPwdValue, mine && !onFile);
    for (int id : {kPwdFileName, kPwdBrowse, kTypeLabel, kTypeList})
        ShowIf(host_, id, onFile);
    // Skipping the first line is offered only for a CSV column, stored as 1 or more. onFile is
    // true only when pwd_ is set, so the && also guards the pointer.
    ShowIf(host_, kSkipFirst, onFile && pwd_->valueCol >= 1);
}

// The button that opens the corrections is enabled only for a mode other than None. A mode above 2
// is shown as None.
void CScrnGrid::ShowCorrControls(bool offered) {
    const SCRN_ROW* r = Row(curRow_);
    for (int id : {kCorrGroup, kCorrNone, kCorrAll, kCorrMismatch, kSetCorrections})
        ShowIf(host_, id, offered);
    if (!offered || !r) return;
    const int mode = r->entry ? Clean_Corr(*r->entry, OtherRow(r)) : 0;
    host_->CheckRadio(kCorrNone, kCorrMismatch, kCorrNone + (mode < 3 ? mode : 0));
    if (pui::Control* c = host_->FindItem(kSetCorrections)) c->Enable(mode != 0);
}

// Saves what the row's handlers have not stored yet: the password text, and for a grid column the
// copy of its settings to the column's other questions. Filter, map, count and cleaning choices
// are in the entry already. The result is false only when messages are on and the password text is
// missing.
bool CScrnGrid::SaveRow(bool messages) {
    SCRN_ROW* r = rows_ && curRow_ >= 0 && curRow_ < rowCount_ ? &rows_[curRow_] : nullptr;
    if (!r || !host_) return true;
    // The working bits are cleared before the entry is copied, so the other questions of a grid
    // column do not receive them.
    if (r->entry) *r->entry &= ~CLEAN_WORK_MASK;
    const bool other = OtherRow(r);
    if (pwd_ && (pwd_->flags & PWD_ACTIVE) && r->question == pwdQst_ && !other) {
        const bool onFile = (pwd_->flags & PWD_FROM_FILE) != 0;
        pui::Control* c = host_->FindItem(onFile ? kPwdFileName : kPwdValue);
        const std::string text = Trimmed(c ? c->GetText() : "");
        if (text.empty()) {
            if (messages)
                pui::MessageBox(host_,
                                onFile ? "Missing password file name." : "Missing password value.",
                                "Import", kWarn);
            // With messages off, a missing text is passed over and the text stored earlier stays.
            return !messages;
        }
        // Comparing first keeps an unchanged text from marking the record as changed.
        if (!pwd_->text || text != pwd_->text) {
            SetPwdText(pwd_, text);
            MarkChanged();
        }
    }
    ShowRowSummary(curRow_);
    // One entry stands for the whole grid column, so it is copied to the question of each cell.
    // The entry itself is skipped, and so are cells without settings.
    if (r->grid > 0 && !other && r->entry) {
        GRID_RCD* g = Qst_GridSlot(Qst_ProjectStore(), r->grid);
        for (int k = 1; g && k <= g->rows; ++k) {
            const int16_t* cell = Grid_GetCellPtr(g, k, r->column);
            CLEAN_ENTRY* e = cell ? EntryOf(*cell) : nullptr;
            if (e && e != r->entry) *e = *r->entry;
        }
    }
    return true;
}

// Handles the password radio buttons, the ignore box and the skip-first box. The settings in pwd_
// decide what is shown: a choice that is refused puts the radio buttons back to match them, and an
// accepted one updates pwd_ first and then redraws.
void CScrnGrid::Imp_OnScreenChoice(int id) {
    SCRN_ROW* r = rows_ && curRow_ >= 0 && curRow_ < rowCount_ ? &rows_[curRow_] : nullptr;
    if (!host_ || !pwd_ || !r) return;
    QST_STORE* s = Qst_ProjectStore();
    const int before = pwdQst_;
    if (id == kPwdNo) {
        // "No" ends the password role of this row's question only: on any
        // other row it is the choice already shown.
        if (r->question == pwdQst_) {
            pwd_->flags &= ~PWD_ACTIVE;
            pwdQst_ = -1;
            MarkChanged();
        }
    } else if (id == kPwdFixed || id == kPwdFile) {
        // Only a standalone question can be the password, so on a grid column or an Other row the
        // choice falls back to No.
        if (r->grid > 0 || OtherRow(r)) {
            host_->CheckRadio(kPwdNo, kPwdFile, kPwdNo);
            return;
        }
        std::string ask;
        // Taking the role from another question is checked before a missing import field, so the
        // user gets one prompt at most.
        if (pwdQst_ > 0 && pwdQst_ != r->question)
            ask = LabelOf(Qst_Get(s, pwdQst_), pwdQst_) +
                  " is currently the password.  Do you want to switch?";
        else if (run_ && r->field <= 0)
            ask = LabelOf(Qst_Get(s, r->question), r->question) +
                  " is not part of the import.  Set it to be the password anyway?";
        if (!ask.empty()) {
            // "Q%d " and the label: the row label's colon is not part of it.
            const size_t colon = ask.find(": ");
            if (colon != std::string::npos) ask.erase(colon, 1);
            if (pui::MessageBox(host_, ask, "Password", pui::kMbYesNo | pui::kMbIconQuestion) !=
                pui::kIdYes) {
                // The click has already moved the radio button; after a No it must return to what
                // the settings still hold.
                host_->CheckRadio(kPwdNo, kPwdFile,
                                  r->question == pwdQst_
                                      ? ((pwd_->flags & PWD_FROM_FILE) ? kPwdFile : kPwdFixed)
                                      : kPwdNo);
                return;
            }
        }
        pwd_->flags |= PWD_ACTIVE;
        if (id == kPwdFile)
            pwd_->flags |= PWD_FROM_FILE;
        else
            pwd_->flags &= ~PWD_FROM_FILE;
        // Only the flags and the question change here. The text is taken from the newly chosen box
        // by the next SaveRow.
        pwd_->question = r->question;
        pwdQst_ = r->question;
        MarkChanged();
    } else if (id == kPwdIgnore) {
        pui::Control* c = host_->FindItem(kPwdIgnore);
        // A click counts only while the box is shown.
        if (c && c->IsShown()) {
            SetIgnoreFlag(c->GetCheck() != 0);
            MarkChanged();
        }
    } else if (id == kSkipFirst) {
        if (pui::Control* c = host_->FindItem(kSkipFirst))
            pwd_->flags = c->GetCheck() ? pwd_->flags | PWD_HEADER : pwd_->flags & ~PWD_HEADER;
        return;
    } else {
        return;
    }
    ShowPwdControls(true);
    ShowRowSummary(curRow_);
    // When the role moves from question 3 to question 8, the rows of both need a new summary: 3
    // loses "Pwd" and 8 gains it. The current row has been redrawn already.
    if (before != pwdQst_)
        for (int i = 0; i < rowCount_; ++i)
            if (i != curRow_ && (rows_[i].question == before || rows_[i].question == pwdQst_))
                ShowRowSummary(i);
}

// Either opens the corrections dialog for the row's field or stores the chosen cleaning mode.
void CScrnGrid::OnManualCleaning(int id) {
    SCRN_ROW* r = rows_ && curRow_ >= 0 && curRow_ < rowCount_ ? &rows_[curRow_] : nullptr;
    if (!host_ || !r || !r->entry) return;
    const bool other = OtherRow(r);
    if (id == kSetCorrections) {
        const int mode = Clean_Corr(*r->entry, other);
        // SaveRow comes last in the test, so its message about a missing password can appear only
        // when the dialog could otherwise open.
        if (mode != 0 && r->field > 0 && run_ && SaveRow(true)) {
            CCorrDlgQ dlg(host_);
            if (dlg.Setup(run_, r->field, mode == 2, *r->entry, Clean_ValueMap(*r->entry),
                          IgnoreFlag() ? 1 : 0))
                dlg.DoModal();
            MarkChanged();
        }
    } else if (id >= kCorrNone && id <= kCorrMismatch) {
        // The stored mode is the button's distance from kCorrNone. The Other box has its own bits
        // in the shared entry, so its mode and the question's do not overwrite each other.
        const uint32_t mode = uint32_t(id - kCorrNone);
        if (other)
            *r->entry = (*r->entry & ~CLEAN_OTHER_CORR_MASK) | mode << CLEAN_OTHER_CORR_SHIFT;
        else
            *r->entry = (*r->entry & ~CLEAN_CORR_MASK) | mode << CLEAN_CORR_SHIFT;
    } else {
        return;
    }
    if (pui::Control* c = host_->FindItem(kSetCorrections))
        c->Enable(Clean_Corr(*r->entry, other) != 0);
    ShowRowSummary(curRow_);
}

// Copies the answer counts from the controls into the entry and tells the caller whether anything
// changed.
bool CScrnGrid::OnAnsCounts() {
    SCRN_ROW* r = rows_ && curRow_ >= 0 && curRow_ < rowCount_ ? &rows_[curRow_] : nullptr;
    if (!host_ || !r || !r->entry || OtherRow(r)) return false;
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_RCD* sc =
        s && s->scales && r->scale > 0 ? Scale_GetRecord(s->scales, r->scale) : nullptr;
    int mn = 0, mx = 0;
    Qst_GetAnsCountCtrls(host_, sc, 0, &mn, &mx, kMinList, kMaxList, kMustAnswer);
    const bool multi = sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc);
    const CLEAN_ENTRY e = *r->entry;
    // The maximum is compared only for a checkbox scale that allows several answers. When storing,
    // 16 bits are cleared first, and each count is then cut to 8 bits.
    if (mn == Clean_Min(e) && (!multi || mx == Clean_Max(e))) return false;
    *r->entry = (e & ~(0xFFFFu << CLEAN_MIN_SHIFT)) | uint32_t(mn & 0xFF) << CLEAN_MIN_SHIFT |
                uint32_t(mx & 0xFF) << CLEAN_MAX_SHIFT;
    MarkChanged();
    return true;
}

// Stores the filter choice as the button's distance from kTest. The value goes in unshifted, so it
// occupies the lowest bits of the entry.
void CScrnGrid::OnFilter(int id) {
    SCRN_ROW* r = rows_ && curRow_ >= 0 && curRow_ < rowCount_ ? &rows_[curRow_] : nullptr;
    if (!host_ || !r || !r->entry || id < kTest || id > kAcceptAll) return;
    pui::Control* c = host_->FindItem(id);
    // A click on a hidden filter button must not alter the row's entry.
    if (c && !c->IsShown()) return;
    const uint32_t mode = uint32_t(id - kTest);
    // Choosing the filter already in force returns before the record is marked as changed.
    if (Clean_Filter(*r->entry) == int(mode)) return;
    *r->entry = (*r->entry & ~CLEAN_FILTER_MASK) | mode;
    MarkChanged();
    ShowRowSummary(curRow_);
    ShowRow();
}

void CScrnGrid::OnSingleLine() {
    SCRN_ROW* r = rows_ && curRow_ >= 0 && curRow_ < rowCount_ ? &rows_[curRow_] : nullptr;
    pui::Control* c = host_ ? host_->FindItem(kSingleLine) : nullptr;
    if (!r || !r->entry || !c) return;
    // The box and the bit are opposites: a checked box clears CLEAN_MULTILINE.
    if (c->GetCheck())
        *r->entry &= ~CLEAN_MULTILINE;
    else
        *r->entry |= CLEAN_MULTILINE;
    MarkChanged();
    ShowRowSummary(curRow_);
}

// Lists the scale's value maps under the entry for its normal numbers. Each item carries its map
// number as data, because list positions and map numbers can differ when slots are free.
void CScrnGrid::FillValueMaps() {
    SCRN_ROW* r = rows_ && curRow_ >= 0 && curRow_ < rowCount_ ? &rows_[curRow_] : nullptr;
    pui::Control* list = host_ ? host_->FindItem(kMapList) : nullptr;
    if (!r || !list) return;
    QST_STORE* s = Qst_ProjectStore();
    const SCALE_RCD* sc =
        s && s->scales && r->scale > 0 ? Scale_GetRecord(s->scales, r->scale) : nullptr;
    const int cur = r->entry ? Clean_ValueMap(*r->entry) : 0;
    list->ResetContent();
    list->AddString(kNormalMap, 0);
    int selected = 0;
    int pos = 0;
    // pos carries the search position from call to call, and a result of 0 or less ends the loop.
    // A null scale leaves only the normal entry.
    for (int n; sc && (n = Scale_NextImpExpMap(sc, &pos)) > 0;) {
        const SCALE_IMPEXP_MAP* m = Scale_GetImpExpMap(sc, n);
        const int i = list->AddString(m && m->name ? m->name : "", n);
        if (n == cur) selected = i;
    }
    // The entry names a map that the scale no longer has. After OnValueMapButton deletes map 2,
    // the entry still holds 2, no item matches, and the row falls back to the normal numbers here.
    if (selected == 0 && cur != 0 && r->entry) {
        *r->entry &= ~CLEAN_VALMAP_MASK;
        ShowRowSummary(curRow_);
    }
    list->SetCurSel(selected);
    const bool on = r->entry && Clean_ValueMap(*r->entry) != 0;
    for (int id : {kMapCpy, kMapMod, kMapDel})
        if (pui::Control* c = host_->FindItem(id)) c->Enable(on);
}

void CScrnGrid::OnValueMapChosen() {
    SCRN_ROW* r = rows_ && curRow_ >= 0 && curRow_ < rowCount_ ? &rows_[curRow_] : nullptr;
    pui::Control* list = host_ ? host_->FindItem(kMapList) : nullptr;
    if (!r || !r->entry || !list) return;
    const int i = list->GetCurSel();
    // No selection counts as 0, the scale's normal numbers, for which copy, edit and delete are
    // disabled below.
    const int n = i >= 0 ? int(list->GetItemData(i)) : 0;
    *r->entry = (*r->entry & ~CLEAN_VALMAP_MASK) |
                ((uint32_t(n) << CLEAN_VALMAP_SHIFT) & CLEAN_VALMAP_MASK);
    for (int id : {kMapCpy, kMapMod, kMapDel})
        if (pui::Control* c = host_->FindItem(id)) c->Enable(n != 0);
    MarkChanged();
    ShowRowSummary(curRow_);
}

// Runs the copy, new, edit and delete buttons of the value maps. False means nothing was done:
// there is no run, entry or scale, the action needs a chosen map, or the dialog was cancelled.
bool CScrnGrid::OnValueMapButton(int id) {
    SCRN_ROW* r = rows_ && curRow_ >= 0 && curRow_ < rowCount_ ? &rows_[curRow_] : nullptr;
    if (!host_ || !r || !r->entry || !run_) return false;
    QST_STORE* s = Qst_ProjectStore();
    SCALE_RCD* sc = s && s->scales && r->scale > 0 ? Scale_GetRecord(s->scales, r->scale) : nullptr;
    if (!sc) return false;
    const int cur = Clean_ValueMap(*r->entry);
    int stored = 0;
    if (id == kMapDel) {
        if (cur == 0) return false;
        // The row's entry keeps the deleted number until FillValueMaps below finds it missing and
        // clears it.
        Scale_ClearImpExpMap(sc, cur);
        Proj_SetChanged(1);
    } else {
        const int mode = id == kMapCpy   ? CScImpExpDlg::kModeCopy
                         : id == kMapIns ? CScImpExpDlg::kModeNew
                         : id == kMapMod ? CScImpExpDlg::kModeEdit
                                         : 0;
        if (!mode || (mode != CScImpExpDlg::kModeNew && cur == 0)) return false;
        CScImpExpDlg dlg(host_);
        if (!dlg.Setup(mode, sc, mode == CScImpExpDlg::kModeNew ? 0 : cur)) return false;
        stored = dlg.Run();
        if (stored <= 0) return false;
        // A new or copied map becomes the row's choice; an edited one keeps its number, so the
        // entry stays as it is.
        if (mode != CScImpExpDlg::kModeEdit)
            *r->entry = (*r->entry & ~CLEAN_VALMAP_MASK) |
                        ((uint32_t(stored) << CLEAN_VALMAP_SHIFT) & CLEAN_VALMAP_MASK);
    }
    // The list is filled after the entry has changed, since the entry decides which item is
    // selected.
    FillValueMaps();
    MarkChanged();
    ShowRowSummary(curRow_);
    return true;
}

// Each item's data is the value kept in valueCol: -1 for a PIN file, 0 for a word list and k for
// CSV column k.
void CScrnGrid::FillFileTypes() {
    pui::Control* list = host_ ? host_->FindItem(kTypeList) : nullptr;
    if (!list) return;
    list->ResetContent();
    list->AddString("PIN File", -1);
    list->AddString("Word list", 0);
    for (int k = 1; k <= 100; ++k)
        list->AddString(logtext::Fmt("CSV %d", k), k);
    const int type = pwd_ ? pwd_->valueCol : 0;
    // The list position is the stored value plus 1, so CSV 3 is at index 4. Values below 0 select
    // the PIN file, and values above 100 fall back to the word list.
    list->SetCurSel(type < 0 ? 0 : type > 100 ? 1 : type + 1);
}

void CScrnGrid::OnFileType() {
    pui::Control* list = host_ ? host_->FindItem(kTypeList) : nullptr;
    if (!list || !pwd_) return;
    const int i = list->GetCurSel();
    // No selection is stored as 0, the word list.
    pwd_->valueCol = int16_t(i >= 0 ? list->GetItemData(i) : 0);
    ShowIf(host_, kSkipFirst, pwd_->valueCol >= 1);
}

// Only fills the file name box. The name reaches the settings with the next SaveRow, and a
// cancelled dialog leaves the box as it was.
void CScrnGrid::OnBrowse() {
    pui::Control* edit = host_ ? host_->FindItem(kPwdFileName) : nullptr;
    if (!edit) return;
    pui::FileDialogArgs a;
    a.title = "Password File";
    a.defaultExt = "pin";
    a.filter = "PIN Files (.pin)|*.pin|CSV Files (.csv)|*.csv|ASCII (.txt .asc)|*.txt;*.asc|All "
               "files (*.*)|*.*||";
    a.fileName = edit->GetText();
    if (pui::FileDialog(host_, a)) edit->SetText(a.fileName);
}
