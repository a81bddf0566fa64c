// The object tree: the docking window beside the documents that lists what
// the project holds (documents and their tiles, the database questions and
// the shared components), marks what is in use and what the selected tiles
// use, and is the place the Edit commands act on while one of its entries
// is selected (active document -4). The module functions build and refresh
// the entries; CObjTreeWnd is the window, CObjTreeDrop its drop target.
//
// Entries (every one added as the last child of its parent):
//   root "Survey Project Components", later "Project: " and the path
//     "Questionnaires" (0x1) / "Reports" (0x1): documents, each with its
//        page tiles (0x4000) then its body tiles (0x20000)
//     "Database Questions" (0x4): questions, or grids (0x800)
//     "Components" (0): "Scales" 0x8, "Form Filters" 0x80, "Crosstab
//        Banners" 0x40, "Question Groups" 0x400, "Rescales" 0x100, "Graph
//        Fill Colors" 0x40000, "Text Styles" 0x2
// Item data: ObjTree_MakeItemData (appstate/objkind.h), folders number 0.
// Images: 0 folder and document, 2 not in use, 3 root, 4 in use (tiles,
// questions), 6 used by the tiles selected in the active document.
#pragma once

#include "appstate/objkind.h"
#include "platform/ui/ui.h"

#include <cstdint>
#include <vector>

struct DOC_LIST;
struct DOCUMENT;

// The folders the tree keeps so that they need not be searched.
enum OBJTREE_FOLDER : int {
    OTF_QSTNRS,
    OTF_REPORTS,
    OTF_DB_QST,
    OTF_COMPONENTS,
    OTF_SCALES,
    OTF_FORM_SELS,
    OTF_BANNERS,
    OTF_QGROUPS,
    OTF_RESCALES,
    OTF_FILL_SETS,
    OTF_TXSTY,
    OTF_COUNT
};

enum : uint16_t { OBJTREE_MARKS_STALE = 1 };

// The tree's state between refreshes (the document list points to it; it is
// never stored). One in-use bit array per component kind, bit n - 1 for
// object n, with room for the kind's limit and the bit after the last.
struct OBJ_TREE_STATE {
    uint16_t flags;
    pui::TreeCtl::Item root;
    pui::TreeCtl::Item folder[OTF_COUNT];
    uint8_t scales[1000];
    uint8_t formSels[2000];
    uint8_t qgroups[2000];
    uint8_t banners[100];
    uint8_t rescales[1200];
    uint8_t fillSets[100];
    uint8_t txsty[120];
    uint8_t spare[40];
};

// The tree's selection as the Edit commands read it: the kind shared by every
// selected entry (0 when they differ, or nothing is selected), their object
// numbers, and the document the selection belongs to with its kind.
struct OBJ_TREE_SEL {
    uint32_t kind;
    int count;
    std::vector<int> numbers;
    int doc;
    int docKind; // 1 questionnaire, 2 report
};

OBJ_TREE_STATE* ObjTree_GetState();
const OBJ_TREE_SEL& ObjTree_GetSel();

// The main frame's commands the tree passes on or runs.
enum : int {
    OBJTREE_CMD_INSERT = 32963,
    OBJTREE_CMD_ADD_COPY = 32964,
    OBJTREE_CMD_EDIT = 32965,
    OBJTREE_CMD_DELETE = 32966,
    OBJTREE_CMD_CUT = 33073,
    OBJTREE_CMD_COPY = 33074,
    OBJTREE_CMD_PASTE = 33075,
    FRAME_CMD_MODIFY = 32883,
    FRAME_CMD_INSERT_QSTNR = 32924,
    FRAME_CMD_INSERT_RPT = 32925,
    FRAME_CMD_DELETE = 32884,
    FRAME_CMD_CUT = 57635,
    FRAME_CMD_COPY = 57634,
    FRAME_CMD_PASTE = 57637,
};
enum : int { OBJTREE_MENU = 206, OBJTREE_CTRL = 200, OBJTREE_BAR_ID = 0xE850 };

// The seven 16x16 images (App_SetObjTreeImages takes a
// std::vector<pui::Image>* of them; without one the tree makes its own).
std::vector<pui::Image> ObjTree_MakeImages();

// The window: a docking bar holding the tree control (id 200, several
// entries selectable at once).
class CObjTreeWnd;
class CObjTreeDrop;

// Creates the window on the frame as docking bar OBJTREE_BAR_ID, stores the
// control (App_SetObjTreeCtrl) and builds the tree. The window lives as long
// as the frame; null when it could not be made.
CObjTreeWnd* ObjTree_Create(pui::FrameWnd* frame);
CObjTreeWnd* ObjTree_GetWnd();
// Destroys the window (before the frame goes).
void ObjTree_Destroy();
pui::TreeCtl* ObjTree_GetCtrl(CObjTreeWnd* w);
// Runs a command of the tree's popup menu as if it had been chosen.
void ObjTree_RunCommand(int id);

// The module functions; the document list is the context of every one.
// Errors: 0xD003 without a list, 0xD001 without a control.
pui::TreeCtl::Item ObjTree_InsertItem(pui::TreeCtl* tree, pui::TreeCtl::Item parent,
                                      const char* text, int image);
void ObjTree_SetItemData(pui::TreeCtl* tree, pui::TreeCtl::Item item, uint32_t kind, int number);
// 0 without a control or entry; the number when numberOut is given, else the word.
uint32_t ObjTree_GetItemData(pui::TreeCtl* tree, pui::TreeCtl::Item item, uint32_t* kindOut,
                             int* numberOut);
void ObjTree_Build(DOC_LIST* list, pui::TreeCtl* tree);
void ObjTree_SetRootText(DOC_LIST* list, pui::TreeCtl* tree);
void ObjTree_Refresh(DOC_LIST* list, pui::TreeCtl* tree, int captions);
void ObjTree_FillDocs(DOC_LIST* list, pui::TreeCtl* tree, pui::TreeCtl::Item folder, int kind,
                      int captions);
void ObjTree_FillDocTiles(DOC_LIST* list, DOCUMENT* doc, int docNumber, pui::TreeCtl* tree,
                          pui::TreeCtl::Item docItem, int captions);
// "%d: " and the document's name, at most size - 1 characters.
void ObjTree_FmtDocCaption(DOC_LIST* list, int doc, char* out, int size);
void ObjTree_MarkItem(DOC_LIST* list, pui::TreeCtl* tree, pui::TreeCtl::Item item,
                      const uint8_t* inUse);
void ObjTree_ApplyMarks(DOC_LIST* list, pui::TreeCtl* tree);

// Fills the project's tree hooks: rebuildObjTree (the tree built again over
// the list; a null list empties it) and markAllChanged.
struct PROJ_HOOKS;
void ObjTree_FillProjHooks(PROJ_HOOKS* hooks);
// Refreshes the window's tree from the project's document list (after the
// documents have been formatted).
void ObjTree_RefreshNow();

// The tree's side of the change marks: every kind changed (the next refresh
// fills every branch), some kinds changed, or the marks stale. Each also
// tells the undo stack.
void ObjTree_MarkAllChanged(DOC_LIST* list);
void ObjTree_MarkKindsChanged(DOC_LIST* list, uint32_t kinds);
void ObjTree_MarkStale(DOC_LIST* list);

// One component folder's fill: brings the kind's in-use bits up to date for
// objects 1 to count (the bit after the last cleared; the marks go stale
// when one changed), then, when the kind changed, lists the objects with
// their captions and images 2, 4 or 6, reusing entries in order. With
// addNew the list ends in the entry for adding one: object count + 1, its
// caption's text, image 2.
using OBJTREE_CAPTION = void (*)(const void* mgr, int n, char* out, int size);
void ObjTree_FillComponents(DOC_LIST* list, pui::TreeCtl* tree, pui::TreeCtl::Item folder,
                            uint32_t kind, const void* mgr, int count, uint8_t* inUse,
                            OBJTREE_CAPTION caption, int addNew = 0);

// The component fills (app/objtree_fill.cpp), one per manager. The scales'
// captions are Scale_GetPickText in the language slot; the others are the
// managers' tree texts (out 1001 characters), ending in the entry for adding
// one. Each but the scales' reports a missing list (0xD003) under its
// manager's module; the banners' also a missing bit array (0xD001).
struct SCALE_LIST;
struct FORM_SEL_LIST;
struct BANNER_LIST;
struct QGROUP_LIST;
struct RESCALE_LIST;
struct FILL_SET_LIST;
void Scale_FillTree(const SCALE_LIST* list, pui::TreeCtl* tree, pui::TreeCtl::Item parent,
                    uint8_t* inUse, int slot);
void FormSel_RefreshTree(const FORM_SEL_LIST* list, pui::TreeCtl* tree, uint32_t branch,
                         uint8_t* inUse);
void BannerList_UpdateTree(const BANNER_LIST* list, pui::TreeCtl* tree, uint32_t parent,
                           uint8_t* inUse);
void QGroup_FillTree(const QGROUP_LIST* list, pui::TreeCtl* tree, uint32_t branch, uint8_t* inUse);
void Rescale_FillObjTree(const RESCALE_LIST* list, pui::TreeCtl* tree, uint32_t branch,
                         uint8_t* inUse, int option);
void Fill_FillObjTree(const FILL_SET_LIST* list, pui::TreeCtl* tree, uint32_t branch,
                      uint8_t* inUse, int option);
