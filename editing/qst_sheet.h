// The question sheet: inserts a question tile into the active questionnaire
// or edits the selected question tiles, over one edit set of the question
// store. Four pages (Question, Scaled Entry, Advanced Options, Dimensions)
// store themselves into the working question and tile when they are left;
// OK (Finish in the wizard) validates and commits once, from the active
// page, as one undo step. Every control follows its property item of the
// edit set's mask.
#pragma once

#include "app/dlg_grid.h"
#include "editing/insmulti_dlg.h"
#include "platform/ui/ui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DOCUMENT;
struct QST_EDIT_SET;
struct QST_RCD;
struct SCALE_RCD;
struct TILE_PAIRS;
struct TILE_REF;
class CQuDlg;

// What the pages share: the back pointer, the property items, the wizard
// buttons and the note line, and the page protocol (Apply validates, OK
// commits, Cancel remembers the page, Finish stores, validates, commits).
class CQuDlg_Page : public pui::PropertyPage {
public:
    CQuDlg_Page(int templateId, int helpTopic, CQuDlg* sheet);
    // Stores the page into the working records; false keeps the page.
    virtual bool StorePage(bool final) = 0;

protected:
    bool OnKillActive() override { return StorePage(false); }
    bool OnApply() override;
    void OnOK() override;
    void OnReset() override;
    bool OnWizardFinish() override;
    void OnHelp() override;
    // Help topic, wizard buttons and the note line of an activation.
    void Entered(bool back, bool next);
    bool Has(int item) const;
    QST_RCD* Qst() const;
    TILE_REF* Tile() const;
    DOCUMENT* LayoutDoc() const;
    const SCALE_RCD* Scale() const;
    void FillStyleCombo(int combo, int16_t* style);
    // Cpy (mode 5), Ins (1) or Mod (2) of a text style; the style made or
    // changed, 0 when none.
    int RunStyle(int mode, int style);

    CQuDlg* sh_;
    int help_;
    bool filling_ = false;
};

class CQuDlg_Text : public CQuDlg_Page {
public:
    explicit CQuDlg_Text(CQuDlg* sheet);
    bool StorePage(bool final) override;
    void LoadControls();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;
    bool OnApply() override;

private:
    void StoreTexts(bool final);
    void LoadTexts();
    void TextChanged();
    void LanguageSwitched(int newSlot);
    void ScopeClicked(int scope);
    void SetStyle(int style);
    pui::RichCtl* text_ = nullptr;
    pui::RichCtl* label_ = nullptr;
};

class CQuDlg_Scale : public CQuDlg_Page {
public:
    explicit CQuDlg_Scale(CQuDlg* sheet);
    bool StorePage(bool final) override { return StoreEntryFields(); }
    void FillScaleCombo();
    void ShowScalePeek();
    void ShowLayout(bool changed);
    bool StoreEntryFields();
    int ShownScale() const { return shown_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;

private:
    void ScaleChosen(int scale, bool refill);
    void RunScaleEditor(int mode);
    void StyleButton(int mode);
    int shown_ = -1;
    pui::Rect first_{};
    int second_ = 0;   // left edge of the second column of buttons
    int bottom_ = 0;   // lowest place a button may take
    int labelTop_ = 0; // where "Entry Style:" stood when they were taken
    bool haveRect_ = false;
};

class CQuDlg_Advanced : public CQuDlg_Page {
public:
    explicit CQuDlg_Advanced(CQuDlg* sheet);
    bool StorePage(bool final) override;
    void FillBoxGrid(bool resetRows);
    void StoreOptions();
    void SetOrdering(int code);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    void OrderingClicked(int code);
    void MustAnswerClicked();
    bool HasBoxLayout() const;
    bool HideEditable() const;
    bool BreakEditable() const;
    bool OrderEditable() const;
    CDlgGridCntl grid_;
    std::vector<uint8_t> kept_; // the custom order kept while the page is active
    bool offered_ = false;
};

class CQuDlg_Dimen : public CQuDlg_Page {
public:
    explicit CQuDlg_Dimen(CQuDlg* sheet);
    bool StorePage(bool final) override { return StoreDimensions(); }
    bool StoreDimensions();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void FirstLineClicked();
    std::string Fmt(int twips, bool pixels) const;
    // 0 parsed, 1 not usable.
    int Parse(int id, bool pixels, int* twips) const;
    bool Pixels() const; // a Wexform layout document
    bool SinglePageWeb() const;
    bool PagedWeb() const;
};

class CQuDlg : public pui::PropertySheet {
public:
    // Sheet flag bits.
    enum : uint16_t {
        kWeb = 1u << 0,
        kKiosk = 1u << 1,
        kWizard = 1u << 3,
        kNeedScale = 1u << 4,
        kFinishOk = 1u << 5,
    };
    CQuDlg(const char* caption, pui::Wnd* parent);
    ~CQuDlg() override;

    int Begin(pui::Wnd* parent, int mode, bool wizard);
    bool Validate(CQuDlg_Page* page);
    void Commit(CQuDlg_Page* page);
    void BuildScopeNote();
    void ShowScopeNote(pui::Dialog* page);
    void RememberPage(CQuDlg_Page* page);
    // Enables Finish once a scale is chosen (wizard mode).
    void AllowFinish();
    void PlaceButtons();
    void ScopeChanged(int scope);

    bool Has(int item) const;
    bool IsActive(const CQuDlg_Page* p) const { return GetActivePage() == p; }
    int Mode() const { return mode_; }
    int Scope() const { return scope_; }
    uint16_t Avail() const { return avail_; }
    uint16_t& Flags() { return flags_; }
    QST_EDIT_SET* Set() const { return set_; }
    int LayoutDocNum() const { return layoutDoc_; }
    DOCUMENT* LayoutDoc() const;
    int CurLang() const { return curLang_; }
    void SetCurLang(int slot) { curLang_ = slot; }
    int DocLang() const { return docLang_; }
    const std::string& Note() const { return note_; }
    // The active questionnaire's medium: 0 paper, 1 Wexform, 2 Diskvane.
    int ActiveMedium() const;
    CInsMultiQ* InsMulti() const { return insMulti_.get(); }

    CQuDlg_Text text;
    CQuDlg_Scale scale;
    CQuDlg_Advanced advanced;
    CQuDlg_Dimen dimen;

protected:
    bool OnInitSheet() override;

private:
    std::unique_ptr<CInsMultiQ> insMulti_;
    int mode_ = 0;
    int layoutDoc_ = 0;
    QST_EDIT_SET* set_ = nullptr;
    uint16_t avail_ = 0;
    uint16_t scope_ = 0;
    TILE_PAIRS* pairs_ = nullptr;
    uint16_t flags_ = 0;
    int curLang_ = 0;
    int docLang_ = 0;
    std::string note_;
    bool committed_ = false;
};

// The active questionnaire's medium (0 paper, 1 Wexform, 2 Diskvane), the
// caption of the scope radio of its medium ("All paper questionnaires"), and
// the scope note of an edit sheet: empty when no scope is offered, else the
// words of the scope over the edited items ("question(s)") and the name of
// the tab that chooses it.
int Edit_ActiveMedium();
const char* Edit_MediumScopeCaption();
std::string Edit_ScopeNote(uint16_t avail, int scope, const char* items, const char* tab);

// Wizard buttons: Finish beside Next, Back and Next to its left; otherwise OK
// and Cancel closed up to Help where the hidden Apply stood. Again after each
// change that lays the sheet's buttons out anew (a page growing for its texts).
void Sheet_PlaceButtons(pui::PropertySheet* sheet, bool wizard);

// Runs the sheet over the parent: mode 1 insert, 2 edit.
void Qst_RunSheet(pui::Wnd* parent, const char* caption, int mode, bool wizard);
