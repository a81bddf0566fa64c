// The Document Properties sheet: inserts, copies and edits a questionnaire
// or report document as a whole (name, medium, margins, numbering, layout
// and the automatic title, logo, header and footer tiles). The sheet owns one
// page object for every page any document can show and puts into its tab
// row only the pages of the document's kind and medium. Every page edits the
// working copy of the document edit set; OK checks it, pushes one undo step
// and commits it, Cancel throws it away.
//
// Pages are made by factories, one per page slot; the pages of this file are
// registered by default and other parts of the program register theirs
// (DocDlg_SetPageFactory) before a sheet is made. A slot without a factory is
// left out of the page lists.
#pragma once

#include "platform/ui/ui.h"
#include "project/picture.h"
#include "util/ptc.h"

#include <cstdint>
#include <memory>
#include <string>

struct DOCUMENT;
struct DOC_AUTO_CONTENT;

// No current value for CDocDlg_Page::ParseTwips.
constexpr int DOC_AUTO_NONE = -0x10000;
struct DOC_EDIT_SET;
class CDocDlg;

// The page slots, in the sheet's member order.
enum DOCPG : int {
    DOCPG_QSTGEN,
    DOCPG_QPAPERL,
    DOCPG_RPTGEN,
    DOCPG_EXSUMM,
    DOCPG_RAWANS,
    DOCPG_RPAPERL,
    DOCPG_FOOTER,
    DOCPG_HEADER,
    DOCPG_TITLE,
    DOCPG_LOGO,
    DOCPG_WEXC,
    DOCPG_PG_WX31,
    DOCPG_BTNS_WX31,
    DOCPG_HEADER_WX31,
    DOCPG_FOOTER_WX31,
    DOCPG_DQ_SCREENS31,
    DOCPG_DQ_FRAMEDLGS31,
    DOCPG_DQ_FRAMEBTNS,
    DOCPG_WELCOME,
    DOCPG_THANKS,
    DOCPG_AUTONUM,
    DOCPG_COUNT
};

// What every page of the sheet shares: the back pointer and the handler
// convention (Apply checks the sheet, OK commits it, Cancel discards it, and
// only the active page's handlers act; leaving runs the page's Leave).
class CDocDlg_Page : public pui::PropertyPage {
public:
    CDocDlg_Page(int templateId, CDocDlg* sheet) : PropertyPage(templateId), sh_(sheet) {}
    CDocDlg* DocSheet() const { return sh_; }
    // The page's leave-check: stores what passes; false keeps the page.
    virtual bool Leave() { return true; }
    // Step 3 of the sheet's commit, before the working copy is applied: the
    // project-wide settings a page edits go back to the project.
    virtual void WriteBack() {}

    // The page setup group (3551-3554, the paper size text 3560): the four
    // margins shown, and tested on leaving (warnings under the caption); the
    // margins are stored when all four pass.
    void ShowMargins();
    bool CheckMargins(const char* caption);

protected:
    bool OnApply() override;
    void OnOK() override;
    void OnReset() override;
    bool OnKillActive() override;
    bool OnWizardFinish() override;
    void OnHelp() override;

    DOCUMENT* Work() const;
    DOC_AUTO_CONTENT* Auto() const;
    bool IsReport() const;
    bool ExSumm() const;    // an Executive Summary report
    bool DataTable() const; // a Data Table report
    // Lengths in the user's inches or millimetres.
    std::string FmtTwips(int twips) const;
    // 0 parsed (-32767 for automatic where allowed), nonzero not usable. A
    // text left as FmtTwips showed the current value keeps that value (the
    // text is rounded).
    int ParseTwips(int id, bool autoOk, int* twips, int current = DOC_AUTO_NONE);
    void CheckOnly(std::initializer_list<int> ids, int id);
    int CheckedOf(std::initializer_list<int> ids);
    void Warn(const std::string& text, const char* caption);

    CDocDlg* sh_;
    bool filling_ = false;
};

using DOCDLG_PAGE_FACTORY = std::unique_ptr<CDocDlg_Page> (*)(CDocDlg* sheet);
// Installs the factory of a slot (null leaves the slot empty).
void DocDlg_SetPageFactory(int slot, DOCDLG_PAGE_FACTORY factory);
DOCDLG_PAGE_FACTORY DocDlg_PageFactory(int slot);

class CDocDlg : public pui::PropertySheet {
public:
    // Medium word bits.
    enum : uint16_t {
        kWasPaperTiles = 1u << 0,
        kWasPaged = 1u << 1,
        kWeb30 = 1u << 2,
        kPaged = 1u << 3,
        kKiosk = 1u << 4,
        kPaper = 1u << 5,
        kQstnr = 1u << 6,
        kReport = 1u << 7,
        kReserved = 1u << 9,
        kWizard = 1u << 10,
    };
    // The work pictures.
    enum : int { kPicScreen, kPicFrame, kPicHeader, kPicFooter, kPicCount };
    enum : int { kKioskTexts = 3 };

    CDocDlg(const char* caption, pui::Wnd* parent);
    ~CDocDlg() override;

    // 1 when the working copy is made and the first page chosen.
    int Setup(int mode, int doc, int kind, int reserved, int wizard, int startPage);

    // The OK, Apply and Cancel steps; each acts only for the active page.
    int Validate(CDocDlg_Page* page);
    void Commit(CDocDlg_Page* page);
    void Discard(CDocDlg_Page* page);
    // Kiosk text 0-2 and its length limit; null (limit 0) for any other.
    char* GetKioskText(int index, int* limit);
    // The title placement controls of the Title, Welcome or Thanks page.
    void ShowPlacement(CDocDlg_Page* page);
    void AlignPlaceRadios(CDocDlg_Page* page);
    // The page's "Content Translation" combo (2167): the project's languages
    // by number, the working document's content language selected; disabled
    // and empty while the project has one unnamed language.
    void FillLangCombo(CDocDlg_Page* page);
    // The content language the combo names goes to the working document.
    void StoreLangCombo(CDocDlg_Page* page);

    // Removes the pages after the first and appends those of the document's
    // kind and medium.
    void BuildPageList();
    CDocDlg_Page* Page(int slot) const;
    int SlotOf(const pui::PropertyPage* page) const;
    // Activates the page of the slot when the sheet shows it.
    bool ShowSlot(int slot);

    DOCUMENT* Work() const;
    DOC_AUTO_CONTENT* Auto() const;
    DOC_EDIT_SET* EditSet() const { return set_; }
    uint16_t& Medium() { return medium_; }
    bool Paper() const { return (medium_ & kPaper) != 0; }
    int Mode() const { return mode_; }
    // The document's number: the one it has, or will have once inserted.
    int DocNumber() const;
    bool Wizard() const { return (medium_ & kWizard) != 0; }
    PICTURE* WorkPicture(int which);
    const PTCVARCONTEXT& PreviewContext() const { return vars_; }
    void SetHelp(int topic) { help_ = topic; }
    int Help() const { return help_; }
    void ShowHelp();
    // The document number after OK, 0 after Cancel.
    int ModalResult() const { return result_; }
    // Requested start page: 1 the web Header page, 2 the web Footer page.
    int StartRequest() const { return start_; }
    // Once: the page a failed check went to stays when the sheet goes back
    // to the page that asked for the check.
    bool TakeHold() {
        const bool h = hold_;
        hold_ = false;
        return h;
    }

protected:
    bool OnInitSheet() override;

private:
    void FreeWork();

    std::unique_ptr<CDocDlg_Page> pages_[DOCPG_COUNT];
    int mode_ = 0;
    DOC_EDIT_SET* set_ = nullptr;
    uint16_t medium_ = 0;
    int help_ = 0;
    int start_ = 0;
    PTCVARCONTEXT vars_{};
    std::string path_;
    char kiosk0_[51] = {};
    char kiosk1_[1001] = {};
    char kiosk2_[1001] = {};
    PICTURE pics_[kPicCount]{};
    bool picsMade_ = false;
    int result_ = 0;
    bool hold_ = false;
    pui::Wnd* owner_;
};

// Runs the sheet: mode 1 insert (kind 1 questionnaire, 2 report), 2 edit, 5
// copy of document doc; the document's number after OK, 0 after Cancel or
// when the sheet did not run.
int Doc_RunPropsSheet(pui::Wnd* parent, const char* caption, int mode, int doc, int kind,
                      int reserved, int wizard, int startPage);
// Whether the sheet has the pages to show document doc (reports need their
// General pages).
bool DocDlg_CanRun(int doc);
// Document > Properties of document doc (start page 0, 1 or 2), Copy
// Document, and Insert Questionnaire / Insert Report.
int DocDlg_Properties(pui::Wnd* parent, int doc, int startPage);
int DocDlg_Copy(pui::Wnd* parent, int doc);
int DocDlg_Insert(pui::Wnd* parent, int kind);

// The face preferences of the medium (0 paper, 2 disk/kiosk screens, 3 web).
int Doc_SetMediumFonts(DOCUMENT* d, int medium, int reinit, int keep);

// Shared by the General pages of questionnaires and reports: the paper size
// text (3560) and the Print Setup button.
void DocPage_ShowPaperSize(CDocDlg_Page* page);
void DocPage_OnPrintSetup(CDocDlg_Page* page);

// The question-number style combo of the report pages: "None" 0,
// "Questionnaire Autonumbers" 1, "Questionnaire Tile as T#:" 3,
// "Questionnaire Tile as (#)" 5, "Database Q as Q#:" 2, "Database Q as (#)"
// 4 (item data the code), the entry of the code selected; the style of the
// selected entry, 1 when none is.
void Dlg_FillQstNumCombo(pui::Control* combo, int code);
int Dlg_GetQstNumStyle(pui::Control* combo);

// The standard header and footer texts (formatted text, 8 entries).
const char* DocDlg_StdHdrFtrText(int entry);
