// The text style dialog.
#include "editing/txsty_dlg.h"

#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "platform/paint/dib.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/project.h"
#include "project/undo.h"
#include "report/edit_kinds.h"
#include "tiles/txsty.h"
#include "util/paint.h"
#include "util/vellcore.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Item data of the face list: the file face (bits 0-9), the system face
// (bits 10-19), missing on this system (bit 20), outside the target
// system's faces (bit 21).
constexpr intptr_t kFileFaceMask = 0x3FF;
// The file face needs no shift; the system face is read by shifting first and then applying the
// same ten-bit mask, so a data value of 5 << 10 means system face 5 with no file face.
constexpr int kSysFaceShift = 10;
constexpr intptr_t kMissingHere = intptr_t(1) << 20;
constexpr intptr_t kMissingOnTarget = intptr_t(1) << 21;

// Twenty twips make a point. Both limits are inclusive wherever this file tests them, so 80 and
// 1440 are still drawn as real samples.
constexpr int kMinTwips = 80;   // 4 points
constexpr int kMaxTwips = 1440; // 72 points
// Counted in bytes of the stored string. The limit is applied when the dialog fills the name field
// and once more on OK.
constexpr int kNameChars = 25;

constexpr int kStrNoFont = 22100;
constexpr int kStrBadSize = 22101;

// Null without an open project, so callers test the result before they use the list.
DOC_LIST* Docs() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
}

TXSTY_LIST* Styles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

uint32_t Bit(int prop) {
    return 1u << prop;
}

// The face list control as the utility library's list filler sees it.
class FaceList : public MV_LISTCTL {
public:
    // Keeps a reference to the control, so an adapter must not outlive it; OnInitDialog uses one
    // as a local for the length of the fill.
    explicit FaceList(pui::Control& c) : c_(c) {}
    void ResetContent() override { c_.ResetContent(); }
    int AddString(const char* text, intptr_t data) override { return c_.AddString(text, data); }
    // Compares without regard to case and returns the first match in list order, or -1. An empty
    // text matches the first item of a list that has one.
    int FindStringPrefix(const char* text) override {
        const size_t n = std::strlen(text);
        for (int i = 0, count = c_.GetCount(); i < count; ++i)
            if (strncasecmp(c_.GetItemText(i).c_str(), text, n) == 0) return i;
        return -1;
    }
    int GetCount() override { return c_.GetCount(); }
    intptr_t GetItemData(int index) override { return c_.GetItemData(index); }
    void SetCurSel(int index) override { c_.SetCurSel(index); }

private:
    pui::Control& c_;
};

// A 24-bit packed DIB (rows bottom first) as the layer's picture.
pui::Image ImageOf(const std::vector<uint8_t>& dib) {
    pui::Image img;
    // Forty bytes is the size of the plain DIB header. Anything shorter has no header to read, and
    // the empty picture tells PaintSample to leave the control as it is.
    if (dib.size() < 40) return img;
    ppaint::DibHeader head;
    ppaint::ReadDibHeader(dib.data(), &head);
    const int32_t w = head.width;
    const int32_t h = head.height;
    const int bits = head.bitCount;
    // DIB rows are padded to four bytes: a width of 5 needs 15 bytes and takes (120 + 31) / 32 * 4
    // = 16. A negative width counts as 0 here so the unsigned arithmetic cannot wrap before the
    // check below rejects it.
    const size_t row = ((size_t(w > 0 ? w : 0) * 24 + 31) / 32) * 4;
    const int height = h < 0 ? -h : h;
    // Checks that the header and all rows fit into the buffer before any pixel is read, since the
    // loops below index it without further tests.
    if (bits != 24 || w <= 0 || height == 0 || 40 + row * size_t(height) > dib.size()) return img;
    img.width = w;
    img.height = height;
    img.argb.resize(size_t(w) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first: of 10 rows, picture row 0 is
        // read from stored row 9. A negative height marks rows stored top first, which are taken
        // in order.
        const uint8_t* src = dib.data() + 40 + row * size_t(h < 0 ? y : height - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = src + 3 * x;
            // The file order is blue, green, red; the picture wants ARGB, and the alpha is forced
            // to opaque because 24-bit data has none.
            img.argb[size_t(y) * size_t(w) + size_t(x)] =
                0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }
    return img;
}

// The HTML note of a size: "(perl default size 3)", "(perl size 2 as -1)"
// or "(perl size 7 as +4)", with "; ASP 16px" before the parenthesis closes
// for a size the dialog accepts.
std::string HtmlNote(int twips) {
    // Sizes are told relative to 3. Below it the difference is negative and %d prints its own
    // minus sign; above it the format adds the plus.
    const int h = TxSty_TwipsToHtmlSize(twips);
    char text[80];
    if (h == 3)
        std::snprintf(text, sizeof text, "(perl default size 3");
    else
        std::snprintf(text, sizeof text, h < 4 ? "(perl size %d as %d" : "(perl size %d as +%d", h,
                      h - 3);
    std::string note = text;
    if (twips >= kMinTwips && twips <= kMaxTwips) {
        std::snprintf(text, sizeof text, "; ASP %dpx", TxSty_TwipsToPixels(twips));
        note += text;
    }
    return note + ")";
}

} // namespace

CTxStyDlg::CTxStyDlg(pui::Wnd* parent) : pui::Dialog(kDlgId, parent) {
    // The handlers for all three boxes share one body. The id is captured by value because the
    // loop variable is gone when a click arrives.
    for (int id : {kBold, kItalic, kUnderline})
        On(pui::Notify::Clicked, id, [this, id] {
            SetFlag(id, id == kBold ? TXSTY_BOLD : id == kItalic ? TXSTY_ITALIC : TXSTY_UNDERLINE);
        });
    On(pui::Notify::SelChange, kColour, [this] {
        if (!initialised_ || !edit_) return;
        edit_->style.colour = Item(kColour).GetColour();
        PaintSample();
    });
    // A new face only repaints the sample here. The choice is written into the style in OnOK,
    // which reads the list's selection again.
    On(pui::Notify::SelChange, kFace, [this] {
        if (initialised_) PaintSample();
    });
    On(pui::Notify::Changed, kHeight, [this] { OnHeightChanged(); });
}

CTxStyDlg::~CTxStyDlg() {
    // OnDestroy may have released the edit set already; the test on edit_ covers both orders, and
    // relies on the free call clearing the pointer it is given by address.
    if (edit_) TxSty_EditFree(Styles(), &edit_);
}

// The steps build on each other: the old edit set is released before a new one is begun, and the
// document is looked up first because its kind decides the web argument. Run this before DoModal,
// since OnInitDialog refuses to open without an edit set.
bool CTxStyDlg::Begin(int mode, int style, int doc) {
    initialised_ = false;
    committed_ = false;
    mode_ = mode;
    source_ = style;
    DOC_LIST* l = Docs();
    // A number outside 1 to the list's count, including the default 0, gives no document, and the
    // face list is then filled without a document's face preferences.
    doc_ = l && doc >= 1 && doc <= l->count ? Proj_GetDoc(l, doc) : nullptr;
    if (edit_) TxSty_EditFree(Styles(), &edit_);
    // A web questionnaire keeps its styles' faces and sizes.
    const int web = Doc_Kind(doc_) == DOC_QSTNR && Doc_WebSettings(doc_) ? 1 : 0;
    // The mode is passed by address and may come back changed, which is why Style_RunEditDlg asks
    // Mode() and not its own argument.
    TxSty_EditBegin(Styles(), &edit_, &mode_, style, web);
    if (!edit_) return false;
    // Copied out now because Target() is asked after the commit, when the edit set is no longer at
    // hand.
    target_ = edit_->target;
    return true;
}

int CTxStyDlg::WorkingSize() const {
    return edit_ ? edit_->style.size : 0;
}

// Fills the controls from the working style. Filling them can raise the same notifications as the
// user does, so initialised_ stays false until the end and the handlers ignore what arrives
// before.
bool CTxStyDlg::OnInitDialog() {
    if (!edit_) return false;
    TXSTY_RCD& s = edit_->style;
    char text[80];
    if (mode_ == 1)
        std::snprintf(text, sizeof text, "New Style %d", target_);
    else if (mode_ == 2)
        std::snprintf(text, sizeof text, "Editing Style %d", target_);
    else
        std::snprintf(text, sizeof text, "Copy of Style %d into %d", source_, target_);
    SetItemText(kTitle, text);

    std::string name = s.name ? s.name : "";
    if (name.size() > size_t(kNameChars)) name.resize(kNameChars);
    Item(kName).SetLimit(kNameChars);
    SetItemText(kName, name);
    // Each property bit decides whether the matching control can be changed; a control without its
    // bit still shows the value but is disabled.
    const uint32_t m = edit_->propMask;
    EnableItem(kName, (m & Bit(TXSTY_PROP_NAME)) != 0);

    FaceList faces(Item(kFace));
    App_GetUtil()->LoadSysFaceStyList(&faces, doc_ ? &doc_->faces : nullptr, s.face);
    EnableItem(kFace, (m & Bit(TXSTY_PROP_FACE)) != 0);

    Item(kSpin).SetRange(kMinTwips / 20, kMaxTwips / 20);
    // The spin control counts whole points, rounded to the nearest: 230 twips become (230 + 10) /
    // 20 = 12. The text is then replaced by the exact 11.5, which has to happen after SetPos.
    Item(kSpin).SetPos((s.size + 10) / 20);
    if (s.size % 20 != 0) {
        std::snprintf(text, sizeof text, "%.1f", s.size / 20.0);
        SetItemText(kHeight, text);
    }
    const bool sized = (m & Bit(TXSTY_PROP_SIZE)) != 0;
    EnableItem(kHeight, sized);
    EnableItem(kSpin, sized);

    CheckItem(kBold, (s.flags & TXSTY_BOLD) ? 1 : 0);
    CheckItem(kItalic, (s.flags & TXSTY_ITALIC) ? 1 : 0);
    CheckItem(kUnderline, (s.flags & TXSTY_UNDERLINE) ? 1 : 0);
    Item(kColour).SetColour(s.colour);
    initialised_ = true;
    PaintSample();
    return true;
}

void CTxStyDlg::SetFlag(int id, uint32_t bit) {
    if (!initialised_ || !edit_) return;
    if (IsItemChecked(id))
        edit_->style.flags |= bit;
    else
        edit_->style.flags &= ~bit;
    PaintSample();
}

// Text that does not parse as a finite number, such as a field emptied while typing, leaves the
// last good size in place. Otherwise 11.5 points are stored as 230 twips.
void CTxStyDlg::OnHeightChanged() {
    if (!initialised_ || !edit_) return;
    double points = 0;
    if (std::sscanf(GetItemText(kHeight).c_str(), "%lf", &points) == 1 && std::isfinite(points)) {
        // Kept within what the record holds; the check on OK refuses what
        // lies outside 4 to 72 points.
        double twips = std::round(points * 20);
        // The clamp comes before the cast, because converting a value outside the range of int16_t
        // would not keep it.
        if (twips < 0) twips = 0;
        if (twips > 32767) twips = 32767;
        edit_->style.size = int16_t(twips);
    }
    PaintSample();
}

// Draws the sample into a memory bitmap and hands it to the control as a picture. It reads the
// working style, so a handler must store its change first and call this afterwards.
void CTxStyDlg::PaintSample() {
    if (!edit_) return;
    pui::Control& face = Item(kFace);
    const int sel = face.GetCurSel();
    const int s = edit_->style.size;
    std::string text;
    int size = s;
    if (s < kMinTwips) {
        text = "Under 4 points";
        // An out-of-range size is replaced by a message at a fixed readable size (11 points here,
        // 10 below), as the real one could not be shown sensibly.
        size = 220;
    } else if (s > kMaxTwips) {
        text = "Over 72 points";
        size = 200;
    } else {
        intptr_t data = sel >= 0 ? face.GetItemData(sel) : 0;
        // When both bits are set the target system's message wins.
        text = (data & kMissingOnTarget) ? "Face not on target system"
               : (data & kMissingHere)   ? "Face not on this system"
                                         : "AaBbCc 123";
    }
    // The note depends on the size alone, so it is refreshed before the return that a missing face
    // selection causes.
    SetItemText(kHtmlNote, HtmlNote(s));
    if (sel < 0) return;
    sampleText_ = text;
    sampleSize_ = size;

    // The sample's place as the template lays it out (the control may not
    // have its size yet while the dialog opens), less a pixel each side.
    pui::Control& area = Item(kSample);
    const pui::TemplateControl* tc = Template() ? Template()->Find(kSample) : nullptr;
    pui::Rect r = tc ? pui::DluToPixels(tc->rect) : area.ClientRect();
    const int w = r.Width() - 2, h = r.Height() - 2;
    if (w < 1 || h < 1) return;
    MORVELL_UTIL* u = App_GetUtil();
    // Remembers how many errors were there before, so that the loop at the end takes back just
    // those added by the drawing.
    const int depth = u->ErrStat_HowMany();
    const int sysFace = int((face.GetItemData(sel) >> kSysFaceShift) & kFileFaceMask);
    HDC dc = nullptr;
    u->m_HdcTrack.CreateCompatible(nullptr, &dc);
    if (!dc) return;
    HBITMAP bmp = MvGdi_CreateBitmap(w, h, 0);
    HGDIOBJ prev = bmp ? MvGdi_SelectObject(dc, bmp) : nullptr;
    const int dpi = MvGdi_GetDeviceCaps(dc, kCapLogPixelsY);
    // The painter works in twips: 200 pixels at 96 dpi make 3000. The fallback to 96 guards the
    // division when the device reports no resolution.
    const int wTw = w * 1440 / (dpi > 0 ? dpi : 96), hTw = h * 1440 / (dpi > 0 ? dpi : 96);
    std::vector<uint8_t> dib;
    if (bmp) {
        // A new bitmap of the drawing layer is white: the sample's ground.
        PRINTPAINT p;
        int pw = 0, ph = 0;
        p.InitializeForBitmap(dc, dpi, doc_ ? &doc_->faces : nullptr, RECT{0, 0, wTw, hTw}, &pw,
                              &ph, nullptr);
        const TXSTY_RCD& st = edit_->style;
        // System face 0 means that the item has none, and -1 is passed in its place.
        p.SetFont(sysFace > 0 ? sysFace : -1, size, (st.flags & TXSTY_BOLD) != 0,
                  (st.flags & TXSTY_ITALIC) != 0, (st.flags & TXSTY_UNDERLINE) != 0, st.colour, 0,
                  0);
        // The top is set so that the text height is centred: a ground of 600 twips and a size of
        // 240 start it at 180.
        p.TextOutA(text.c_str(), POINT{wTw / 2, (hTw - size) / 2}, 1);
        p.EndJob();
        // The bitmap has to leave the device context before its bits are read and it is deleted,
        // as GDI requires.
        MvGdi_SelectObject(dc, prev);
        MvGdi_GetDibBytes(bmp, 24, 0, &dib);
        MvGdi_DeleteObject(bmp);
    }
    u->m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    // A sample that cannot be drawn is no fault of the style: what the
    // drawing reported is taken back.
    while (u->ErrStat_HowMany() > depth)
        u->ErrStat_Clear(0);
    pui::Image img = ImageOf(dib);
    if (!img.Empty()) area.SetImage(img);
}

// Moves name and face into the working style, validates it, and then pushes the undo step and
// commits. A problem shows its message and returns with the dialog open and the project unchanged.
void CTxStyDlg::OnOK() {
    if (!edit_) return EndDialog(pui::kIdCancel);
    std::string problem;
    if (initialised_) {
        pui::Control& face = Item(kFace);
        const int sel = face.GetCurSel();
        std::string name = GetItemText(kName);
        if (name.size() > size_t(kNameChars)) name.resize(kNameChars);
        // Strips blanks at both ends, so a name of blanks counts as empty. The cut to 25 comes
        // first, so blanks count towards the limit.
        const size_t b = name.find_first_not_of(' ');
        name = b == std::string::npos ? std::string()
                                      : name.substr(b, name.find_last_not_of(' ') - b + 1);
        if (sel < 0) {
            problem = "A typeface name must be selected.";
        } else if (name.empty()) {
            problem = "A name is required for the Text Style.";
        } else {
            MORVELL_UTIL* u = App_GetUtil();
            char* held = edit_->style.name;
            // The copy works on a local pointer, and whatever it holds afterwards is stored back
            // as the style's name.
            u->ShoStrCpy(&held, name.c_str());
            edit_->style.name = held;
            const intptr_t data = face.GetItemData(sel);
            int fileFace = int(data & kFileFaceMask);
            // The face is not in the file's own table yet: its number is asked for by the system
            // face's name, pitch and character set.
            if (!fileFace) {
                const int sys = int((data >> kSysFaceShift) & kFileFaceMask);
                const char* sysName = u->GetSysFaceName(sys);
                fileFace = sysName ? u->GetFileFaceNumber(sysName, u->GetSysFacePitchFamily(sys),
                                                          u->GetSysFaceCharSet(sys))
                                   : 0;
            }
            // If no number was found the style keeps its former face, and the validation below
            // judges that one.
            if (fileFace > 0) edit_->style.face = int16_t(fileFace);
        }
    }
    if (problem.empty()) {
        const int check = TxSty_EditValidate(Styles(), edit_);
        if (check == 1) problem = pui::LoadString(kStrNoFont);
        if (check == 2) problem = pui::LoadString(kStrBadSize);
    }
    if (!problem.empty()) {
        pui::MessageBox(this, problem, "Text Styles", pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    // The undo step must be taken before the commit, while the project still holds the old styles.
    Undo_Push(Undo_GetStack(), mode_ == 1   ? "Text Style Insert"
                               : mode_ == 2 ? "Text Style Edit"
                                            : "Text Style Copy");
    TxSty_EditCommit(Styles(), &edit_);
    // The dialog closes with OK either way, but a reported error keeps committed_ false, and
    // Style_RunEditDlg then returns 0.
    committed_ = App_GetUtil()->ErrStat_HowMany() == 0;
    EndDialog(pui::kIdOk);
}

void CTxStyDlg::OnDestroy() {
    if (edit_) TxSty_EditFree(Styles(), &edit_);
}

void CTxStyDlg::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

void Style_InstallEditor() {
    // The name argument is ignored, and with no document given the dialog runs with document 0.
    Edit_SetKindEditor(OBJ_TXSTY, [](pui::Wnd* parent, int mode, int n, const char*) {
        return Style_RunEditDlg(parent, mode, n);
    });
}

int Style_RunEditDlg(pui::Wnd* parent, int mode, int style, int doc) {
    CTxStyDlg dlg(parent);
    if (!dlg.Begin(mode, style, doc)) return 0;
    // Modes 1 and 5 add a style and so have to respect the limit; an edit does not. Returning here
    // is enough, because the dialog's destructor releases the edit set.
    if ((dlg.Mode() == 1 || dlg.Mode() == 5) &&
        App_CheckObjLimit(parent, OBJ_TXSTY, nullptr, nullptr))
        return 0;
    DOC_LIST* l = Docs();
    const int level = l ? Proj_BeginUpdate(l) : 0;
    dlg.DoModal();
    // Only a level that was really raised is ended, and with the same list pointer that began it.
    if (level) Proj_EndUpdate(l, level, parent, 0);
    return dlg.Committed() ? dlg.Target() : 0;
}
