/*
 * Runs the page that sets up the header or the footer of a web survey, one class serving both
 * through footer_. The radio buttons change the working record at once, through bit fields in its
 * flags, while typed text and well colours wait in the controls until Leave reads them.
 * OnSetActive fills the controls from the record, then ApplyRightRule, ShowForKind, FillStyles and
 * DrawProgress settle what is shown and enabled. While filling_ is set, the handlers that write to
 * the record do nothing, so filling is not taken for input. ApplyRightRule, FillStyles and
 * DrawProgress end by clearing filling_, so call them only outside a filling stretch.
 */
#include "publish_ui/docdlg_web.h"

#include "appstate/appglob.h"
#include "editing/docdlg_pages.h"
#include "editing/scale_util.h"
#include "platform/base/files.h"
#include "project/docsettings.h"
#include "project/hdrftr.h"
#include "project/webrpt_help.h"
#include "project/websettings.h"
#include "publish_ui/hdrftr_cell.h"
#include "publish_ui/web_picbox.h"
#include "questionnaire/numfmt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

enum : int {
    kNone = 4938,
    kCells = 4939,
    kHtml = 4940,
    kBgGroup = 4952,
    kTransparent = 4926,
    kCustom = 2233,
    kTiled = 2234,
    kWell = 3007,
    kFile = 2634,
    kBgBox = 4949,
    kBgLabel = 3729,
    kSpaceGroup = 4953,
    kLineGroup = 4991,
    kLine = 2673,
    kWeightLabel = 4993,
    kWeight = 4994,
    kLineWell = 4992,
    kHeightGroup = 4995,
    kHeightLabel = 4996,
    kHeight = 4954,
    kHeightNote = 4997,
    kHtmlBox = 4956,
    // Header
    kBarGroup = 5175,
    kBarStyleLabel = 5176,
    kBarStyle = 4790,
    kBarLabelLabel = 5177,
    kBarLabel = 5004,
    kBarSample = 4927,
    kBarLocLabel = 5178,
    kBelow = 4943,
    kInRight = 3388,
    // Footer
    kNumGroup = 5211,
    kNumLabel = 5212,
    kNumNone = 5001,
    kNumBelow = 5002,
    kNumInRight = 5003,
    kPowered = 5346,
};

// The index is the same as in the record's spaces array, so the order here decides which number
// goes to which edit box.
constexpr int kSpaceEdits[3] = {4955, 4957, 4958};
constexpr int kSpaceLabels[3] = {4959, 4960, 4962};
// These three tables run parallel to the record's cells array: full width, left, middle, right.
// Index 3 must stay the right cell, since RightRule and EditCell test for it by number.
constexpr int kCellGroups[4] = {4951, 2688, 2689, 2690};
constexpr int kCellBoxes[4] = {2640, 2641, 2642, 2643};
constexpr int kCellEdits[4] = {4944, 3316, 3317, 3318};
constexpr uint32_t kLineBit = 1u << 2, kPoweredBit = 1u << 13;
constexpr const char* kPickOne = "<pick one>";

// Bits 3 and 4 hold the background: 0 transparent, 1 own colour, 2 tiled picture. Flags of 0x11
// give kind 1 in the low bits and background 2. A value of 3 matches no radio button.
int BgKind(const WEB_HDRFTR* h) {
    return int((h->flags >> 3) & 3);
}
// Header and footer keep their location in separate three-bit fields, from bit 5 and bit 8. 0 is
// unset for the header and no number for the footer, 1 is below, 2 is in the right cell.
int Location(const WEB_HDRFTR* h, bool footer) {
    return footer ? int((h->flags >> 8) & 7) : int((h->flags >> 5) & 7);
}
// Clears the old three bits before setting the new ones, so the other flags survive. For a header,
// flags 0x21 with location 2 become 0x01 and then 0x41.
void SetLocation(WEB_HDRFTR* h, bool footer, int loc) {
    const int shift = footer ? 8 : 5;
    h->flags = (h->flags & ~(7u << shift)) | (uint32_t(loc & 7) << shift);
}
// A null cell and an unknown kind both count as empty (0), so a result of 1 (text) or 2 (picture)
// also proves that the pointer may be used.
int CellKind(const WEB_HDRFTR_CELL* c) {
    const int k = c ? int(c->flags & 7) : 0;
    return k > 2 ? 0 : k;
}

} // namespace

CDocDlg_HdrFtr_WX31::CDocDlg_HdrFtr_WX31(int templateId, CDocDlg* sheet, bool footer)
    : CDocDlg_WebPage(templateId, sheet), footer_(footer) {
    const int kinds[3] = {kNone, kCells, kHtml};
    for (int k = 0; k < 3; ++k)
        On(pui::Notify::Clicked, kinds[k], [this, k] {
            WEB_HDRFTR* h = Rec();
            if (filling_ || !h) return;
            // Only the two kind bits change. The cells and the HTML text stay in the record, so
            // cell contents are still there if the user switches away and back.
            if (Kind() != k) h->flags = (h->flags & ~3u) | uint32_t(k);
            ShowForKind();
        });
    // The handlers below outlive this array, so they capture a copy of it and not a reference.
    const int bgs[3] = {kTransparent, kCustom, kTiled};
    for (int b = 0; b < 3; ++b)
        On(pui::Notify::Clicked, bgs[b], [this, b, bgs] {
            WEB_HDRFTR* h = Rec();
            if (filling_ || !h) return;
            if (BgKind(h) != b) h->flags = (h->flags & ~(3u << 3)) | (uint32_t(b) << 3);
            // The colour well between the radios parts them: each is set here.
            CheckOnly({kTransparent, kCustom, kTiled}, bgs[b]);
            EnableItem(kWell, b == 1);
            RefreshBackground();
        });
    On(pui::Notify::Clicked, kFile, [this] {
        ChoosePicture(Picture());
        RefreshBackground();
    });
    On(pui::Notify::Clicked, kLine, [this] {
        WEB_HDRFTR* h = Rec();
        if (filling_ || !h) return;
        const bool on = IsItemChecked(kLine) == 1;
        h->flags = on ? h->flags | kLineBit : h->flags & ~kLineBit;
        EnableItem(kLineWell, on);
        EnableItem(kWeight, on);
    });
    // The button and the sample box of a cell both open the same editor.
    for (int i = 0; i < 4; ++i) {
        On(pui::Notify::Clicked, kCellEdits[i], [this, i] { EditCell(i); });
        On(pui::Notify::Clicked, kCellBoxes[i], [this, i] { EditCell(i); });
    }
    // Only the header has a progress bar, whose place is 1 or 2. The footer has a number instead,
    // which can also be switched off, so its radio buttons start at 0.
    if (!footer_) {
        On(pui::Notify::SelChange, kBarStyle, [this] {
            if (!filling_) StyleChosen();
        });
        for (int loc = 1; loc <= 2; ++loc)
            On(pui::Notify::Clicked, loc == 1 ? kBelow : kInRight, [this, loc] {
                if (!filling_ && Rec()) SetLocation(Rec(), false, loc);
            });
    } else {
        const int nums[3] = {kNumNone, kNumBelow, kNumInRight};
        for (int loc = 0; loc < 3; ++loc)
            On(pui::Notify::Clicked, nums[loc], [this, loc] {
                if (!filling_ && Rec()) SetLocation(Rec(), true, loc);
            });
    }
}

// Gives null when the document has no web settings or no such record. Callers test for that before
// they touch the record.
WEB_HDRFTR* CDocDlg_HdrFtr_WX31::Rec() const {
    WEB_SETTINGS* w = Web();
    return w ? (footer_ ? w->footer : w->header) : nullptr;
}

PICTURE* CDocDlg_HdrFtr_WX31::Picture() const {
    return sh_->WorkPicture(footer_ ? CDocDlg::kPicFooter : CDocDlg::kPicHeader);
}

// The unused value 3 reads as 0, so a record with it behaves as having no header or footer.
int CDocDlg_HdrFtr_WX31::Kind() const {
    const WEB_HDRFTR* h = Rec();
    const int k = h ? int(h->flags & 3) : 0;
    return k == 3 ? 0 : k;
}

// True when the right cell has content of its own, which leaves no room there for the progress bar
// or the number. It holds only for kind 1, as the cells do not count otherwise.
bool CDocDlg_HdrFtr_WX31::RightRule() const {
    const WEB_HDRFTR* h = Rec();
    return h && Kind() == 1 && CellKind(h->cells[3]) != 0;
}

bool CDocDlg_HdrFtr_WX31::OnInitDialog() {
    // The record is normalised before OnSetActive or a handler reads it.
    if (WEB_HDRFTR* h = Rec()) Doc_NormHdrFtr(h);
    // The passthrough box takes the place from the Background group's top
    // down to its own bottom right corner.
    const pui::Rect r = Item(kHtmlBox).GetRect();
    const pui::Rect g = Item(kBgGroup).GetRect();
    Item(kHtmlBox).Move(pui::Rect{r.left, g.top, r.right, r.bottom});
    // Leave cuts the text to this same length, so the two numbers must change together.
    Item(kHtmlBox).SetLimit(10000);
    if (!footer_) Item(kBarLabel).SetLimit(100);
    return true;
}

// Moves the bar or number from the right cell to below when that cell is in use, then shows the
// result. With location 2 and a text in the right cell, the record gets 1 and the "in right"
// button is greyed.
void CDocDlg_HdrFtr_WX31::ApplyRightRule() {
    WEB_HDRFTR* h = Rec();
    if (!h) return;
    const bool rule = RightRule();
    if (rule && Location(h, footer_) == 2) SetLocation(h, footer_, 1);
    // Read again, because the line above may just have changed it.
    const int loc = Location(h, footer_);
    filling_ = true;
    if (footer_) {
        EnableItem(kNumInRight, !rule);
        CheckItem(kNumNone, loc == 0 ? 1 : 0);
        CheckItem(kNumBelow, loc == 1 ? 1 : 0);
        CheckItem(kNumInRight, loc == 2 ? 1 : 0);
    } else {
        // Without a bar style there is nothing to place, so the header needs both a free right
        // cell and a style.
        EnableItem(kInRight, !rule && h->style[0]);
        CheckItem(kBelow, loc <= 1 ? 1 : 0);
        CheckItem(kInRight, loc == 2 ? 1 : 0);
    }
    filling_ = false;
}

bool CDocDlg_HdrFtr_WX31::OnSetActive() {
    sh_->SetHelp(736);
    WEB_HDRFTR* h = Rec();
    if (!h) return true;
    filling_ = true;
    const int kind = Kind();
    CheckItem(kNone, kind == 0 ? 1 : 0);
    CheckItem(kCells, kind == 1 ? 1 : 0);
    CheckItem(kHtml, kind == 2 ? 1 : 0);
    const bool line = (h->flags & kLineBit) != 0;
    CheckItem(kLine, line ? 1 : 0);
    EnableItem(kLineWell, line);
    EnableItem(kWeight, line);
    Item(kLineWell).SetColour(h->lineColour);
    // Corrected in the record as well as on screen, since a line has at least weight 1. Leave
    // keeps the same lower bound.
    if (h->lineWeight < 1) h->lineWeight = 1;
    SetItemText(kWeight, std::to_string(h->lineWeight));
    SetItemText(kHeight, std::to_string(h->bandHeight));
    const int bg = BgKind(h);
    CheckItem(kTransparent, bg == 0 ? 1 : 0);
    CheckItem(kCustom, bg == 1 ? 1 : 0);
    CheckItem(kTiled, bg == 2 ? 1 : 0);
    EnableItem(kWell, bg == 1);
    // White stands in for the stored colour unless the background is an own colour. Leave reads
    // the well only for that kind, so the white does not overwrite the record by itself.
    Item(kWell).SetColour(bg == 1 ? h->background : pui::Rgb(255, 255, 255));
    for (int i = 0; i < 3; ++i)
        SetItemText(kSpaceEdits[i], std::to_string(h->spaces[i]));
    if (footer_) CheckItem(kPowered, (h->flags & kPoweredBit) ? 1 : 0);
    SetItemText(kHtmlBox, kind == 2 && h->html ? h->html : "");
    filling_ = false;
    // Runs after filling_ is cleared above and before DrawProgress, which may still turn an unset
    // header location into 1.
    ApplyRightRule();
    ShowForKind();
    if (!footer_) {
        FillStyles();
        SetItemText(kBarLabel, std::string(h->label).substr(0, 100));
        DrawProgress();
    }
    return true;
}

// Shows the cell controls for kind 1, the HTML box for kind 2 and neither for kind 0. The two
// lists differ at the end because header and footer have different controls there.
void CDocDlg_HdrFtr_WX31::ShowForKind() {
    const int kind = Kind();
    const bool cells = kind == 1;
    std::vector<int> ids = {kBgGroup,     kTransparent, kCustom,      kTiled,      kWell,
                            kLineGroup,   kLine,        kWeightLabel, kWeight,     kLineWell,
                            kHeightGroup, kHeightLabel, kHeight,      kHeightNote, kSpaceGroup};
    for (int i = 0; i < 3; ++i) {
        ids.push_back(kSpaceEdits[i]);
        ids.push_back(kSpaceLabels[i]);
    }
    for (int i = 0; i < 4; ++i) {
        ids.push_back(kCellGroups[i]);
        ids.push_back(kCellBoxes[i]);
        ids.push_back(kCellEdits[i]);
    }
    if (footer_)
        ids.insert(ids.end(), {kNumGroup, kNumLabel, kNumNone, kNumBelow, kNumInRight});
    else
        ids.insert(ids.end(), {kBarGroup, kBarStyleLabel, kBarStyle, kBarLabelLabel, kBarLabel,
                               kBarSample, kBarLocLabel, kBelow, kInRight});
    for (int id : ids)
        ShowItem(id, cells);
    ShowItem(kHtmlBox, kind == 2);
    // Must follow the loop, which shows the colour well and radios as one block, because the
    // picture box, its button and its label also depend on the background kind.
    RefreshBackground();
    DrawCells();
}

void CDocDlg_HdrFtr_WX31::RefreshBackground() {
    const WEB_HDRFTR* h = Rec();
    ShowPictureGroup(kBgBox, kFile, kBgLabel, Picture(), h && Kind() == 1 && BgKind(h) == 2);
}

// Redraws the four samples from the record. An empty cell leaves its box cleared, and a box that
// cannot be found is skipped.
void CDocDlg_HdrFtr_WX31::DrawCells() {
    const WEB_HDRFTR* h = Rec();
    if (!h) return;
    for (int i = 0; i < 4; ++i) {
        CWebPicBox* box = WebPicBox_Of(*this, kCellBoxes[i]);
        const WEB_HDRFTR_CELL* c = h->cells[i];
        if (!box) continue;
        box->Clear();
        const int kind = CellKind(c);
        if (kind == 1) {
            box->SetWhite(true);
            // The alignment field has two bits but three meanings, so 3 is drawn as 2.
            const int align = int((c->flags >> 3) & 3);
            box->SetSampleText(scaleutil::PlainOf(c->text, 300), align > 2 ? 2 : align);
        } else if (kind == 2) {
            // Numbers of 0 and below refer to no picture. They give null here and end in the
            // "Picture Invalid" message.
            PICTURE* p = c->picture > 0 ? Pic_Get(Pic_ProjectList(), c->picture) : nullptr;
            const WEB_CELL_SIZE size{(c->flags & (1u << 7)) != 0, c->width, c->height};
            int w = 0, ht = 0;
            // The order matters: a missing file is reported before an empty preview, and the size
            // is worked out only for a picture that passed both tests.
            if (p && (!p->name || !*p->name || (p->flags & PIC_MISSING)))
                box->SetMessage("Picture File Missing");
            else if (p && Pic_IsEmpty(p))
                box->SetMessage("Picture No Preview");
            else if (!p || !Doc_CellPicSize(&size, p->widthPx, p->heightPx, &w, &ht))
                box->SetMessage("Picture Invalid");
            else
                box->AddPicture(p, 0, 0, w, ht);
        }
    }
}

void CDocDlg_HdrFtr_WX31::FillStyles() {
    WEB_HDRFTR* h = Rec();
    pui::Control& c = Item(kBarStyle);
    filling_ = true;
    c.ResetContent();
    // The prompt has to be entry 0, because StyleChosen takes that position to mean no style.
    c.AddString(kPickOne);
    for (const std::string& s : WebImages_SetNames("wxpb_*_start.gif"))
        c.AddString(s);
    int sel = 0;
    if (h && h->style[0]) {
        sel = c.FindStringExact(h->style);
        // A stored style whose images are no longer found is added to the list, so that opening
        // the page does not lose it. Position 0 is refused too, as it is the prompt.
        if (sel <= 0) sel = c.AddString(h->style);
    }
    c.SetCurSel(sel);
    filling_ = false;
}

void CDocDlg_HdrFtr_WX31::StyleChosen() {
    WEB_HDRFTR* h = Rec();
    pui::Control& c = Item(kBarStyle);
    const int sel = c.GetCurSel();
    if (!h || sel < 0) return;
    if (sel == 0) {
        h->style[0] = 0;
        SetLocation(h, false, 0);
    } else {
        // At most 51 characters and the closing zero are written.
        std::snprintf(h->style, 52, "%s", c.GetItemText(sel).c_str());
    }
    DrawProgress();
}

// Brings the location buttons in line with the style, then draws a sample bar from the style's
// image files or names the first piece at fault. It does nothing on the footer page.
void CDocDlg_HdrFtr_WX31::DrawProgress() {
    WEB_HDRFTR* h = Rec();
    CWebPicBox* box = WebPicBox_Of(*this, kBarSample);
    if (!h || footer_ || !box) return;
    box->Clear();
    filling_ = true;
    if (!h->style[0]) {
        SetLocation(h, false, 0);
        EnableItem(kBelow, false);
        EnableItem(kInRight, false);
        CheckItem(kBelow, 0);
        CheckItem(kInRight, 0);
        filling_ = false;
        return;
    }
    EnableItem(kBelow, true);
    EnableItem(kInRight, !RightRule());
    // A style that has just been chosen has no location yet, so it starts below.
    if (Location(h, false) == 0) {
        SetLocation(h, false, 1);
        CheckItem(kBelow, 1);
        CheckItem(kInRight, 0);
    }
    filling_ = false;
    // A style called blue leads to names such as wxpb_blue_end.gif in the web images folder.
    const std::string base = std::string(App_GetWebImagesDir()) + "wxpb_" + h->style + "_";
    // The pieces in their checking order: end, togo, slider, done, start.
    struct PIECE {
        const char* part;
        const char* fault;
        bool optional;
        int width; // 0: its own
    };
    // The end piece comes first because its height becomes the bar height that the others must
    // match. The widths of 31 and 49 replace the images' own, so those two pieces are stretched or
    // squeezed in the sample.
    static const PIECE kPieces[5] = {{"end", "invalid end image", false, 0},
                                     {"togo", "invalid togo image", false, 31},
                                     {"slider", "invalid slider image", true, 0},
                                     {"done", "invalid done image", false, 49},
                                     {"start", "invalid start image", false, 0}};
    PICTURE pics[5];
    bool used[5] = {};
    // All five are initialised before loading starts, because the loop may stop early and Pic_Free
    // below still runs on each of them.
    for (PICTURE& p : pics)
        Pic_Init(&p, 0);
    MORVELL_UTIL* u = App_GetUtil();
    // The error count from before the loads goes to DropErrors afterwards, so a bad image is
    // reported by the message in the box alone.
    const int depth = u->ErrStat_HowMany();
    std::string fault;
    int barHeight = 0;
    for (int i = 0; i < 5 && fault.empty(); ++i) {
        const std::string path = base + kPieces[i].part + ".gif";
        // A style without a slider is valid. Its entry in used stays false and the drawing passes
        // over it.
        if (kPieces[i].optional && !pbase::FileExists(path)) continue;
        Pic_LoadFile(&pics[i], path.c_str(), nullptr);
        const bool ok = WebPic_Present(&pics[i]) && (i == 0 || pics[i].heightPx == barHeight);
        if (!ok) fault = kPieces[i].fault;
        if (i == 0 && ok) barHeight = pics[i].heightPx;
        used[i] = ok;
    }
    scaleutil::DropErrors(depth);
    if (!fault.empty()) {
        box->SetMessage(fault);
    } else {
        // Drawn left to right: start, done, slider, togo, end.
        const int order[5] = {4, 3, 2, 1, 0};
        // With start 10, done 49, togo 31 and end 10 wide and no slider, total is 100. In a box
        // 140 wide the pieces then start at 20, 30, 79 and 110.
        int total = 0;
        for (int i : order)
            if (used[i]) total += kPieces[i].width ? kPieces[i].width : pics[i].widthPx;
        const pui::Rect r = box->ClientRect();
        // A bar larger than the box begins at the edge instead of at a negative position.
        int x = std::max(0, (r.Width() - total) / 2);
        const int y = std::max(0, (r.Height() - barHeight) / 2);
        for (int i : order) {
            if (!used[i]) continue;
            const int w = kPieces[i].width ? kPieces[i].width : pics[i].widthPx;
            box->AddPicture(&pics[i], x, y, w, barHeight);
            x += w;
        }
    }
    for (PICTURE& p : pics)
        Pic_Free(&p);
}

void CDocDlg_HdrFtr_WX31::EditCell(int i) {
    WEB_HDRFTR* h = Rec();
    if (!h || !h->cells[i]) return;
    static const char* const kNames[4] = {"Full-Width Cell", "Left Cell", "Middle Cell",
                                          "Right Cell"};
    const std::string caption = std::string(footer_ ? "Footer " : "Header ") + kNames[i];
    CHdrFtrCell_WX31 dlg(this);
    if (!dlg.SetCell(h->cells[i], Work(), caption.c_str())) return;
    dlg.SetDocNumber(sh_->DocNumber());
    if (dlg.DoModal() != pui::kIdOk) return;
    DrawCells();
    // Only the right cell affects where the bar or number may go. ApplyRightRule comes first, so
    // that DrawProgress sees the corrected location.
    if (i == 3) {
        ApplyRightRule();
        if (!footer_) DrawProgress();
    }
}

// Moves what is still only in the controls into the record. It replaces bad numbers with defaults
// instead of refusing, so the result is true in every case.
bool CDocDlg_HdrFtr_WX31::Leave() {
    WEB_HDRFTR* h = Rec();
    if (!h) return true;
    if (footer_)
        h->flags = IsItemChecked(kPowered) == 1 ? h->flags | kPoweredBit : h->flags & ~kPoweredBit;
    const int kind = Kind();
    if (kind == 1) {
        if (!footer_)
            h->flags = IsItemChecked(kLine) == 1 ? h->flags | kLineBit : h->flags & ~kLineBit;
        h->lineColour = Item(kLineWell).GetColour();
        // An empty box reads as 0 and is raised to 1, while "3px" gives 3. The upper bound is the
        // largest int16_t.
        const long weight = Leading(Text(kWeight, 100));
        h->lineWeight = int16_t(std::clamp(weight, 1L, 32767L));
        const std::string t = Text(kHeight, 100);
        double v = 0;
        // Empty, automatic, unreadable or out-of-range heights all become 20. A valid one is
        // rounded, so 24.6 is stored as 25.
        if (t.empty() || HdrFtr_IsAuto(t) || !HdrFtr_ReadNumber(t, &v) || v < 0 || v > 32767)
            h->bandHeight = 20;
        else
            h->bandHeight = int16_t(std::lround(v));
        if (BgKind(h) == 1) h->background = Item(kWell).GetColour();
        for (int i = 0; i < 3; ++i) {
            double s = 0;
            const bool ok =
                HdrFtr_ReadNumber(Text(kSpaceEdits[i], 100), &s) && s >= 0 && s <= 32767;
            // Unlike the height, an unusable space falls back to 0.
            h->spaces[i] = int16_t(ok ? std::lround(s) : 0);
        }
        if (!footer_) std::snprintf(h->label, 101, "%s", Text(kBarLabel, 100).c_str());
    } else if (kind == 2) {
        std::string html = GetItemText(kHtmlBox);
        if (html.size() > 10000) html.resize(10000);
        h->html = DocDlg_ReplaceText(h->html, html.c_str());
    }
    return true;
}
