// Edit operations on the current selection of the program: the objects
// selected in the object tree (the document list's active document is -4)
// or the tiles selected in the active document. The tests that decide which
// of Delete, Cut, Copy and Drag the selection allows, the action that
// carries them out (the clipboard data, the deletion, the undo snapshots),
// the protection of the tiles the document properties manage, and the
// document helpers the other edit operations share.
//
// Tests run in two ways: without the interactive flag as the enable test of
// a command, with it just before the action, when they show reminders and
// messages. A refusal whose reminder has not been shown yet leaves a command
// enabled (result 1), so that the first click explains it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DOC_LIST;
struct DOCUMENT;
namespace pui {
class ClipData;
class Wnd;
} // namespace pui

// The edit operations shared by the tests, the actions and the commands.
enum EDIT_OP : int {
    EDIT_DELETE = 1,
    EDIT_CUT = 2,
    EDIT_COPY = 3,
    EDIT_DRAG = 4,
    EDIT_INSERT_NEW = 5,
    EDIT_PASTE = 6,
    EDIT_DROP = 7,
    EDIT_EDIT = 8,
    EDIT_ADD_COPY = 9,
};

// The view flag of a document whose formatting is pending: nothing in it is
// deleted, cut, copied or pasted.
constexpr uint16_t EDIT_VIEW_FORMAT_PENDING = 0x40;

// Delete 1, Cut 2, Copy 3 or Drag 4 of the selection: the number of objects
// or tiles it would take, 0 when the operation is not possible (or, as an
// enable test, 1 while an unseen reminder explains the refusal). msg, when
// given, is emptied and receives the question a deletion asks first.
int Edit_CanDelCutCopy(DOC_LIST* l, int op, int interactive, pui::Wnd* owner, std::string* msg);

// The checks of deleting document n: the reminder that refuses it (256 an
// Executive Summary or Data Table report, 1024 the project's only
// questionnaire, 2048 the master questionnaire); -1 for a questionnaire with
// forms in the answer database (interactively, after telling the user); 0
// when it may go, with the question to ask in msg.
int Edit_DocDeleteCheck(DOC_LIST* l, int n, int interactive, pui::Wnd* owner, std::string* msg);

// Carries the operation out after its interactive test. Cut, Copy and Drag
// fill source with the data (the full block, the local block for a drag,
// and for tiles their text and picture); Delete and Cut delete what passed
// the test, one undo snapshot per tree object or one for the tiles. 1 when
// it was done, 0 when the test refused or the user said no.
int Edit_DelCutCopy(DOC_LIST* l, int op, pui::Wnd* owner, pui::ClipData* source);

// The object tree's part of the data: the sizes of the full block (header,
// language block and the records of the objects) and, for a drag, of the
// local block (header and one 16-bit number per object); and the records and
// numbers written after the headers. The objects are of one component kind.
int Edit_SizeClipData(uint32_t kind, const std::vector<int>& numbers, int drag, int32_t* fullSize,
                      int32_t* localSize);
void Edit_WriteClipData(uint32_t kind, const std::vector<int>& numbers, uint8_t** full,
                        uint8_t** local);

// Deletes (op 1) or cuts (op 2) the objects or tiles that passed the test,
// after asking msg (when not empty) with Yes and No.
void Edit_DeleteSel(DOC_LIST* l, int op, pui::Wnd* owner, const std::string& msg,
                    const std::vector<int>& passed);

// Whether an edit of tiles managed by the document properties may go on
// (Delete, Cut, Drag of such tiles, and Insert New, Paste, Drop next to
// them): the "Document-Managed Tiles" question, whose Yes turns the whole
// group into ordinary tiles (a drag is still refused then).
bool Edit_CheckManagedTiles(DOCUMENT* d, int op, pui::Wnd* owner);

// The n-th selected tile (1-based) of the document's current tile list
// (page graphics in view mode 1, body in view mode 2), with the first
// selection's mode and the selected page; 0 past the end and in other modes.
int Doc_GetNthSelTile(DOCUMENT* d, int n, int* mode, int* page);

// The first body tile of a questionnaire, in document order, that shows
// question (kind 4) or grid (2048) item; 0 when none. The document it lies
// in goes to docOut when given. Other kinds: 0xD005.
int Proj_FindItemTileUser(DOC_LIST* l, uint32_t kind, int item, int* docOut = nullptr);

// Fills the untranslated texts of language slot a from slot b in every
// question and grid tile of the document's body (after its content language
// changed from a to b).
void Doc_FillTileLangTexts(DOCUMENT* d, int a, int b);
