// The graphic tile sheet: inserts and edits page graphics (placed freely on
// the pages of a questionnaire) and in-line graphics (flowing between the
// question tiles). One content page for the graphic's kind (text, picture,
// line, box, web answer summary) is followed by the Tile page (size,
// position, outline, placement of the contents). The pages work on the
// working tile of an edit set; OK (Finish in the wizard) commits once, from
// the active page, as one undo step.
#pragma once

#include "editing/insmulti_dlg.h"
#include "platform/ui/ui.h"
#include "project/picture.h"

#include <cstdint>
#include <memory>
#include <string>

struct DOCUMENT;
struct QST_EDIT_SET;
struct TILE_PAIRS;
struct TILE_REF;
class CGraDlg;

// What the six pages share: the back pointer, the property items, the units
// and the page protocol (OK commits, Cancel marks the sheet done, Apply asks
// the insert-elsewhere question, leaving a page runs its check).
class CGraDlg_Page : public pui::PropertyPage {
public:
    // Page flag bits.
    enum : uint16_t { kWizard = 1u << 0, kChanging = 1u << 1 };
    CGraDlg_Page(int templateId, CGraDlg* sheet);
    // The page's check: stores what passes; false keeps the page.
    virtual bool Save(bool silent) = 0;
    uint16_t& PageFlags() { return flags_; }
    void ShowLineWidth(int twips);

protected:
    bool OnApply() override;
    void OnOK() override;
    void OnReset() override;
    bool OnKillActive() override { return Save((flags_ & kChanging) != 0); }
    bool OnWizardFinish() override;
    void OnHelp() override;
    bool Has(int item) const;
    TILE_REF* Tile() const;
    DOCUMENT* Doc() const;
    bool Pixels() const; // lengths in pixels (an in-line graphic of a web questionnaire)
    bool WebQstnr() const;
    std::string Fmt(int twips) const;
    // 0 parsed (-32767 for automatic where allowed), nonzero not usable.
    int Parse(int id, bool autoOk, int* twips);
    int PaperWidth() const;
    // The common steps of a content page's activation.
    void EnterContent(int kind, int help);
    void KindClicked(int kind, bool silent);
    void WireOutline();
    void CheckOnly(std::initializer_list<int> ids, int id);
    int CheckedOf(std::initializer_list<int> ids);

    CGraDlg* sh_;
    uint16_t flags_ = 0;
    bool filling_ = false;
};

class CGraDlg_Txt : public CGraDlg_Page {
public:
    explicit CGraDlg_Txt(CGraDlg* sheet);
    bool Save(bool silent) override;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;

private:
    bool Raw() const;
    std::string ReadText(bool raw);
    void ShowText(const std::string& text, bool raw);
    void RawLayout(bool pages);
    void RawClicked();
    void SetStyle(int style);
    pui::RichCtl* text_ = nullptr;
};

class CGraDlg_Pct : public CGraDlg_Page {
public:
    explicit CGraDlg_Pct(CGraDlg* sheet);
    bool Save(bool silent) override { return SaveSizing(silent); }
    bool SaveSizing(bool silent);
    void ShowSizing();
    void ShowPreview(bool reset);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void Paste();
    void File();
    void SizingClicked(int mode);
    PICTURE* Pic() const;
};

class CGraDlg_Line : public CGraDlg_Page {
public:
    explicit CGraDlg_Line(CGraDlg* sheet);
    bool Save(bool silent) override { return SaveLine(silent); }
    bool SaveLine(bool silent);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
};

class CGraDlg_Box : public CGraDlg_Page {
public:
    explicit CGraDlg_Box(CGraDlg* sheet);
    bool Save(bool silent) override { return SaveBox(silent); }
    bool SaveBox(bool silent);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
};

class CGraDlg_AnsSumm : public CGraDlg_Page {
public:
    explicit CGraDlg_AnsSumm(CGraDlg* sheet);
    bool Save(bool silent) override { return SaveAnsSumm(silent); }
    bool SaveAnsSumm(bool silent);

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
};

class CGraDlg_Tile : public CGraDlg_Page {
public:
    explicit CGraDlg_Tile(CGraDlg* sheet);
    bool Save(bool silent) override { return SaveTile(); }
    bool SaveTile();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    bool OutlineShown();
};

class CGraDlg : public pui::PropertySheet {
public:
    // Sheet flag bits.
    enum : uint16_t {
        kWizard = 1u << 1,
        kDone = 1u << 2,
        kInline = 1u << 3,
        kReport = 1u << 4,
        kPixels = 1u << 5,
        kHelp3 = 1u << 6,
    };
    CGraDlg(const char* caption, pui::Wnd* parent);
    ~CGraDlg() override;

    int PreparePage(int mode, bool wizard);
    int PrepareInline(int mode, bool report, bool wizard);
    void ArrangePages();
    void SetGraphicKind(int kind);
    int RunMultiQ(CGraDlg_Page* page);
    void Commit(CGraDlg_Page* page);
    void MarkDone() { flags_ |= kDone; }
    void LoadOutline(CGraDlg_Page* page);
    // False when a box was refused (with a message unless silent).
    bool SaveOutline(CGraDlg_Page* page, bool silent);
    void FillStyleCombo(pui::Control& combo, int style, bool third);
    // The outline record's edge space applies (no graphic, text or picture).
    bool InsetApplies() const;

    bool Has(int item) const;
    uint16_t& Flags() { return flags_; }
    int Mode() const { return mode_; }
    TILE_REF* Tile() const;
    DOCUMENT* Doc() const;
    int DocNum() const { return doc_; }
    int StartPage() const { return startPage_; }
    PICTURE* Picture() { return &pic_; }
    void SetHelp(int topic) { help_ = topic; }
    int Help() const { return help_; }
    // The page of a graphic kind.
    CGraDlg_Page* ContentPage(int kind);

    CGraDlg_Txt txt;
    CGraDlg_Pct pct;
    CGraDlg_Line line;
    CGraDlg_Box box;
    CGraDlg_AnsSumm ansSumm;
    CGraDlg_Tile tile;

protected:
    bool OnInitSheet() override;

private:
    void EndSet();
    std::string SelectionKey() const;

    pui::Wnd* owner_;
    std::unique_ptr<CInsMultiQ> insMulti_;
    uint16_t scope_ = 0;
    TILE_PAIRS* pairs_ = nullptr;
    int help_ = 0;
    QST_EDIT_SET* set_ = nullptr;
    int doc_ = 0;
    PICTURE pic_{};
    bool picOwned_ = false;
    int startPage_ = 0;
    int mode_ = 0;
    uint16_t flags_ = 0;
};

// What is unbalanced in a raw-HTML text ("string \"\"", "tag <>" or both
// joined by " and "; quotes hide brackets); empty when balanced.
std::string Gra_HtmlImbalance(const std::string& html);

// Page graphics: mode 1 insert (wizard form), 2 edit of the selection.
void Gra_RunPageSheet(pui::Wnd* parent, const char* caption, int mode, bool wizard);
// In-line graphics of the active questionnaire, or with report those of the
// active report.
void Gra_RunInlineSheet(pui::Wnd* parent, const char* caption, int mode, bool report,
                        bool wizard);
