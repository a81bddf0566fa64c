/*
 * Lets the user tie one respondent value to a question or a scale and writes the result into the
 * caller's link record. SetLink must run before DoModal, because it supplies the kind and the
 * record that the other methods depend on. The mode decides whether the list shows questions or
 * scales, and FillList rebuilds the list and the button states after every change. Pair maps the
 * kind to its fields in the record, both for loading in OnInitDialog and for storing in OnOK.
 */
#include "editing/linkqst_dlg.h"

#include "appstate/appglob.h"
#include "editing/scale_dlg.h"
#include "editing/scale_util.h"
#include "project/newdoc.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "resources/gdix_icons.h"

#include <cstdio>
#include <cstring>

namespace {

enum : int {
    kGroup = 3017,
    kStyleGroup = 3019,
    kPlain = 2251,
    kTick = 2254,
    kPattern = 2257,
    kExisting = 3021,
    kCreate = 3020,
    kChange = 3022,
    kList = 3024,
    kNewScale = 3015,
    kModScale = 3016,
    kCopyScale = 3023,
};

constexpr uint16_t kNewQstBit = 1u << 8;
// OnOK packs these values unchanged into a two-bit field of loginLinks, so they have to stay
// within 0 to 3.
enum : int16_t { kSelect = 1, kCreateNew = 2, kRescale = 3 };

QST_STORE* Store() {
    return Qst_ProjectStore();
}
const SCALE_LIST* Scales() {
    return Store() ? Store()->scales : nullptr;
}
// Scale numbers start at 1. A missing store, a missing list or a number out of range gives null,
// which the callers test for.
const SCALE_RCD* ScaleRcd(int n) {
    const SCALE_LIST* l = Scales();
    return l && n >= 1 && n <= l->count ? Scale_GetRecord(l, n) : nullptr;
}
bool HasPattern(int n) {
    const SCALE_RCD* s = ScaleRcd(n);
    return s && s->pattern && s->pattern[0];
}
// The style is the five bits from bit 3 up: flags of 132 give 132 >> 3 = 16, the tick style.
int EntryStyle(uint16_t flags) {
    return (flags >> 3) & 0x1F;
}

} // namespace

// The session pairs are not copied in either direction, so they keep whatever the target held
// before the call.
void LinkQst_FromAuto(const DOC_AUTO_CONTENT* a, LINK_QST_FIELDS* f) {
    if (!a || !f) return;
    f->accessFlags = a->accessFlags;
    f->accessQst = a->accessQst;
    f->accessScale = a->accessScale;
    f->loginLinks = a->loginLinks;
    for (int i = 0; i < 3; ++i) {
        f->loginQst[i] = a->loginQst[i];
        f->loginScale[i] = a->loginScale[i];
    }
}

void LinkQst_ToAuto(const LINK_QST_FIELDS* f, DOC_AUTO_CONTENT* a) {
    if (!a || !f) return;
    a->accessFlags = f->accessFlags;
    a->accessQst = f->accessQst;
    a->accessScale = f->accessScale;
    a->loginLinks = f->loginLinks;
    for (int i = 0; i < 3; ++i) {
        a->loginQst[i] = f->loginQst[i];
        a->loginScale[i] = f->loginScale[i];
    }
}

CDocDlg_AssignQu::CDocDlg_AssignQu(pui::Wnd* parent) : Dialog(1060, parent) {
    On(pui::Notify::Clicked, kExisting, [this] { SetMode(kSelect); });
    On(pui::Notify::Clicked, kCreate, [this] { SetMode(kCreateNew); });
    On(pui::Notify::Clicked, kChange, [this] { SetMode(kRescale); });
    On(pui::Notify::SelChange, kList, [this] {
        // FillList sets the selection itself. The guard keeps such a change from being taken for a
        // click and starting another fill.
        if (filling_) return;
        pui::Control& l = Item(kList);
        const int sel = l.GetCurSel();
        // A disabled list holds only the "no suitable questions" row, whose data of 0 must not
        // become the chosen number.
        if (sel < 0 || !l.IsEnabled()) return;
        // The item data is a question number in select mode and a scale number in the other modes,
        // so the mode decides which field receives it.
        const int16_t v = int16_t(l.GetItemData(sel));
        (mode_ == kSelect ? qst_ : scale_) = v;
        FillList();
    });
    On(pui::Notify::Clicked, kNewScale, [this] { ScaleButton(1); });
    On(pui::Notify::Clicked, kModScale, [this] { ScaleButton(2); });
    On(pui::Notify::Clicked, kCopyScale, [this] { ScaleButton(5); });
}

// The pointer is kept and written to later, so the record must outlive the dialog.
void CDocDlg_AssignQu::SetLink(int kind, LINK_QST_FIELDS* record, int option1, int option2,
                               int option3) {
    if (!record) return;
    kind_ = kind;
    rec_ = record;
    opt_[0] = option1;
    opt_[1] = option2;
    opt_[2] = option3;
    mode_ = 0;
}

// Finds the fields of the current kind; both pointers stay null for an unknown kind or without a
// record. The shift is set for login pairs only. For example, LINK_PWD_LOGIN without the swap is
// login 2, so its mode occupies bits 4 and 5 (shift 4); with the swap it is login 1 at shift 2.
void CDocDlg_AssignQu::Pair(int16_t** qst, int16_t** scale, int* shift) const {
    *qst = *scale = nullptr;
    *shift = -1;
    if (!rec_) return;
    int login = -1;
    if (kind_ == LINK_WELCOME_ACCESS) {
        *qst = &rec_->accessQst;
        *scale = &rec_->accessScale;
    } else if (kind_ >= LINK_SESSION1 && kind_ <= LINK_SESSION3) {
        *qst = &rec_->sessionQst[kind_ - LINK_SESSION1];
        *scale = &rec_->sessionScale[kind_ - LINK_SESSION1];
    } else if (kind_ == LINK_SHARED_PWD) {
        login = 0;
    } else if (kind_ == LINK_UNIQUE_ID) {
        login = 1;
    } else if (kind_ == LINK_NAME_LOGIN) {
        login = opt_[1] ? 2 : 1;
    } else if (kind_ == LINK_PWD_LOGIN) {
        login = opt_[1] ? 1 : 2;
    }
    if (login >= 0) {
        *qst = &rec_->loginQst[login];
        *scale = &rec_->loginScale[login];
        *shift = 2 * login;
    }
}

bool CDocDlg_AssignQu::OnInitDialog() {
    if (!rec_) return false;
    int16_t *q = nullptr, *s = nullptr;
    int shift = 0;
    Pair(&q, &s, &shift);
    qst_ = q ? *q : 0;
    // A linked question takes precedence: the stored scale is loaded only when the question number
    // is 0.
    scale_ = qst_ == 0 && s ? *s : 0;
    const char* caption = "";
    static const char* const kSessions[3] = {
        "Link Session 1 to Question", "Link Session 2 to Question", "Link Session 3 to Question"};
    switch (kind_) {
    case LINK_WELCOME_ACCESS:
        caption = "Link Welcome to Access Question";
        break;
    case LINK_SHARED_PWD:
        caption = "Link shared password(s) to Question";
        break;
    case LINK_UNIQUE_ID:
        caption = opt_[2] ? "Link server-assigned resume code to Question"
                          : "Link respondent's unique ID to Question";
        break;
    case LINK_NAME_LOGIN:
        caption = "Link respondent's \"Name\" login to Question";
        break;
    case LINK_PWD_LOGIN:
        caption = "Link respondent's \"Password\" login to Question";
        break;
    default:
        if (kind_ >= LINK_SESSION1 && kind_ <= LINK_SESSION3)
            caption = kSessions[kind_ - LINK_SESSION1];
    }
    SetItemText(kGroup, caption);
    const bool styles = kind_ == LINK_WELCOME_ACCESS && !opt_[0];
    if (styles) {
        const int e = EntryStyle(rec_->accessFlags);
        // Any style other than 16 and 15 shows as the plain box.
        const int on = e == 16 ? kTick : e == 15 ? kPattern : kPlain;
        for (int id : {kPlain, kTick, kPattern})
            CheckItem(id, id == on ? 1 : 0);
    }
    for (int id : {kStyleGroup, kPlain, kTick, kPattern})
        ShowItem(id, styles);
    // The opening mode is derived from the question alone: select when one is linked, otherwise
    // create.
    mode_ = qst_ ? kSelect : kCreateNew;
    CheckItem(kExisting, mode_ == kSelect ? 1 : 0);
    CheckItem(kCreate, mode_ == kSelect ? 0 : 1);
    CheckItem(kChange, 0);
    Item(kNewScale).SetImage(GDIx_iconInsH());
    Item(kModScale).SetImage(GDIx_iconModH());
    Item(kCopyScale).SetImage(GDIx_iconCamera());
    FillList();
    return true;
}

// Decides which scales may be linked. Sessions take written, number and date-time scales, while
// the other kinds take written ones only. With option3 set, bits 11 to 14 of the flags must hold
// 3, and the test for several values is skipped.
bool CDocDlg_AssignQu::Suits(int n) const {
    const SCALE_RCD* s = ScaleRcd(n);
    const int k = Scale_Kind(s);
    if (!s) return false;
    if (kind_ >= LINK_SESSION1 && kind_ <= LINK_SESSION3)
        return k == SC_WRITTEN || k == SC_NUMBERS || k == SC_DATETIME;
    if (k != SC_WRITTEN) return false;
    if (opt_[2]) return ((s->flags >> 11) & 0xF) == 3;
    // Not the written answers of several semicolon-separated values.
    return (s->flags & 0x180) != 0x100;
}

// In select mode the scale belongs to the chosen question, and scale_ may still hold a value from
// another mode. The result is 0 when no valid question is chosen.
int CDocDlg_AssignQu::KnownScale() const {
    if (mode_ == kSelect) {
        const QST_RCD* r =
            qst_ > 0 && qst_ <= Qst_Count(Store()) ? Qst_Get(Store(), qst_) : nullptr;
        return r ? r->scale : 0;
    }
    return scale_;
}

void CDocDlg_AssignQu::FillList() {
    filling_ = true;
    EnableItem(kChange, qst_ > 0 && !opt_[2]);
    pui::Control& l = Item(kList);
    l.ResetContent();
    bool scales = false;
    if (mode_ == kSelect) {
        QST_STORE* s = Store();
        int sel = -1;
        for (int q = 1; q <= Qst_Count(s); ++q) {
            const QST_RCD* r = Qst_Get(s, q);
            if (!r || !Suits(r->scale)) continue;
            char b[140];
            std::snprintf(b, sizeof b, "Q%d: ", q);
            // The error depth is noted before the label is built and handed to DropErrors
            // afterwards, so that errors from labelling one row do not pile up while the list
            // fills.
            const int depth = App_GetUtil()->ErrStat_HowMany();
            // The limit is the prefix length plus 100: "Q12: " has 5 characters, so 105 is passed,
            // which fits the 140 bytes of b.
            Qst_CatRptLabelAnsi(r, b, int(std::strlen(b)) + 100);
            scaleutil::DropErrors(depth);
            l.AddString(b, q);
            // The row just added is the last one, so its index is the count less one. It is
            // remembered because selecting has to wait until the list is filled.
            if (q == qst_) sel = l.GetCount() - 1;
        }
        if (l.GetCount() == 0) {
            l.AddString("No suitable existing questions found", 0);
            l.Enable(false);
        } else {
            l.Enable(true);
            l.SetCurSel(sel);
        }
    } else if (mode_ == kCreateNew || qst_ > 0) {
        scales = true;
        const SCALE_LIST* list = Scales();
        int sel = -1;
        for (int n = 1; list && n <= list->count; ++n) {
            if (!Suits(n)) continue;
            const SCALE_RCD* s = ScaleRcd(n);
            char b[260];
            std::snprintf(b, sizeof b, "S%d: %s", n, s->name ? s->name : "");
            l.AddString(b, n);
            if (n == scale_) sel = l.GetCount() - 1;
        }
        l.Enable(true);
        // The chosen scale stays when it is listed, else the first one.
        if (sel < 0 && l.GetCount() > 0) sel = 0;
        l.SetCurSel(sel);
        // scale_ follows what the list shows. A scale that does not suit the kind is replaced by
        // the first listed one, and an empty list gives 0, which OnOK refuses outside select mode.
        scale_ = sel >= 0 ? int16_t(l.GetItemData(sel)) : 0;
    }
    for (int id : {kNewScale, kModScale, kCopyScale})
        ShowItem(id, scales && !opt_[2]);
    // An entry style depends on the scale behind the link, so the style buttons wait for a known
    // scale, and the pattern button also needs that scale to have a pattern text.
    if (kind_ == LINK_WELCOME_ACCESS) {
        const int known = KnownScale();
        EnableItem(kPlain, known > 0);
        EnableItem(kTick, known > 0);
        EnableItem(kPattern, known > 0 && HasPattern(known));
    }
    filling_ = false;
}

void CDocDlg_AssignQu::SetMode(int mode) {
    if (filling_ || !rec_) return;
    mode_ = int16_t(mode);
    const bool welcomeSide = kind_ >= LINK_WELCOME_ACCESS && kind_ <= LINK_SESSION3;
    if (welcomeSide)
        rec_->accessFlags =
            mode == kCreateNew ? rec_->accessFlags | kNewQstBit : rec_->accessFlags & ~kNewQstBit;
    FillList();
}

// Mode 1 starts from no scale, 2 edits the chosen one in place and 5 copies it.
void CDocDlg_AssignQu::ScaleButton(int mode) {
    if (mode == 2) {
        const SCALE_RCD* s = ScaleRcd(scale_);
        // Built-in scales, numbered up to kScBuiltInCount, and protected ones must not be edited
        // in place.
        if (!s || scale_ <= kScBuiltInCount || (s->flags & kScProtected)) return;
    }
    if (mode == 5 && !ScaleRcd(scale_)) return;
    const int n = Scale_RunEditDlg(this, mode, mode == 1 ? 0 : scale_);
    // A new or copied scale becomes the chosen one. Editing in place keeps the number, but
    // FillList may still move to another scale if the edited one no longer suits.
    if (n > 0 && mode != 2) scale_ = int16_t(n);
    FillList();
}

void CDocDlg_AssignQu::OnOK() {
    if (!rec_) return EndDialog(pui::kIdCancel);
    const bool select = IsItemChecked(kExisting) == 1;
    const QST_RCD* chosen =
        qst_ > 0 && qst_ <= Qst_Count(Store()) ? Qst_Get(Store(), qst_) : nullptr;
    // Select mode needs a question that exists and whose scale suits the kind; the other two modes
    // need a scale. On failure the dialog stays open and the record gets no link.
    if ((select && (!chosen || !Suits(chosen->scale))) || (!select && scale_ <= 0)) {
        pui::MessageBox(this, "No question or scale selected for linkage.", "Link Question",
                        pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    // Welcome and session links store either the question or the scale and set the other to 0, so
    // a reader can tell the two cases apart.
    const int16_t q = select ? qst_ : 0;
    const int16_t s = select ? 0 : scale_;
    int16_t *pq = nullptr, *ps = nullptr;
    int shift = -1;
    Pair(&pq, &ps, &shift);
    // The new-question bit follows the mode the dialog closes with, also
    // when the mode it opened with was never clicked.
    if (kind_ >= LINK_WELCOME_ACCESS && kind_ <= LINK_SESSION3)
        rec_->accessFlags =
            mode_ == kCreateNew ? rec_->accessFlags | kNewQstBit : rec_->accessFlags & ~kNewQstBit;
    if (kind_ == LINK_WELCOME_ACCESS) {
        *pq = q;
        *ps = s;
        // Style 3 is the plain box. It stays in force when option1 is set, since the style buttons
        // are hidden then.
        int style = 3;
        if (!opt_[0]) {
            if (IsItemChecked(kTick) == 1) {
                style = 16;
            } else if (IsItemChecked(kPattern) == 1) {
                const int known = select ? KnownScale() : s;
                // A pattern style needs a pattern. If the scale chosen last has none, the tick
                // style is stored instead.
                style = HasPattern(known) ? 15 : 16;
            }
        }
        rec_->accessFlags = uint16_t((rec_->accessFlags & ~(0x1Fu << 3)) | (uint32_t(style) << 3));
    } else if (shift >= 0) {
        *pq = mode_ == kCreateNew ? 0 : qst_;
        *ps = mode_ == kCreateNew ? scale_ : 0;
        // Only the two bits of this login change. With loginLinks 1, shift 2 and mode 2 the result
        // is 1 | (2 << 2) = 9, and the first pair keeps its mode.
        rec_->loginLinks =
            uint16_t((rec_->loginLinks & ~(3u << shift)) | (uint32_t(mode_ & 3) << shift));
    } else if (pq && ps) {
        *pq = q;
        *ps = s;
    }
    EndDialog(pui::kIdOk);
}
