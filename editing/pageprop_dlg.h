// The property dialogs of one page list entry of a paged web survey: a
// survey page (CPagePropDlg, dialog 1443) and the four automatic pages, the
// errors page (CPageErrorDlg, 1465), the pausing page (CPagePauseDlg, 1464),
// the resuming page (CPageResumeDlg, 1463) and the report login pages
// (CPageSelRptDlg, 1466).
//
// The caller fills the entry copy, the document (a working copy) and its
// web-survey settings before the run and, when the run ends with OK, writes
// the entry copy back into the page list. The notice and button texts, the
// pause flag and (for CPagePropDlg) the roles of other pages go straight into
// the settings and the page list the caller passed.
#pragma once

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/pagelist.h"

struct WEB_SETTINGS;
struct PACKEDSTR;

// Page entry flag bits the dialogs edit (bits 0-2: project/pagelist.h).
enum : uint32_t {
    PAGE_NO_HEADER = 1u << 3,
    PAGE_NO_PROGRESS = 1u << 4,
    PAGE_NO_FOOTER = 1u << 5,
    PAGE_PERCENT_SHIFT = 6, // bits 6-12: percent completed + 1, 0 automatic
    PAGE_PERCENT_MASK = 0x7Fu << 6,
    PAGE_NO_SUMMARY = 1u << 13,
};
// Web-survey settings flag word A bit 28: no pausing page.
constexpr uint32_t WEB_A_NO_PAUSE_PAGE = 1u << 28;

// What the five dialogs share: the entry copy, the document and its settings,
// the header and footer boxes (4966 and 4968) and the text boxes bound to a
// packed string list entry.
class CPageDlgBase : public pui::Dialog {
public:
    PAGE_ENTRY entry{};
    DOCUMENT* doc = nullptr;
    WEB_SETTINGS* web = nullptr;

protected:
    CPageDlgBase(int templateId, pui::Wnd* parent) : Dialog(templateId, parent) {}
    void ShowHeaderFooter();
    void StoreHeaderFooter();
    // A box showing entry pos of the list (empty without one), 1000
    // characters at most.
    void ShowText(int box, const PACKEDSTR* list, int pos);
    // A visible box replaces the entry when its text differs; the list may
    // move.
    void StoreText(int box, PACKEDSTR** list, int pos);
    void OnHelp() override;
};

class CPagePropDlg : public CPageDlgBase {
public:
    explicit CPagePropDlg(pui::Wnd* parent);
    int page = 0;
    int pageCount = 0;
    TILE_LIST* body = nullptr;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;

private:
    void UpdateControls();
    bool ProgressApplies() const;
    void SetFlag(uint32_t bit, bool on);

    PAGE_LIST* list_ = nullptr;
    int explicitRoles_ = 0;
    int finishing_ = 0;
    int doneThanks_ = 0;
    // The automatic roles of the last page and of the one before it when the
    // dialog opened (0 when not kept).
    int lastRole_ = 0;
    int beforeLastRole_ = 0;
};

// The four automatic pages: header and footer boxes and the text boxes of
// their table, stored on OK.
class CPageSpecialDlg : public CPageDlgBase {
public:
    struct TEXT_BOX {
        int box;
        int list; // 0 the notice texts, 1 the respondent login's texts
        int pos;
    };

protected:
    CPageSpecialDlg(int templateId, pui::Wnd* parent, const TEXT_BOX* boxes, int count)
        : CPageDlgBase(templateId, parent), boxes_(boxes), count_(count) {}
    bool OnInitDialog() override;
    void OnOK() override;
    // The records hold their lists unaligned: each is read and written back
    // through a copy of the pointer.
    PACKEDSTR* GetList(int list) const;
    void SetList(int list, PACKEDSTR* value);

private:
    const TEXT_BOX* boxes_;
    int count_;
};

class CPageErrorDlg : public CPageSpecialDlg {
public:
    explicit CPageErrorDlg(pui::Wnd* parent);
};

class CPagePauseDlg : public CPageSpecialDlg {
public:
    explicit CPagePauseDlg(pui::Wnd* parent);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ShowControls();
    bool Disabled() const;
};

class CPageResumeDlg : public CPageSpecialDlg {
public:
    explicit CPageResumeDlg(pui::Wnd* parent);
};

class CPageSelRptDlg : public CPageSpecialDlg {
public:
    explicit CPageSelRptDlg(pui::Wnd* parent);
};
