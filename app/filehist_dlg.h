// The File History sheet (Project, Imports, Exports, Publishing) over the
// project's history, and CEditHist, which removes the oldest entries of one
// of its lists.
#pragma once

#include "platform/ui/ui.h"

#include <string>

struct PROJ_HISTORY;
struct PROJ_HIST_ENTRY;

// The flag the Project page's "Do not open document windows" sets: File
// Open formats the documents without opening their windows.
bool FileHist_NoDocWindows();
void FileHist_SetNoDocWindows(bool on);

// The kind names of the lists; null outside their ranges.
const char* FileHist_ImportKindName(uint32_t flags);
const char* FileHist_ExportKindName(uint32_t flags);
const char* FileHist_PublishTargetName(uint32_t flags);
// One line of a list page: list 1 imports, 2 exports, 3 publishing.
std::string FileHist_FmtEntry(int list, const PROJ_HIST_ENTRY* e);

class CHistProj : public pui::PropertyPage {
public:
    CHistProj() : PropertyPage(1103) {}

protected:
    bool OnInitDialog() override;
    void OnHelp() override;
};

// The three list pages share their behaviour; kind 1 imports, 2 exports, 3
// publishing.
class CHistList : public pui::PropertyPage {
public:
    explicit CHistList(int kind);
    PROJ_HIST_ENTRY* Selected() const { return selected_; }

protected:
    bool OnInitDialog() override;
    void OnHelp() override;

private:
    void Fill();
    void ShowSelected();
    int kind_;
    int listId_, logId_;
    PROJ_HIST_ENTRY* selected_ = nullptr;
};

class CHistData : public CHistList {
public:
    CHistData() : CHistList(1) {}
};
class CHistExp : public CHistList {
public:
    CHistExp() : CHistList(2) {}
};
class CHistPub : public CHistList {
public:
    CHistPub() : CHistList(3) {}
};

class CHistDlg : public pui::PropertySheet {
public:
    // firstPage: 0 Project, 1 Imports, 2 Exports, 3 Publishing.
    CHistDlg(const char* title, pui::Wnd* parent, int firstPage);
    CHistProj proj;
    CHistData data;
    CHistExp exp;
    CHistPub pub;

protected:
    bool OnInitSheet() override;
};

// Dialog 1370: kind 1 imports, 2 exports, 3 publishing, set before it runs.
class CEditHist : public pui::Dialog {
public:
    explicit CEditHist(pui::Wnd* parent) : Dialog(1370, parent) {}
    int kind = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int Count() const;
};
