/*
 * Shows the project's documents, tiles, questions and components as a docked tree and turns
 * clicks, menu commands and drags on it into editing commands. ObjTree_Build lays out the folders
 * and marks every kind as changed; ObjTree_Refresh later fills the folders and then sets the
 * images that show what is in use. A click goes through TakeSelection into the selection record,
 * which the command handlers read instead of walking the tree again. The window, folder handles,
 * in-use bits and selection record are single shared objects, so one tree exists at a time. A
 * build must come before a refresh, which does nothing while there is no root entry.
 */
#include "app/objtree.h"

#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "app/docwnd.h"
#include "app/mainfrm.h"
#include "app/view_print.h"
#include "appstate/appglob.h"
#include "editing/edit_ops.h"
#include "editing/edit_paste.h"
#include "editing/edit_tree.h"
#include "project/doclist.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/docnotice.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "report/banner.h"
#include "report/fillset.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_listops.h"
#include "tiles/txsty.h"
#include "util/vellcore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

using Node = pui::TreeCtl::Item;
using namespace projutil;

namespace {

// Each of these goes to the error helpers together with the failure, so an error carries the
// function in which it arose.
constexpr uint16_t kSrcBuild = 0x5298;
constexpr uint16_t kSrcRefresh = 0x5299;
constexpr uint16_t kSrcDocTiles = 0x529A;
constexpr uint16_t kSrcDocs = 0x529B;
constexpr uint16_t kSrcRootText = 0x52E6;

constexpr int kDlgObjTree = 59472; // the window's template (resources/tree.zqr)
// The low twenty bits. Kinds are single bits that can be combined, which is why the refresh tests
// list->changedKinds with a plain and.
constexpr uint32_t kAllKinds = 0xFFFFF;

// Build stores this object's address in list->treeState, so it is emptied by assignment and never
// replaced. Its folder handles are good only until the tree's entries are deleted.
OBJ_TREE_STATE gState;
// Number 0 means a folder, numbers above 0 mean objects. Kind 0 stands for an empty or mixed
// selection, and also for the root and the Components folder, which carry no kind.
OBJ_TREE_SEL gSel;

// The fallback lets Enter report a missing list, when there is no list to take the error record
// from.
MORVELL_UTIL* UtilOf(const DOC_LIST* l) {
    return l && l->util ? l->util : App_GetUtil();
}

// The entry checks of every module function: a pending error, a missing list
// (0xD003) or control (0xD001) stop it.
bool Enter(DOC_LIST* l, pui::TreeCtl* tree, uint16_t src) {
    // The pending error is tested first, so a later function does not add its own failure to one
    // already waiting.
    MORVELL_UTIL* u = UtilOf(l);
    if (Refuse(u, src)) return false;
    if (!l) return Fail(u, src, 0xD003), false;
    if (!tree) return Fail(u, src, 0xD001), false;
    return true;
}

bool UsedBySel(DOC_LIST* l, uint32_t kind, int n) {
    return Proj_IsItemUsedBySel(l, kind, n) != 0;
}

// Bit n is bit n % 8 of byte n / 8: number 10 is bit 2 of byte 1. Nothing checks the range, so the
// caller must know that the array reaches n.
bool BitOf(const uint8_t* bits, int n) {
    return (bits[n / 8] >> (n % 8)) & 1;
}
void SetBit(uint8_t* bits, int n, bool on) {
    if (on)
        bits[n / 8] |= uint8_t(1u << (n % 8));
    else
        bits[n / 8] &= uint8_t(~(1u << (n % 8)));
}

// One wanted entry: its caption, its packed kind and number, and an index into the images in the
// order ObjTree_MakeImages gives them.
struct Row {
    std::string text;
    uint32_t data;
    int image;
};

// Pairs the folder's children in order with the rows: a reused child gets
// the new text only when it differs; the children left over go, the rows
// left over are added as last children. Answers the entries in row order.
std::vector<Node> Reuse(pui::TreeCtl* tree, Node parent, const std::vector<Row>& rows) {
    // Matching goes by position, not by object. With entries A, B, C and rows A, C, the second
    // entry becomes C and the third is deleted. A reused entry keeps its own children, so a caller
    // with a deeper level must refill that too, as ObjTree_FillDocs does.
    std::vector<Node> out;
    out.reserve(rows.size());
    Node child = tree->GetChildItem(parent);
    for (const Row& r : rows) {
        if (child) {
            if (tree->GetItemText(child) != r.text) tree->SetItemText(child, r.text);
            tree->SetItemImage(child, r.image, r.image);
            tree->SetItemData(child, intptr_t(r.data));
            out.push_back(child);
            child = tree->GetNextSibling(child);
        } else {
            out.push_back(ObjTree_InsertItem(tree, parent, r.text.c_str(), r.image));
            tree->SetItemData(out.back(), intptr_t(r.data));
        }
    }
    while (child) {
        // The sibling is fetched before the delete, because a deleted entry's handle can't be used
        // to go on.
        Node next = tree->GetNextSibling(child);
        tree->DeleteItem(child);
        child = next;
    }
    return out;
}

PROJECT* Proj() {
    return Proj_Get();
}
// Null both without a project and for an empty slot, so callers test the result before use.
void* Slot(PROJ_SLOT s) {
    PROJECT* p = Proj();
    return p ? p->slot[s] : nullptr;
}

// Has the shape of a caption callback for ObjTree_FillComponents. A style without a name gives
// just its number, as in "3: ", and a long name is cut to the buffer.
void TxStyCaption(const void* mgr, int n, char* out, int size) {
    const char* name = TxSty_GetName(static_cast<const TXSTY_LIST*>(mgr), n);
    std::snprintf(out, size_t(size), "%d: %s", n, name ? name : "");
}

// Whether a tree command applies to the selection: Insert New (5), Edit (8)
// or Add Copy (9); with messages the user is told why not. A folder counts
// as Insert New for Edit when folderAsInsert is set.
bool CanTreeCmd(DOC_LIST* l, int cmd, int messages, int folderAsInsert, pui::Wnd* w) {
    // This copy of the command serves the editor check alone. Editing a folder would open the
    // editor for a new object, so that is the one that must exist; the original command goes on to
    // Edit_CanTreeCmd with the flag.
    int asked = cmd;
    if (cmd == EDIT_EDIT && folderAsInsert && gSel.count == 1 && gSel.numbers[0] == 0)
        asked = EDIT_INSERT_NEW;
    // A kind without an editor keeps its commands disabled.
    if (!Edit_TreeHasEditor(gSel.kind, asked)) return false;
    return Edit_CanTreeCmd(l, cmd, -1, messages, folderAsInsert, w) != 0;
}

// Whether adding documents is locked (for the selected document folder).
bool AddLocked(DOC_LIST* l) {
    // Starts at 0 so that the answer is "not locked" if the call leaves it alone.
    int locked = 0;
    Edit_TreeDocFolderKind(l, &locked);
    return locked != 0;
}

// Whether the data can be pasted (EDIT_PASTE) at the selection or dropped
// (EDIT_DROP) on the entry.
bool CanPasteDrop(DOC_LIST* l, const pui::ClipData* data, uint32_t itemData, int mode) {
    // The entry's data goes along for a drop only. For a paste a null goes instead, and itemData
    // has no effect.
    return Edit_PasteDrop(l, data, mode == EDIT_DROP ? &itemData : nullptr, mode, 0, 0, 0, nullptr,
                          nullptr, nullptr, nullptr) != 0;
}

// The timed-save reminder's turn: true when it took over. The reminder is
// the main frame's; without one none is due.
bool TimedSaveTakesOver() {
    CMainFrame* f = MainFrame_Get();
    return f && f->TimedSaveReminder();
}

// Selects the tiles chosen in the tree in their document's page tiles
// (tiles 1) or body tiles (2), in place of what was selected there; a list
// already holding just these keeps its selection.
void SelectDocTiles(DOC_LIST* l, int doc, int tiles, const std::vector<int>& numbers) {
    DOCUMENT* d = Proj_GetDoc(l, doc);
    TILE_LIST* list = !d ? nullptr : tiles == 1 ? d->pageGraphics : d->body;
    if (!list) return;
    // Equal counts plus each chosen number being selected mean equal sets, whatever their order:
    // 5, 2 matches a list holding 2 and 5. This relies on the chosen numbers having no duplicates.
    bool same = !list->selPage && list->selCount == int(numbers.size());
    for (size_t i = 0; same && i < numbers.size(); ++i)
        same = Tile_IsSelected(list, numbers[i]) != 0;
    if (same) return;
    Tile_ClearSel(list, doc);
    for (int n : numbers)
        Tile_Select(list, n, 0, doc);
}

// Shows document doc: the main frame opens its window, or brings it to the
// top with its document active. For a document entry (tiles 0) the tree
// stays the active place; for tiles the document is the active one, in the
// editing mode of their list with the selection in view, unless its editing
// is blocked.
void ShowDoc(DOC_LIST* l, int doc, int tiles) {
    if (CMainFrame* f = MainFrame_Get()) f->OpenDocWindow(doc);
    if (!tiles) {
        // Set after the window has been opened, since opening it can make the document the active
        // one.
        DocWin_SetActive(l, DOC_ACTIVE_TREE);
        return;
    }
    DOCUMENT* d = Proj_GetDoc(l, doc);
    if (!d || Doc_IsEditBlocked(d)) return;
    if (l->activeDoc != doc) DocWin_SetActive(l, doc);
    const int mode = tiles == 1 ? DOC_VIEW_PAGE_GRAPHICS : DOC_VIEW_INLINE;
    // The view mode is switched before scrolling, so that the selection is brought into view in
    // the layout the user ends up with.
    if (d->viewMode != mode) Doc_SetViewModeCmd(d, mode);
    Doc_ScrollToSelection(d);
}

// The frame the tree docks in (the main frame in the program): it runs the
// commands the tree passes on and owns the messages and editors the tree's
// commands show.
pui::FrameWnd* gFrame;

void FrameCommand(int id) {
    // Without a frame, before ObjTree_Create or after ObjTree_Destroy, the command is dropped.
    if (gFrame) gFrame->RunCommand(id);
}

} // namespace

// ---- the window ----

class CObjTreeDrop : public pui::DropTarget {
public:
    // The pointer is borrowed: the target is registered on this same tree and does not own it.
    explicit CObjTreeDrop(pui::TreeCtl* tree) : tree_(tree) {}
    uint32_t OnDragOver(const pui::ClipData& data, int x, int y, uint32_t allowed) override;
    bool OnDrop(const pui::ClipData& data, int x, int y, uint32_t effect) override;
    void OnDragLeave() override { tree_->SelectDropTarget(0); }

private:
    pui::TreeCtl* tree_;
};

// The dialog around the tree control. Its handlers share gSel: a selection change writes it, and
// the double click, menu and command handlers act on what it holds.
class CObjTreeWnd : public pui::Dialog {
public:
    CObjTreeWnd() : Dialog(kDlgObjTree) {
        On(pui::Notify::SelChange, OBJTREE_CTRL, [this] { OnSelChanged(); });
        On(pui::Notify::DblClick, OBJTREE_CTRL, [this] { OnDblClick(); });
        OnEvent(pui::Notify::RClick, OBJTREE_CTRL, [this](const pui::Event&) {
            OnRightClick();
            return intptr_t(0);
        });
        OnEvent(pui::Notify::BeginDrag, OBJTREE_CTRL, [this](const pui::Event&) {
            OnBeginDrag();
            return intptr_t(0);
        });
        // The tree fills the bar's inside.
        OnMsg(pui::kMsgSize, [this](uintptr_t, intptr_t size) {
            // The message packs the width in the low 16 bits and the height in the next 16:
            // 0x019000DC makes the tree 220 wide and 400 high.
            Ctrl()->Move(pui::Rect{0, 0, int(size & 0xFFFF), int((size >> 16) & 0xFFFF)});
            return intptr_t(0);
        });
    }
    pui::TreeCtl* Ctrl() { return &Tree(OBJTREE_CTRL); }
    void RunCmd(int id);

protected:
    bool OnInitDialog() override {
        auto drop = std::make_shared<CObjTreeDrop>(Ctrl());
        std::vector<uint32_t> formats = {pui::RegisterClipboardFormat("Zentriq 5.0A Full"),
                                         pui::RegisterClipboardFormat("Zentriq 5.0A Local")};
        pui::SetDropTarget(Ctrl(), drop, formats);
        // gWnd is set only after Create has returned, so the control is passed on directly here;
        // ObjTree_GetCtrl(ObjTree_GetWnd()) would still give null.
        App_SetObjTreeCtrl(Ctrl());
        // Made before the first project exists, the tree is built by File New.
        if (List()) ObjTree_Build(List(), Ctrl());
        return true;
    }
    // OK and Cancel do nothing, so that Enter or Esc can't close the docked tree.
    void OnOK() override {}
    void OnCancel() override {}

private:
    static DOC_LIST* List() { return static_cast<DOC_LIST*>(Slot(PS_DOC_LIST)); }
    // A true answer also proves that List() is not null. OnRightClick and OnBeginDrag rely on this
    // and use the list without a test of their own.
    bool TreeActive() const {
        DOC_LIST* l = List();
        return l && l->activeDoc == -4;
    }
    void OnSelChanged();
    void OnDblClick();
    void OnRightClick();
    void OnBeginDrag();
    void TreeCommand(int id);
    int SelDocKind();
};

namespace {
// Made by ObjTree_Create and destroyed by ObjTree_Destroy, which the main
// frame's teardown calls: no static destructor of its own runs at exit, when
// what the window's teardown needs may be gone.
CObjTreeWnd* gWnd = nullptr;
} // namespace

// Records the selected entries: all must share one kind, else the record
// holds none. Answers the document to show and whether tiles were chosen
// (1 page tiles, 2 body tiles).
static int TakeSelection(DOC_LIST* l, pui::TreeCtl* tree, int* tiles) {
    // Emptied first and given its kind last, so leaving early never keeps part of an earlier
    // selection.
    gSel = OBJ_TREE_SEL{};
    *tiles = 0;
    std::vector<Node> items = tree->GetSelectedItems();
    uint32_t kind = 0;
    int doc = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        uint32_t k = 0;
        int n = 0;
        ObjTree_GetItemData(tree, items[i], &k, &n);
        // One entry of another kind empties the whole record: two scales and a banner count as no
        // selection, and the commands then find nothing to act on.
        if (i > 0 && k != kind) {
            gSel = OBJ_TREE_SEL{};
            return 0;
        }
        kind = k;
        gSel.numbers.push_back(n);
        // A tile's number is unique only within its document's list, so the document is read from
        // the parent entry. Tiles from two documents can't be described by one record and are
        // refused.
        if (k == OBJ_PAGE_TILE || k == OBJ_BODY_TILES) {
            uint32_t dk = 0;
            int d = 0;
            ObjTree_GetItemData(tree, tree->GetParentItem(items[i]), &dk, &d);
            if (i > 0 && d != doc) {
                gSel = OBJ_TREE_SEL{};
                return 0;
            }
            doc = d;
        }
    }
    gSel.kind = kind;
    gSel.count = int(gSel.numbers.size());
    // With several documents selected, doc stays 0 and no window is brought up. One document
    // answers its own number.
    if (kind == OBJ_DOCS && gSel.count == 1 && gSel.numbers[0] > 0) doc = gSel.numbers[0];
    if (kind == OBJ_PAGE_TILE || kind == OBJ_BODY_TILES) *tiles = kind == OBJ_PAGE_TILE ? 1 : 2;
    gSel.doc = doc;
    gSel.docKind = Doc_Kind(Proj_GetDoc(l, doc));
    // A document folder alone stands for its kind of document.
    if (kind == OBJ_DOCS && gSel.count == 1 && gSel.numbers[0] == 0) {
        // Both document folders carry the same kind and number 0, so only the entry's handle tells
        // them apart.
        if (items[0] == gState.folder[OTF_QSTNRS]) gSel.docKind = DOC_QSTNR;
        if (items[0] == gState.folder[OTF_REPORTS]) gSel.docKind = DOC_RPT;
    }
    // One tile entry chosen selects its tile; several leave the document's
    // selection as it was.
    if (*tiles && gSel.count == 1) SelectDocTiles(l, doc, *tiles, gSel.numbers);
    return doc;
}

void CObjTreeWnd::OnSelChanged() {
    DOC_LIST* l = List();
    if (!l) return;
    // The tree becomes the active place before the selection is read. ShowDoc may then hand that
    // role to the document when a tile was chosen; for anything else the tree keeps it.
    DocWin_SetActive(l, DOC_ACTIVE_TREE);
    int tiles = 0;
    int doc = TakeSelection(l, Ctrl(), &tiles);
    if (doc > 0) ShowDoc(l, doc, tiles);
}

void CObjTreeWnd::OnDblClick() {
    DOC_LIST* l = List();
    if (l && l->activeDoc == -4) {
        // Messages are on, so a refusal is explained as well as beeped. folderAsInsert is on too:
        // a double click on the Scales folder asks for a new scale.
        if (CanTreeCmd(l, 8, 1, 1, this))
            FrameCommand(FRAME_CMD_MODIFY);
        else
            pui::Beep();
    } else if (l && l->activeDoc > 0) {
        // The first click on a tile has already made its document active, so the second arrives
        // here and modifies the tile as if chosen in the document.
        FrameCommand(FRAME_CMD_MODIFY);
    } else {
        pui::Beep();
    }
}

// 1 or 2 when the selection is one document folder or document, else 0.
int CObjTreeWnd::SelDocKind() {
    // Besides telling the kinds apart, a result above 0 makes Insert mean a new document, which
    // takes a different route from components in the menu and in TreeCommand.
    if (gSel.kind != OBJ_DOCS || gSel.count != 1) return 0;
    if (gSel.numbers[0] > 0) return gSel.docKind;
    Node it = Ctrl()->GetSelection();
    if (it == gState.folder[OTF_QSTNRS]) return 1;
    if (it == gState.folder[OTF_REPORTS]) return 2;
    return 0;
}

void CObjTreeWnd::OnRightClick() {
    if (TimedSaveTakesOver()) return;
    DOC_LIST* l = List();
    if (!TreeActive()) return;
    const pui::MenuResource* menu = pui::FindMenu(OBJTREE_MENU);
    if (!menu || menu->items.empty()) return;
    // A copy, so the caption change for Insert below does not alter the shared menu resource.
    pui::MenuItem popup = menu->items[0];
    int docKind = SelDocKind();
    pui::ClipData clip;
    bool hasClip = pui::ClipboardGet(clip) && !clip.Empty();
    // Asks with messages off, since finding out what to grey must not bring up boxes. TreeCommand
    // asks again with messages on when the command runs.
    auto enabled = [&](int id) {
        switch (id) {
        case OBJTREE_CMD_INSERT:
            if (docKind) return !AddLocked(l);
            return CanTreeCmd(l, 5, 0, 0, this);
        case OBJTREE_CMD_EDIT:
            return CanTreeCmd(l, 8, 0, 0, this);
        case OBJTREE_CMD_ADD_COPY:
            return CanTreeCmd(l, 9, 0, 0, this);
        case OBJTREE_CMD_DELETE:
            return Edit_CanDelCutCopy(l, 1, 0, nullptr, nullptr) != 0;
        case OBJTREE_CMD_CUT:
            return Edit_CanDelCutCopy(l, 2, 0, nullptr, nullptr) != 0;
        case OBJTREE_CMD_COPY:
            return Edit_CanDelCutCopy(l, 3, 0, nullptr, nullptr) != 0;
        case OBJTREE_CMD_PASTE: {
            Node it = Ctrl()->GetSelection();
            return hasClip && CanPasteDrop(l, &clip, uint32_t(Ctrl()->GetItemData(it)), EDIT_PASTE);
        }
        default:
            return false;
        }
    };
    pui::Request r;
    r.kind = pui::RequestKind::Popup;
    r.caption = popup.text;
    for (pui::MenuItem& it : popup.items) {
        if (it.kind != pui::MenuItem::Kind::Command) continue;
        // Insert on a document or its folder names the kind of document it will add.
        if (it.id == OBJTREE_CMD_INSERT && docKind)
            it.text = docKind == 1 ? "Add New Questionnaire" : "Add New Report";
        if (!r.text.empty()) r.text += "\n";
        r.text += it.text;
        // The text lists all commands, but only the enabled ones get into the buttons, which also
        // serve as the list of valid answers below.
        if (enabled(it.id)) r.buttons.push_back(it.id);
    }
    // The menu opens under the selected entry rather than at the pointer, so its commands visibly
    // belong to the entry they act on.
    pui::Rect at = Ctrl()->GetItemRect(Ctrl()->GetSelection());
    int x = at.left, y = at.bottom;
    Ctrl()->ClientToScreen(x, y);
    int chosen = pui::CurrentSeam().PopupMenu(this, r, popup, x, y);
    // A dismissed menu or a disabled command is not among the buttons, so nothing runs.
    if (std::find(r.buttons.begin(), r.buttons.end(), chosen) != r.buttons.end()) RunCmd(chosen);
}

// Shared by the popup menu and ObjTree_RunCommand. Delete, cut, copy and paste go to the frame's
// own commands; the other three need the tree's selection and are worked out in TreeCommand.
void CObjTreeWnd::RunCmd(int id) {
    switch (id) {
    case OBJTREE_CMD_INSERT:
    case OBJTREE_CMD_ADD_COPY:
    case OBJTREE_CMD_EDIT:
        TreeCommand(id);
        break;
    case OBJTREE_CMD_DELETE:
        FrameCommand(FRAME_CMD_DELETE);
        break;
    case OBJTREE_CMD_CUT:
        FrameCommand(FRAME_CMD_CUT);
        break;
    case OBJTREE_CMD_COPY:
        FrameCommand(FRAME_CMD_COPY);
        break;
    case OBJTREE_CMD_PASTE:
        FrameCommand(FRAME_CMD_PASTE);
        break;
    default:
        break;
    }
}

void CObjTreeWnd::TreeCommand(int id) {
    DOC_LIST* l = List();
    if (!l) return;
    // The editor's mode: 1 makes a new object, 5 a copy, 2 edits. These differ from the command
    // numbers passed to CanTreeCmd, where 5 means Insert New: Add Copy is mode 5 here but command
    // 9 below.
    int mode = id == OBJTREE_CMD_INSERT ? 1 : id == OBJTREE_CMD_ADD_COPY ? 5 : 2;
    int docKind = SelDocKind();
    // New documents are made by the frame's insert commands and skip the component editors. While
    // adding is locked, nothing happens.
    if (id == OBJTREE_CMD_INSERT && docKind) {
        if (!AddLocked(l))
            FrameCommand(docKind == 1 ? FRAME_CMD_INSERT_QSTNR : FRAME_CMD_INSERT_RPT);
        return;
    }
    // folderAsInsert is off, unlike for a double click: Edit on a folder is not turned into Insert
    // here.
    if (!CanTreeCmd(l, mode == 1 ? 5 : mode == 5 ? 9 : 8, 1, 0, this)) return;
    if (TimedSaveTakesOver()) return;
    if (!TreeActive() || gSel.kind == 0 || gSel.count != 1) return;
    int number = gSel.numbers[0];
    // Edit and Add Copy need an existing object, and a folder's number is 0. Insert may start from
    // a folder.
    if (mode != 1 && number <= 0) return;
    // Stays null except for question groups, the one kind here that gets its caption from the
    // tree.
    const char* caption = nullptr;
    switch (gSel.kind) {
    case OBJ_DOCS:
        if (mode == 1) return; // a new document comes from the Insert menu
        break;
    case OBJ_QGROUP:
        caption = mode == 1 ? "Insert Group" : mode == 5 ? "Copy Group" : "Edit Group";
        break;
    case OBJ_TXSTY:
    case OBJ_SCALE:
    case OBJ_BANNER:
    case OBJ_FORM_SEL:
    case OBJ_RESCALE:
    case OBJ_FILL_SET:
        break;
    default:
        return; // other kinds do nothing here
    }
    Edit_RunTreeEditor(gSel.kind, mode, number, caption, gFrame);
}

void CObjTreeWnd::OnBeginDrag() {
    if (TimedSaveTakesOver()) return;
    DOC_LIST* l = List();
    if (!TreeActive()) return;
    pui::ClipData data;
    // Fills data with the selected objects. If that fails there is nothing to carry, and no drag
    // starts.
    if (!Edit_DelCutCopy(l, EDIT_DRAG, gFrame, &data)) return;
    pui::DoDragDrop(this, data, pui::kDropCopy | pui::kDropMove);
}

uint32_t CObjTreeDrop::OnDragOver(const pui::ClipData& data, int x, int y, uint32_t) {
    Node it = tree_->HitTest(x, y);
    if (!it) return pui::kDropNone;
    DOC_LIST* l = static_cast<DOC_LIST*>(Slot(PS_DOC_LIST));
    uint32_t itemData = uint32_t(tree_->GetItemData(it));
    // The same question is asked again at each move of the pointer, so the highlight and cursor
    // follow the entry underneath.
    if (!CanPasteDrop(l, &data, itemData, EDIT_DROP)) {
        tree_->SelectDropTarget(0);
        return pui::kDropNone;
    }
    tree_->SelectDropTarget(it);
    // A move needs the dragged objects of this program and project; data
    // from elsewhere is copied.
    CLIP_HEADER h;
    // The order counts: h is filled by Clip_PeekHeader and may be read by Clip_IsOwnHeader only
    // after that has answered 1.
    const bool own = data.Has(Clip_LocalFormat()) &&
                     Clip_PeekHeader(&h, Clip_FullFormat(), &data) == 1 && Clip_IsOwnHeader(&h);
    // Ctrl or foreign data gives a copy. Own data dragged without Ctrl gives a move.
    return (pui::KeyModifiers() & pui::kAccCtrl) || !own ? pui::kDropCopy : pui::kDropMove;
}

bool CObjTreeDrop::OnDrop(const pui::ClipData& data, int x, int y, uint32_t effect) {
    Node it = tree_->HitTest(x, y);
    // The highlight goes first, so it is cleared even when the drop lands on no entry.
    tree_->SelectDropTarget(0);
    if (!it) return false;
    DOC_LIST* l = static_cast<DOC_LIST*>(Slot(PS_DOC_LIST));
    // The packed kind and number are copied out here, so the edit calls don't depend on the
    // entry's handle while they change the project.
    uint32_t itemData = uint32_t(tree_->GetItemData(it));
    if (effect & pui::kDropMove) return Edit_TreeMove(l, &data, &itemData, gFrame) != 0;
    return Edit_DoPasteDrop(l, &data, &itemData, EDIT_DROP, 0, gFrame) > 0;
}

// ---- public ----

OBJ_TREE_STATE* ObjTree_GetState() {
    return &gState;
}

const OBJ_TREE_SEL& ObjTree_GetSel() {
    return gSel;
}

// The order is fixed by the literal indexes used elsewhere: 0 for folders and documents, 2 for
// unused, 3 for the root, 4 for in use and 6 for used by the selection. A replacement set from
// App_GetObjTreeImages must keep it.
std::vector<pui::Image> ObjTree_MakeImages() {
    // Plain shapes in the roles' colours: a folder, an unused (grey), a root,
    // an in-use (blue) and a selected-use (red) marker.
    const uint32_t colours[7] = {0xFFD8B040, 0xFF808080, 0xFFB0B0B0, 0xFF306030,
                                 0xFF3060C0, 0xFF808080, 0xFFD03030};
    std::vector<pui::Image> v(7);
    for (int i = 0; i < 7; ++i) {
        v[i].width = v[i].height = 16;
        // 256 is 16 by 16 pixels, all transparent; the loops then colour a block 12 wide and 10
        // high, leaving a clear border.
        v[i].argb.assign(256, 0);
        for (int y = 3; y < 13; ++y)
            for (int x = 2; x < 14; ++x)
                v[i].argb[size_t(y * 16 + x)] = colours[i];
    }
    return v;
}

CObjTreeWnd* ObjTree_Create(pui::FrameWnd* frame) {
    // A second call gives back the existing window and ignores its frame.
    if (gWnd) return gWnd;
    gFrame = frame;
    auto w = std::make_unique<CObjTreeWnd>();
    if (!w->Create(frame)) return nullptr;
    w->AllowResize();
    if (frame)
        frame->AddDockBar(OBJTREE_BAR_ID, "Object Tree", w.get(), pui::kDockLeft | pui::kDockRight,
                          pui::DockSide::Left, 220);
    // Ownership moves to gWnd only now, so a failed Create above frees the window by itself.
    gWnd = w.release();
    return gWnd;
}

CObjTreeWnd* ObjTree_GetWnd() {
    return gWnd;
}

void ObjTree_Destroy() {
    if (!gWnd) return;
    // The registration is cleared only while it still names this tree, and before the window goes,
    // because the control belongs to the window.
    if (App_GetObjTreeCtrl() == gWnd->Ctrl()) App_SetObjTreeCtrl(nullptr);
    gWnd->DestroyWindow();
    // gWnd is null before the destructor runs, so code called during it finds no window instead of
    // one half destroyed.
    delete std::exchange(gWnd, nullptr);
    gFrame = nullptr;
    // A project's list may still hold the address of gState. That stays valid, as the object is
    // static, and now shows an empty tree.
    gState = OBJ_TREE_STATE{};
    gSel = OBJ_TREE_SEL{};
}

pui::TreeCtl* ObjTree_GetCtrl(CObjTreeWnd* w) {
    return w ? w->Ctrl() : nullptr;
}

void ObjTree_RunCommand(int id) {
    if (gWnd) gWnd->RunCmd(id);
}

// Adds after the existing children, which keeps entries in the order they are inserted. The new
// entry has data 0 until the caller sets it.
Node ObjTree_InsertItem(pui::TreeCtl* tree, Node parent, const char* text, int image) {
    if (!tree) return 0;
    return tree->InsertItem(parent, text ? text : "", image, image, 0, pui::TreeCtl::kLast);
}

void ObjTree_SetItemData(pui::TreeCtl* tree, Node item, uint32_t kind, int number) {
    if (tree && item) tree->SetItemData(item, intptr_t(ObjTree_MakeItemData(kind, number)));
}

// The result depends on the arguments: with numberOut it is the number alone, without it the whole
// packed word. For tile 3, a caller passing numberOut gets 3. A null tree or entry reads as kind
// 0, number 0.
uint32_t ObjTree_GetItemData(pui::TreeCtl* tree, Node item, uint32_t* kindOut, int* numberOut) {
    uint32_t data = tree && item ? uint32_t(tree->GetItemData(item)) : 0;
    if (kindOut) *kindOut = ObjTree_ItemKind(data);
    if (numberOut) {
        *numberOut = ObjTree_ItemNumber(data);
        return uint32_t(*numberOut);
    }
    return data;
}

void ObjTree_FillProjHooks(PROJ_HOOKS* hooks) {
    if (!hooks) return;
    // Looks the tree up when called, so the hook can be set before the window exists and outlives
    // it. A null list means there is no project: the tree is emptied, and the state with it, since
    // its handles are then dead.
    hooks->rebuildObjTree = [](void* list) {
        pui::TreeCtl* tree = ObjTree_GetCtrl(ObjTree_GetWnd());
        if (!tree) return;
        if (list) {
            ObjTree_Build(static_cast<DOC_LIST*>(list), tree);
        } else {
            tree->DeleteAllItems();
            gState = OBJ_TREE_STATE{};
            gSel = OBJ_TREE_SEL{};
        }
    };
}

void ObjTree_RefreshNow() {
    pui::TreeCtl* tree = ObjTree_GetCtrl(ObjTree_GetWnd());
    auto* list = static_cast<DOC_LIST*>(Slot(PS_DOC_LIST));
    if (tree && list) ObjTree_Refresh(list, tree, 0);
}

void ObjTree_MarkAllChanged(DOC_LIST* list) {
    ObjTree_MarkKindsChanged(list, kAllKinds);
}

void ObjTree_MarkKindsChanged(DOC_LIST* list, uint32_t kinds) {
    Proj_MarkKindsChanged(list, kinds);
}

// Changes no image itself; the next ObjTree_Refresh does. list->changedKinds is left alone, so
// captions and entries are not filled again for this.
void ObjTree_MarkStale(DOC_LIST*) {
    gState.flags |= OBJTREE_MARKS_STALE;
    Undo_NoteTreeKinds(Undo_GetStack(), 0, 1);
}

// Makes the folders and no entries. Everything below them comes with the next ObjTree_Refresh, so
// a caller who wants a full tree at once must refresh as well.
void ObjTree_Build(DOC_LIST* list, pui::TreeCtl* tree) {
    if (!Enter(list, tree, kSrcBuild)) return;
    if (auto* own = static_cast<const std::vector<pui::Image>*>(App_GetObjTreeImages()))
        tree->SetImages(*own);
    else
        tree->SetImages(ObjTree_MakeImages());
    tree->DeleteAllItems();
    // The in-use bits go to zero too. The next fill then finds each used component changed and
    // asks for new marks.
    gState = OBJ_TREE_STATE{};
    gSel = OBJ_TREE_SEL{};
    list->treeState = &gState;
    struct Folder {
        int slot, parent;
        const char* text;
        uint32_t kind;
    };
    // A parent must stand before its children, since its handle is read from gState.folder while
    // the table is walked. Kind 0 on Components means that no command applies to it.
    static const Folder kFolders[OTF_COUNT] = {
        {OTF_QSTNRS, -1, "Questionnaires", OBJ_DOCS},
        {OTF_REPORTS, -1, "Reports", OBJ_DOCS},
        {OTF_DB_QST, -1, "Database Questions", OBJ_QST},
        {OTF_COMPONENTS, -1, "Components", 0},
        {OTF_SCALES, OTF_COMPONENTS, "Scales", OBJ_SCALE},
        {OTF_FORM_SELS, OTF_COMPONENTS, "Form Filters", OBJ_FORM_SEL},
        {OTF_BANNERS, OTF_COMPONENTS, "Crosstab Banners", OBJ_BANNER},
        {OTF_QGROUPS, OTF_COMPONENTS, "Question Groups", OBJ_QGROUP},
        {OTF_RESCALES, OTF_COMPONENTS, "Rescales", OBJ_RESCALE},
        {OTF_FILL_SETS, OTF_COMPONENTS, "Graph Fill Colors", OBJ_FILL_SET},
        {OTF_TXSTY, OTF_COMPONENTS, "Text Styles", OBJ_TXSTY},
    };
    gState.root = ObjTree_InsertItem(tree, pui::TreeCtl::kRoot, "Survey Project Components", 3);
    ObjTree_SetItemData(tree, gState.root, 0, 0);
    for (const Folder& f : kFolders) {
        Node parent = f.parent < 0 ? gState.root : gState.folder[f.parent];
        gState.folder[f.slot] = ObjTree_InsertItem(tree, parent, f.text, 0);
        ObjTree_SetItemData(tree, gState.folder[f.slot], f.kind, 0);
    }
    tree->Expand(gState.root, true);
    // Without this a refresh would see no changed kinds and leave the new folders empty.
    ObjTree_MarkAllChanged(list);
    Leave(UtilOf(list), kSrcBuild);
}

void ObjTree_SetRootText(DOC_LIST* list, pui::TreeCtl* tree) {
    // Needs a built tree: before ObjTree_Build there is no root to name.
    if (!Enter(list, tree, kSrcRootText) || !gState.root) return;
    const char* path = Ans_GetDataFilePath(Ans_ProjectDb());
    std::string text = "Project: ";
    text += path && *path ? path : "Untitled";
    // Compared first, so an unchanged path does not make the control redraw.
    if (tree->GetItemText(gState.root) != text) tree->SetItemText(gState.root, text);
}

// Document 4 named Intake gives "4: Intake". A missing document or name leaves the part after the
// colon empty, and long names are cut to size.
void ObjTree_FmtDocCaption(DOC_LIST* list, int doc, char* out, int size) {
    if (!out || size < 1) return;
    const DOCUMENT* d = Proj_GetDoc(list, doc);
    std::snprintf(out, size_t(size), "%d: %s", doc, d && d->name ? d->name : "");
}

// Lists page tiles and then body tiles as one run of children. Both count from 1: two page tiles
// and three body tiles give 1, 2, 1, 2, 3, told apart by the kind in the data.
void ObjTree_FillDocTiles(DOC_LIST* list, DOCUMENT* doc, int, pui::TreeCtl* tree, Node docItem,
                          int) {
    if (!Enter(list, tree, kSrcDocTiles)) return;
    if (!doc) return void(Fail(UtilOf(list), kSrcDocTiles, 0xD003));
    std::vector<Row> rows;
    // Shared by all calls. Each caption is copied into its row's string before the next one
    // overwrites it.
    static char buf[TILE_CAPTION_MAX + 1];
    auto add = [&](TILE_LIST* tl, uint32_t kind) {
        for (int i = 1; tl && i <= tl->count; ++i) {
            buf[0] = 0;
            Tile_FmtCaption(tl, i, buf);
            rows.push_back({buf, ObjTree_MakeItemData(kind, i), 4});
        }
    };
    add(doc->pageGraphics, OBJ_PAGE_TILE);
    add(doc->body, OBJ_BODY_TILES);
    // After an error the rows may be incomplete, so the entries already in the tree are left as
    // they are.
    if (Leave(UtilOf(list), kSrcDocTiles)) return;
    Reuse(tree, docItem, rows);
}

// Fills the document entries first and then the tiles below each, because Reuse may have turned an
// entry into another document while its old tiles still hang under it.
void ObjTree_FillDocs(DOC_LIST* list, pui::TreeCtl* tree, Node folder, int kind, int captions) {
    if (!Enter(list, tree, kSrcDocs)) return;
    if (kind != DOC_QSTNR && kind != DOC_RPT) return void(Fail(UtilOf(list), kSrcDocs, 0xD005));
    std::vector<Row> rows;
    std::vector<int> numbers;
    char buf[300];
    // Starts at 0, and each call moves n to the next document of this kind. Document numbers can
    // have gaps, so they are kept in numbers: for documents 2 and 5, the second entry gets the
    // tiles of 5.
    for (int n = 0; Proj_NextDoc(list, &n, kind);) {
        ObjTree_FmtDocCaption(list, n, buf, int(sizeof buf));
        rows.push_back({buf, ObjTree_MakeItemData(OBJ_DOCS, n), 0});
        numbers.push_back(n);
    }
    std::vector<Node> items = Reuse(tree, folder, rows);
    for (size_t i = 0; i < items.size(); ++i) {
        ObjTree_FillDocTiles(list, Proj_GetDoc(list, numbers[i]), numbers[i], tree, items[i],
                             captions);
        if (Leave(UtilOf(list), kSrcDocs)) return;
    }
}

// Works in two steps: it brings the in-use bits up to date for all objects, then refills the
// folder only if this kind changed. inUse must have room for bit count + 1: with 7 objects that is
// bit 8, in a second byte.
void ObjTree_FillComponents(DOC_LIST* list, pui::TreeCtl* tree, Node folder, uint32_t kind,
                            const void* mgr, int count, uint8_t* inUse, OBJTREE_CAPTION caption,
                            int addNew) {
    if (!list || !tree || !inUse) return;
    MORVELL_UTIL* u = UtilOf(list);
    bool changed = false;
    for (int n = 1; n <= count; ++n) {
        bool used = Proj_IsItemInUse(kind, n) != 0;
        if (Pending(u)) return;
        if (used != BitOf(inUse, n)) SetBit(inUse, n, used), changed = true;
    }
    // The number past the end is never in use. When the last of 5 objects has been deleted, this
    // clears the bit 5 it left behind.
    if (BitOf(inUse, count + 1)) SetBit(inUse, count + 1, false), changed = true;
    // Done before the kind is tested: an object can come into use elsewhere without its own list
    // changing, and its mark must still be renewed.
    if (changed) ObjTree_MarkStale(list);
    if (!(list->changedKinds & kind)) return;
    std::vector<Row> rows;
    char buf[1001];
    for (int n = 1; n <= count; ++n) {
        buf[0] = 0;
        caption(mgr, n, buf, int(sizeof buf));
        // Grey for unused, red when the current selection uses it, blue when something else does.
        // The selection is asked about only for objects in use.
        int image = !BitOf(inUse, n) ? 2 : UsedBySel(list, kind, n) ? 6 : 4;
        rows.push_back({buf, ObjTree_MakeItemData(kind, n), image});
    }
    // The extra row stands for an object not made yet, so it takes the next free number and the
    // unused image.
    if (addNew) {
        buf[0] = 0;
        caption(mgr, count + 1, buf, int(sizeof buf));
        rows.push_back({buf, ObjTree_MakeItemData(kind, count + 1), 2});
    }
    Reuse(tree, folder, rows);
}

// First refills what list->changedKinds names, then sets images if the marks are stale. Either
// half can run without the other.
void ObjTree_Refresh(DOC_LIST* list, pui::TreeCtl* tree, int captions) {
    if (!Enter(list, tree, kSrcRefresh)) return;
    MORVELL_UTIL* u = UtilOf(list);
    bool rebuilt = false;
    uint32_t word = list->changedKinds;
    // Without a root the changed kinds are kept, and are dealt with once the tree has been built.
    if (word != 0 && gState.root) {
        ObjTree_SetRootText(list, tree);
        if (word & (OBJ_DOCS | OBJ_BODY_TILES)) {
            ObjTree_FillDocs(list, tree, gState.folder[OTF_QSTNRS], DOC_QSTNR, captions);
            ObjTree_FillDocs(list, tree, gState.folder[OTF_REPORTS], DOC_RPT, captions);
        }
        if ((word & (OBJ_QST | OBJ_GRID)) && Slot(PS_QST_STORE))
            Qst_FillObjTree(static_cast<QST_STORE*>(Slot(PS_QST_STORE)), tree,
                            gState.folder[OTF_DB_QST], 0);
        // The component fills in the folders' order; the managers that are
        // not part of the program yet have nothing to list.
        if (auto* sc = static_cast<const SCALE_LIST*>(Slot(PS_SCALES)))
            Scale_FillTree(sc, tree, gState.folder[OTF_SCALES], gState.scales, 0);
        if (const FORM_SEL_LIST* fs = FormSel_ProjectList())
            FormSel_RefreshTree(fs, tree, gState.folder[OTF_FORM_SELS], gState.formSels);
        if (const BANNER_LIST* bl = BannerList_ProjectList())
            BannerList_UpdateTree(bl, tree, gState.folder[OTF_BANNERS], gState.banners);
        if (const QGROUP_LIST* qg = QGroup_ProjectList())
            QGroup_FillTree(qg, tree, gState.folder[OTF_QGROUPS], gState.qgroups);
        if (auto* rs = static_cast<const RESCALE_LIST*>(Slot(PS_RESCALES)))
            Rescale_FillObjTree(rs, tree, gState.folder[OTF_RESCALES], gState.rescales, 0);
        if (auto* fs = static_cast<const FILL_SET_LIST*>(Slot(PS_FILL_SETS)))
            Fill_FillObjTree(fs, tree, gState.folder[OTF_FILL_SETS], gState.fillSets, 0);
        // Called whatever kinds changed, because ObjTree_FillComponents also looks for changed use
        // and tests the kind by itself.
        if (auto* ts = static_cast<const TXSTY_LIST*>(Slot(PS_TXSTY)))
            ObjTree_FillComponents(list, tree, gState.folder[OTF_TXSTY], OBJ_TXSTY, ts, ts->count,
                                   gState.txsty, TxStyCaption);
        if (Leave(u, kSrcRefresh)) return; // the word stays for the next refresh
        // Cleared once for all kinds, so it must come after the last fill; a kind not yet handled
        // would otherwise be lost.
        list->changedKinds = 0;
        rebuilt = true;
    }
    // Comes after the fills, because they create the entries to be marked and may themselves set
    // this flag.
    if (gState.flags & OBJTREE_MARKS_STALE) {
        ObjTree_ApplyMarks(list, tree);
        tree->Invalidate();
    } else if (rebuilt) {
        tree->Invalidate();
    }
}

void ObjTree_MarkItem(DOC_LIST* list, pui::TreeCtl* tree, Node item, const uint8_t* inUse) {
    if (!tree || !item || !inUse) return;
    uint32_t kind = 0;
    int n = 0;
    ObjTree_GetItemData(tree, item, &kind, &n);
    // Must follow the same rule as ObjTree_FillComponents, or a component's image would depend on
    // which of the two set it last.
    int image = !BitOf(inUse, n) ? 2 : UsedBySel(list, kind, n) ? 6 : 4;
    // Set only on a difference, which spares redrawing when most marks stay the same.
    if (tree->GetItemImage(item) != image) tree->SetItemImage(item, image, image);
}

// Walks the existing entries and changes only their images. It answers at once unless the flag is
// set, so calling it without need costs little.
void ObjTree_ApplyMarks(DOC_LIST* list, pui::TreeCtl* tree) {
    if (!list || !tree || !(gState.flags & OBJTREE_MARKS_STALE) || !gState.root) return;
    for (int f : {OTF_QSTNRS, OTF_REPORTS}) {
        for (Node d = tree->GetChildItem(gState.folder[f]); d; d = tree->GetNextSibling(d)) {
            int doc = 0;
            ObjTree_GetItemData(tree, d, nullptr, &doc);
            for (Node t = tree->GetChildItem(d); t; t = tree->GetNextSibling(t)) {
                uint32_t kind = 0;
                int n = 0;
                ObjTree_GetItemData(tree, t, &kind, &n);
                // Tile numbers repeat between documents, so tile 2 turns red only under the active
                // document. Tiles are never shown as unused.
                int image = doc == list->activeDoc && UsedBySel(list, kind, n) ? 6 : 4;
                tree->SetItemImage(t, image, image);
            }
        }
    }
    auto* store = static_cast<QST_STORE*>(Slot(PS_QST_STORE));
    for (Node q = tree->GetChildItem(gState.folder[OTF_DB_QST]); q; q = tree->GetNextSibling(q)) {
        uint32_t kind = 0;
        int n = 0;
        ObjTree_GetItemData(tree, q, &kind, &n);
        bool used = false;
        // A grid counts as used by the selection when one of its questions is. For questions 3, 7
        // and 9 with 7 in use, the loop stops at 7. Without a store or grid it stays unused.
        if (kind == OBJ_GRID) {
            GRID_RCD* g = store ? Qst_GridSlot(store, n) : nullptr;
            int pos = 0, qst = 0;
            while (!used && g && Grid_NextQst(g, &pos, &qst, 0))
                used = UsedBySel(list, OBJ_QST, qst);
        } else {
            used = UsedBySel(list, kind, n);
        }
        tree->SetItemImage(q, used ? 6 : 4, used ? 6 : 4);
    }
    struct Marked {
        int folder;
        const uint8_t* bits;
    };
    const Marked marked[] = {{OTF_SCALES, gState.scales},     {OTF_FORM_SELS, gState.formSels},
                             {OTF_BANNERS, gState.banners},   {OTF_QGROUPS, gState.qgroups},
                             {OTF_RESCALES, gState.rescales}, {OTF_FILL_SETS, gState.fillSets},
                             {OTF_TXSTY, gState.txsty}};
    // A folder with nothing listed has no children and is passed over, so components without a
    // manager need no special case.
    for (const Marked& m : marked)
        for (Node it = tree->GetChildItem(gState.folder[m.folder]); it;
             it = tree->GetNextSibling(it))
            ObjTree_MarkItem(list, tree, it, m.bits);
    // Dropped only after all folders are marked. The cast brings the inverted mask, which is
    // widened to int, back to the width of the flags.
    gState.flags &= uint16_t(~OBJTREE_MARKS_STALE);
}
