/*
 * Runs the program's modal message box and gives dialogs shared helpers for controls, wizard
 * buttons, list entries and question marks. Dlg_MsgBox checks the style, builds a MsgRequest and
 * hands it to CMsgBoxDlg, whose init step lays out the buttons and whose click handler ends the
 * dialog with the answer. Many helpers first pass their own source code to Enter and send refused
 * input to Report; both go to the one registered utility object. The Edit_ functions keep no state
 * here: the marks live in the caller's QST_EDIT_MARKS, where number n is stored as bit n - 1.
 */
#include "appstate/dlg_helpers.h"

#include "util/vc_internal.h"
#include "util/wins.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Source codes that tell the utility object which routine is entered or reports an error.
enum : uint16_t {
    kSrcMsgBox = 0x0110,
    kSrcMsgBoxDlg = 0x0111,
    kSrcMsgBoxSetup = 0x0112,
    kSrcMsgBoxPlace = 0x0113,
    kSrcCenter = 0x010B,
    kSrcEnableRange = 0x010D,
    kSrcShowRange = 0x010F,
    kSrcNextMarked = 0x0217,
    kSrcMarkQst = 0x0218,
    kSrcFontUnits = 0x0227,
    kSrcCheckRadio = 0x0229,
    kSrcFitLen = 0x0231,
    kSrcComboSel = 0x0234,
    kSrcDrawBitmap = 0x0235,
};
enum : uint16_t { kErrNotWindow = 0x8030, kErrBadStyle = 0x8033, kErrTooLong = 0x8051 };

MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered();
}

// Without a registered utility object the answer is true, so the helpers still work then; on false
// the caller returns at once with its neutral result.
bool Enter(uint16_t src) {
    MORVELL_UTIL* u = U();
    return !u || vc::Enter(u, src);
}

void Report(uint16_t src, uint16_t err) {
    if (MORVELL_UTIL* u = U()) u->_ErrStat_report(src, err);
}

// A text or a string id (small number) of the string tables.
std::string TextOrId(const char* p, bool isId) {
    // With isId set the pointer is no address but carries the string number itself, so it must not
    // be dereferenced.
    if (isId) return pui::LoadString(int(reinterpret_cast<uintptr_t>(p)));
    return p ? std::string(p) : std::string();
}

// The message box request, kept for the one box that can be open.
struct MsgRequest {
    uint16_t style;
    uint16_t helpTopic;
    std::string caption; // at most 126 characters
    std::string text;    // at most 511 characters
};

class CMsgBoxDlg : public pui::Dialog {
public:
    // The dialog keeps only a reference to the request, so the request must outlive it; Dlg_MsgBox
    // holds it as a local until DoModal has returned.
    CMsgBoxDlg(pui::Wnd* owner, const MsgRequest& r) : Dialog(5001, owner), req(r) {
        OnRange(pui::Notify::Clicked, pui::kIdOk, pui::kIdNo, [this](const pui::Event& e) {
            // Cancel and OK from the keyboard need not match a button of this set, so they go
            // through OnCancel and OnOK; a real click answers with its own id.
            if (e.id == pui::kIdCancel && e.value == pui::kFromKeyboard)
                OnCancel();
            else if (e.id == pui::kIdOk && e.value == pui::kFromKeyboard)
                OnOK();
            else
                EndDialog(e.id);
            return intptr_t(0);
        });
        // Help leaves the box open: no EndDialog here, so the user still has to answer.
        On(pui::Notify::Clicked, DLG_ID_HELP, [this] { pui::ShowHelpTopic(req.helpTopic); });
    }
    const MsgRequest& req;

    void Describe(pui::Request& r) const override {
        Dialog::Describe(r);
        r.icon = req.style & 0xF0;
    }

protected:
    bool OnInitDialog() override {
        if (!Enter(kSrcMsgBoxSetup)) return true;
        CenterOnScreen();
        SetText(req.caption);
        SetItemText(5012, req.text);
        Item(5011).SetImage(pui::StandardIcon(req.style & 0xF0));
        std::vector<int> ids = pui::MessageBoxButtons(req.style);
        // Help goes last, so the set's own buttons keep the positions that the default-button bits
        // count.
        if (req.helpTopic) ids.push_back(DLG_ID_HELP);
        Place(ids);
        // Style bit 0x200 picks the third button, 0x100 the second, neither the first. A
        // two-button set with a help topic and 0x200 therefore starts on Help.
        size_t def = (req.style & 0x200) ? 2 : (req.style & 0x100) ? 1 : 0;
        if (def < ids.size()) {
            SetDefID(ids[def]);
            GotoItem(ids[def]);
        }
        return false; // the focus is set
    }
    // The Cancel key and the close box answer as the set says.
    void OnCancel() override { EndDialog(pui::MessageBoxCancelAnswer(req.style)); }
    // Enter presses the default button.
    void OnOK() override {
        if (GetDefID()) Press(GetDefID());
    }

private:
    // The buttons of the set on their line about the centre of the box.
    void Place(const std::vector<int>& ids) {
        if (!Enter(kSrcMsgBoxPlace)) return;
        int n = int(ids.size());
        // The first button's width is used for all, with 6 units between neighbours. For three
        // buttons with w = 50 and c = 150 the left edges are 69, 125 and 181.
        pui::Rect first = Item(ids[0]).GetRect();
        int w = first.Width(), c = ClientRect().Width() / 2;
        std::vector<int> xs;
        switch (n) {
        case 1:
            xs = {c - w / 2};
            break;
        case 2:
            xs = {c - w - 3, c + 3};
            break;
        case 3:
            xs = {c - w / 2 - w - 6, c - w / 2, c + w / 2 + 6};
            break;
        default:
            xs = {c - 2 * w - 9, c - w - 3, c + 3, c + w + 9};
            break;
        }
        for (int i = 0; i < n && i < 4; ++i) {
            pui::Control& b = Item(ids[i]);
            pui::Rect r = b.GetRect();
            b.Move({xs[i], r.top, xs[i] + w, r.bottom});
            b.Show(true);
            b.Enable(true);
        }
    }
};

// Bit n counts from 0, lowest bit of each byte first: n = 12 is byte 1, bit 4.
int Bit(const uint8_t* bits, int n) {
    return (bits[n >> 3] >> (n & 7)) & 1;
}

} // namespace

int Dlg_MsgBox(pui::Wnd* owner, uint16_t helpTopic, const char* text, const char* caption,
               uint16_t style, ...) {
    if (!Enter(kSrcMsgBox)) return 0;
    if (!pui::IsWindow(owner)) {
        Report(kSrcMsgBox, kErrNotWindow);
        return 0;
    }
    // Accepts button sets 0 to 5, icons up to 0x40 and the first three default positions. The
    // string id bits 0x4000 and 0x8000 lie outside these masks.
    if ((style & 0x0F) > 5 || (style & 0xF0) > 0x40 || (style & 0xF00) > 0x200) {
        Report(kSrcMsgBox, kErrBadStyle);
        return 0;
    }
    MsgRequest req;
    req.style = style;
    req.helpTopic = helpTopic;
    // A long caption is cut without an error, unlike a filled text that is too long, which refuses
    // the whole box.
    req.caption = TextOrId(caption, style & DLG_MB_CAPTION_ID).substr(0, 126);
    std::string format = TextOrId(text, style & DLG_MB_TEXT_ID).substr(0, 510);
    char buf[1024];
    va_list ap;
    va_start(ap, style);
    int n = std::vsnprintf(buf, sizeof buf, format.c_str(), ap);
    va_end(ap);
    // vsnprintf returns the full length even when it had to cut, so this test also ensures that
    // buf holds the complete text before it is copied.
    if (n < 0 || n > 511) {
        Report(kSrcMsgBox, kErrTooLong);
        return 0;
    }
    req.text.assign(buf, size_t(n));
    CMsgBoxDlg dlg(owner, req);
    int answer = dlg.DoModal();
    if (answer < 0) Report(kSrcMsgBoxDlg, 0x8010); // the template is missing
    if (MORVELL_UTIL* u = U()) vc::Leave(u, kSrcMsgBox);
    // A failed dialog gives 0, the same answer as a refused request, so callers need to test for
    // one value only.
    return answer < 0 ? 0 : answer;
}

void Dlg_CenterOnScreen(pui::Wnd* w) {
    if (!Enter(kSrcCenter) || !w) return;
    w->CenterOnScreen();
}

void Dlg_EnableItemRange(pui::Dialog* dlg, int first, int last, int flag) {
    if (!Enter(kSrcEnableRange) || !dlg) return;
    for (int id = first; id <= last; ++id)
        if (pui::Control* c = dlg->FindItem(id))
            if (c->IsEnabled() != (flag != 0)) c->Enable(flag != 0);
}

// Chains the found items behind the item "after", each following the one before; missing ids are
// skipped. With after 10 and range 20 to 22 without 21, item 20 follows 10 and 22 follows 20. The
// result is last, even if that item is missing.
int Dlg_ShowItemRange(pui::Dialog* dlg, int after, int first, int last, int flag) {
    if (!Enter(kSrcShowRange) || !dlg) return 0;
    pui::Control* prev = dlg->FindItem(after);
    for (int id = first; id <= last; ++id)
        if (pui::Control* c = dlg->FindItem(id)) {
            c->PlaceAfter(prev);
            c->Show(flag != 0);
            c->Enable(flag != 0);
            prev = c;
        }
    return last;
}

// length counts characters without the terminator, so buffer must hold length + 1 bytes. An
// invalid window or a length below 1 gives an empty text.
void Dlg_GetWndText(pui::Wnd* w, char* buffer, int length) {
    if (!buffer) return;
    if (!pui::IsWindow(w) || length < 1) {
        buffer[0] = 0;
        return;
    }
    std::string t = w->GetText();
    size_t n = std::min(t.size(), size_t(length));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = 0;
}

void Dlg_DrawBitmapItem(pui::Dialog* dlg, int item, int bitmapId, int) {
    if (!Enter(kSrcDrawBitmap)) return;
    // The resources hold no bitmaps yet: every request is one that cannot be
    // loaded (or names no dialog or item), as the caller is told.
    (void)dlg;
    (void)item;
    (void)bitmapId;
    Report(kSrcDrawBitmap, MVERR_RANGE);
}

void Dlg_ShowWizFinish(pui::PropertySheet* sheet) {
    if (!sheet) return;
    pui::Control& back = sheet->Item(pui::kIdWizBack);
    pui::Control& next = sheet->Item(pui::kIdWizNext);
    // Moving Back and Next left by the distance from Next to Cancel clears Next's old place. The
    // distance is measured from the current positions, so a repeated call would move both further.
    int d = sheet->Item(pui::kIdCancel).GetRect().left - next.GetRect().left;
    for (pui::Control* c : {&back, &next}) {
        pui::Rect r = c->GetRect();
        c->Move({r.left - d, r.top, r.right - d, r.bottom});
    }
    sheet->ShowFinish(true);
}

void Dlg_EnableWizButtons(pui::PropertySheet* sheet, int back, int next, int finish) {
    if (!sheet) return;
    sheet->Item(pui::kIdWizBack).Enable(back != 0);
    sheet->Item(pui::kIdWizNext).Enable(next != 0);
    sheet->Item(pui::kIdWizFinish).Enable(finish != 0);
}

void Dlg_HideApplyButton(pui::PropertySheet* sheet) {
    if (sheet) sheet->HideApplyButton();
}

void Dlg_MakeCloseOnly(pui::TopWnd* w) {
    if (!w) return;
    pui::Control& apply = w->Item(pui::kIdApply);
    // OK takes over Apply's place but keeps its id, so the button now reading "Close" still acts
    // as OK.
    pui::Rect place = apply.GetRect();
    apply.Show(false);
    w->Item(pui::kIdCancel).Show(false);
    pui::Control& ok = w->Item(pui::kIdOk);
    ok.Move(place);
    ok.SetText("Close");
}

int Dlg_FitItemTextLen(int count, int wanted) {
    if (!Enter(kSrcFitLen)) return 0;
    if (wanted < 10 || wanted > 1000) {
        Report(kSrcFitLen, MVERR_RANGE);
        return 0;
    }
    // A whole list stays under 60000 characters.
    if (count > 5 && 60000 / count < wanted) wanted = 60000 / count;
    return wanted;
}

void Dlg_GetFontUnits(pui::Wnd* w, void* font, int* horizontal, int* vertical) {
    if (!Enter(kSrcFontUnits)) return;
    int x = 0, y = 0;
    if (pui::IsWindow(w)) {
        // Fonts other than the dialog font have no handles in this layer.
        (void)font;
        pui::DialogBaseUnits(x, y);
    }
    // On failure the outputs stay as they were, so callers should set them beforehand.
    if (!x || !y) {
        Report(kSrcFontUnits, MVERR_DATA);
        return;
    }
    if (horizontal) *horizontal = x;
    if (vertical) *vertical = y;
}

void Dlg_CheckRadioInRange(pui::Dialog* dlg, int first, int last, int check) {
    if (!Enter(kSrcCheckRadio) || !dlg) return;
    dlg->CheckRadio(first, last, check);
}

void Dlg_RepaintChildren(pui::Wnd* w) {
    // The cast gives null for a null window or one that is not a dialog, and nothing is repainted.
    if (auto* d = dynamic_cast<pui::Dialog*>(w))
        for (pui::Control* c : d->Controls())
            c->Invalidate();
}

namespace {
void SetEntryText(pui::Control* c, int index, const char* text) {
    if (!c || !text || index < 0 || index >= c->GetCount()) return;
    if (c->GetItemText(index) == text) return;
    c->SetItemText(index, text); // keeps the entry's data and selection
}
} // namespace

void Dlg_SetComboItemText(pui::Control* combo, int index, const char* text) {
    SetEntryText(combo, index, text);
}

void Dlg_SetListItemText(pui::Control* list, int index, const char* text) {
    SetEntryText(list, index, text);
}

intptr_t Dlg_GetComboSelData(pui::Control* combo) {
    if (!Enter(kSrcComboSel)) return 0;
    if (!combo || combo->IsNull()) {
        Report(kSrcComboSel, MVERR_RANGE);
        return 0;
    }
    int sel = combo->GetCurSel();
    // No selection gives 0 without a report, which a caller cannot tell from an entry whose data
    // is 0.
    return sel < 0 ? 0 : combo->GetItemData(sel);
}

uint16_t Dlg_GetComboItemRef(uint16_t* out, pui::Control* combo) {
    uint16_t v = 0;
    if (combo && !combo->IsNull()) {
        int sel = combo->GetCurSel();
        // Only the low 16 bits of the entry's data are kept: 0x12345 becomes 0x2345. Unlike
        // Dlg_GetComboSelData, a missing combo is not reported.
        if (sel >= 0) v = uint16_t(combo->GetItemData(sel));
    }
    if (out) *out = v;
    return v;
}

void App_CopyTextToClip(const char* text) {
    if (!text || !*text) return;
    pui::ClipData data;
    data.SetText(text);
    pui::ClipboardSet(data);
}

// With only set, the answer is 1 just when item is the sole property marked; otherwise its own bit
// decides. Items run from 1 to 200, and others give 0.
int Edit_PropMaskTest(const QST_EDIT_MARKS* set, int item, int only) {
    if (!set || item < 1 || item > 200) return 0;
    int n = item - 1;
    if (!Bit(set->propMask, n)) return 0;
    if (!only) return 1;
    for (int i = 0; i < 200; ++i)
        if (i != n && Bit(set->propMask, i)) return 0;
    return 1;
}

void Edit_PropMaskFill(QST_EDIT_MARKS* set, int flag) {
    // 25 bytes are exactly the 200 property bits; the field's 26th byte is left alone.
    if (set) std::memset(set->propMask, flag ? 0xFF : 0, 25);
}

void Edit_PropMaskClear(QST_EDIT_MARKS* set, int item) {
    if (!set || item < 1 || item > 200) return;
    set->propMask[(item - 1) >> 3] &= uint8_t(~(1u << ((item - 1) & 7)));
}

void Edit_PropMaskSave(QST_EDIT_MARKS* set) {
    if (set) std::memcpy(set->savedMask, set->propMask, sizeof set->propMask);
}

// Brings back the mask of the last Edit_PropMaskSave, so a save must come first.
void Edit_PropMaskRestore(QST_EDIT_MARKS* set) {
    if (set) std::memcpy(set->propMask, set->savedMask, sizeof set->propMask);
}

void Edit_MarkQst(QST_EDIT_MARKS* set, int question) {
    if (!Enter(kSrcMarkQst) || !set) return;
    if (question < 1 || question > 2000) {
        Report(kSrcMarkQst, MVERR_RANGE);
        return;
    }
    int n = question - 1;
    set->qstMarks[n >> 3] |= uint8_t(1u << (n & 7));
    // lowMark 0 means that nothing is marked yet, which works because questions start at 1. Both
    // limits only widen here, and Edit_NextMarkedQst relies on each being a marked question.
    if (set->lowMark == 0 || question < set->lowMark) set->lowMark = question;
    if (question > set->highMark) set->highMark = question;
}

// Gives the first marked question after start, or 0 when there is none, so a walk begins at 0 and
// feeds each answer back. With 3, 7 and 12 marked it yields 3, 7, 12, then 0.
int Edit_NextMarkedQst(const QST_EDIT_MARKS* set, int start) {
    if (!Enter(kSrcNextMarked) || !set || set->lowMark == 0) return 0;
    if (start < set->lowMark) return set->lowMark;
    // The scan stops short of highMark, which is known to be marked and is returned below without
    // testing its bit.
    for (int q = start + 1; q < set->highMark; ++q)
        if (Bit(set->qstMarks, q - 1)) return q;
    return start < set->highMark ? set->highMark : 0;
}
