// The page list of a paged web survey (CPageListDlg, dialog 1442, "Page
// Edits"): the survey pages and the four automatic pages of one
// questionnaire, edited on a working copy of the document (insert, delete,
// move, copy, merge and break pages, and the properties of each page) and
// written back on OK as one edit with one undo snapshot.
#pragma once

#include <string>

#include "platform/ui/ui.h"
#include "project/doc.h"

struct WEB_SETTINGS;

// Runs the dialog for document n: nothing when the document is not a paged
// survey. The documents are formatted once, after the dialog.
void Page_RunListDlg(pui::Wnd* parent, int docIndex);

class CPageListDlg : public pui::Dialog {
public:
    explicit CPageListDlg(pui::Wnd* parent);
    ~CPageListDlg() override;

    // 1 when document n exists with web-survey settings and a page list; the
    // dialog then holds its working copy. 0 otherwise: the dialog does not
    // open.
    int Prepare(pui::Wnd* parent, int docIndex);
    // Refills the list and selects the row of page p (0: the page of the
    // selected tile or the selected page; p + 5 is each row's data).
    void FillList(int page);
    void UpdateButtons();

    const DOCUMENT& Work() const { return work_; }
    const std::string& ClipText() const { return clip_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    int PageCount() const;
    int CurrentPage();
    void OnBreak();
    void OnDelete();
    void OnMerge(bool down);
    void OnPending(int which);
    void OnInsert();
    void OnProperties();
    void Show(int id, bool on);

    pui::Wnd* parent_ = nullptr;
    int docIndex_ = 0;
    DOCUMENT work_{};
    bool held_ = false; // work_ owns its blocks
    WEB_SETTINGS* web_ = nullptr;
    TILE_LIST* body_ = nullptr;
    int pages_ = 0;
    int current_ = 0;
    int selTile_ = 0;
    int selTilePage_ = 0;
    int selMode_ = 0;
    int selPage_ = 0;
    // The pending operation: the source page of a move, of a copy with new
    // questions or of a copy with the same questions (at most one set).
    int pending_[3] = {0, 0, 0};
    int sharedQsts_ = 0;
    std::string clip_;
};
