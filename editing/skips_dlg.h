// The skips, branches and gotos of a questionnaire: CSkipsDoc (dialog 1346,
// "Skips and Branches") lists the tiles or pages routes start from and sets
// the kind of route; CSkipsTiPg (dialog 1347, "Skip Settings") edits one
// route. Both work on a working copy of the document, written back on OK
// with one undo snapshot.
//
// Source modes: tile mode for paper questionnaires (routes from tiles to
// tiles); page mode for screen and web questionnaires that are not paged
// surveys (routes from the laid-out pages, each standing for its last tile,
// to the first tile of a page); paged mode for paged surveys (routes from
// survey pages to pages, with gotos and the survey's exit).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/ui/ui.h"
#include "project/doc.h"

struct SKIP_RCD;
struct QST_RCD;
struct SCALE_RCD;

// The question of tile n when it can carry a route of the type (1 skip, 3
// branch, 5 goto): a question tile (not a grid, not an in-line graphic) of a
// rating, checkbox or forced-rank scale, a multi-answer checkbox scale only
// for branches. 0 otherwise.
int Skip_UsableQst(TILE_LIST* body, int tile, int type);

// Runs the dialog for document n when it can be prepared; the documents are
// formatted once, after it.
void Skip_RunDocDlg(pui::Wnd* parent, int docIndex);

// Tile mode: a questionnaire with neither web-survey nor disk/kiosk settings.
bool Skip_IsTileMode(const DOCUMENT* d);
// The first and last body tile laid out on page p (0 when none).
void Skip_LaidOutPage(const TILE_LIST* body, int page, int* first, int* last);
// The laid-out page of body tile n, 0 when the tile has none.
int Skip_TilePage(const TILE_LIST* body, int n);
// A formatted row or message text (at most 511 characters).
std::string Skip_Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The role text of a survey page: "(start-login page)" and the like, empty
// for a mid-survey page.
const char* Skip_RoleText(int role);

// The minimum answers the Skip Settings dialog set for questions, kept until
// the skips dialog commits: question number to its new minimum.
using SKIP_MIN_ANSWERS = std::map<int, int>;

class CSkipsTiPg : public pui::Dialog {
public:
    explicit CSkipsTiPg(pui::Wnd* parent);
    // 1 when a route of type t can be set from the source (a tile, or a page
    // in paged mode); 0 when nothing can be set.
    int Prepare(int sourceTile, int sourcePage, DOCUMENT* doc, int type, SKIP_MIN_ANSWERS* mins);
    void LoadAnswers(int reload);
    std::string FmtDest(int code, int withNames) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;

private:
    int Save();
    int Minimum(int q) const;
    int PageOfTile(int tile) const;
    std::string DestName(int page) const;
    std::string RowText(int code, int withNames) const;
    std::string AfterText() const;
    void FillQuestions(const SKIP_RCD* r);
    void FillDestinations();
    void OnQuestion();
    void OnRequire();
    void OnAnswer();
    void OnSingleDest();
    void OnMultiDest();
    void OnCopy();
    int SelectedAnswer();

    int16_t type_ = 0;
    int16_t srcTile_ = 0;
    int srcPage_ = 0;
    DOCUMENT* doc_ = nullptr;
    TILE_LIST* body_ = nullptr;
    int tileMode_ = 0;
    int skip_ = 0, branch_ = 0, goto_ = 0;
    int paged_ = 0;
    const char* typeText_ = "Skip";
    int minimum_ = 0;
    int16_t question_ = 0;
    int16_t target_ = 0;
    QST_RCD* qst_ = nullptr;
    const SCALE_RCD* scale_ = nullptr;
    int finishing_ = 0;
    // By answer code: the row's position text ("3 ", or empty for rating
    // steps and the special codes), its answer label, and the first and last
    // destinations.
    std::string position_[256];
    std::string label_[256];
    int16_t first_[256] = {};
    int16_t last_[256] = {};
    int require_ = 0;
    SKIP_MIN_ANSWERS* mins_ = nullptr;
};

class CSkipsDoc : public pui::Dialog {
public:
    explicit CSkipsDoc(pui::Wnd* parent);
    ~CSkipsDoc() override;
    // 0 when document n does not exist; otherwise the dialog holds its
    // working copy and its modes.
    int Prepare(pui::Wnd* parent, int docIndex);
    std::string FillRow(int sourceTile, int sourcePage);
    void OnSelChange();
    void UpdateChoice();
    void EditSkip(int type);

    const DOCUMENT& Work() const { return work_; }
    const SKIP_MIN_ANSWERS& Minimums() const { return mins_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnNone();
    void OnRadio(int type);
    void RewriteRow();
    int PageRole(int page);
    const char* TypeName(const SKIP_RCD* r) const;

    pui::Wnd* parent_ = nullptr;
    int docIndex_ = 0;
    DOCUMENT work_{};
    bool held_ = false;
    TILE_LIST* body_ = nullptr;
    int tileMode_ = 0;
    int paged_ = 0;
    int gotos_ = 0;
    SKIP_RCD* rcd_ = nullptr;
    int srcTile_ = 0;
    int srcPage_ = 0;
    int row_ = -1;
    int lastType_ = 0;
    std::string typeName_;
    SKIP_MIN_ANSWERS mins_;
};
