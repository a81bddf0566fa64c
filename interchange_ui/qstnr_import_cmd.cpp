#include "interchange_ui/qstnr_import_cmd.h"

#include <string>

#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "interchange/qstnr_import.h"
#include "interchange_ui/imp_qstsc_dlg.h"
#include "platform/ui/seam.h"
#include "project/curqst.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/docops.h"
#include "project/projfile.h"
#include "project/undo.h"
#include "tiles/tile_list.h"
#include "tiles/tile_listops.h"

namespace {

// The file to import, or "" after Cancel.
std::string AskFile(pui::Wnd* frame, bool xml) {
    pui::FileDialogArgs a;
    a.filter = xml ? "XML File (.xml)|*.xml||" : "Text File (.txt)|*.txt||";
    a.filterIndex = 1;
    a.defaultExt = xml ? "xml" : "txt";
    a.initialFolder = App_GetDataDir();
    a.flags = pui::kFileMustExist | pui::kPathMustExist | pui::kHideReadOnly;
    if (!pui::FileDialog(frame, a)) return std::string();
    return a.fileName;
}

// The end of a paged survey's questions: before its closing page (shown
// after the answers are sent, with nothing to answer), on the page before
// it. Elsewhere the end of the body (pos 0).
void AtEnd(DOCUMENT* doc, int* pos, int* page) {
    *pos = *page = 0;
    TILE_LIST* body = doc->body;
    if (!body || body->count < 1 || !Tile_IsPagedList(body, body->owner)) return;
    const int last = Tile_GetPageOf(body, body->count);
    int first = 0, count = 0;
    if (last > 1 && Doc_PageRole(doc, last) == 5 &&
        Doc_PageTiles(doc, last, &first, nullptr, &count) && first >= 1 && count > 0) {
        *pos = first;
        *page = last - 1;
    }
}

// Where the imported tiles go: false when the user stopped. pos 0 appends.
bool AskInsertion(pui::Wnd* frame, DOCUMENT* doc, const char* caption, int* pos, int* page) {
    AtEnd(doc, pos, page);
    TILE_LIST* body = doc->body;
    int mode = 0, selPage = 0;
    const int first = body ? Tile_GetNthSel(body, 1, &mode, &selPage) : 0;
    if (first < 1) {
        // A selected page of a paged survey takes the tiles at its end.
        int pages = 0;
        PAGE_ENTRY* list = body && selPage > 0 && Tile_IsPagedList(body, body->owner)
                               ? Tile_DocPageList(body->owner, &pages)
                               : nullptr;
        if (list && selPage <= pages) {
            *page = selPage;
            *pos = list[selPage - 1].firstTile + list[selPage - 1].tileCount;
            if (*pos > body->count) *pos = 0;
        }
        return true;
    }
    const std::string text = std::string("Imported questions will be added before the selected ") +
                             (mode ? "insertion line." : "tile.") +
                             "\r\n\r\nYes to do so, No to insert at end or Cancel to stop import";
    const int answer =
        pui::MessageBox(frame, text, caption, pui::kMbYesNoCancel | pui::kMbIconQuestion);
    if (answer == pui::kIdCancel) return false;
    if (answer != pui::kIdYes) return true;
    // An insertion line stands after its tile.
    *pos = mode ? first + 1 : first;
    if (*pos > body->count) *pos = 0;
    if (Tile_IsPagedList(body, body->owner)) *page = Tile_GetPageOf(body, first);
    return true;
}

// An import ends by bringing the question store into the questionnaire's
// order, which deletes the questions that no tile uses (while the project
// does not keep them): the user says first whether that may happen. False
// stops the import before anything changed.
bool AskBeforeDropping(pui::Wnd* frame, const char* caption) {
    const int n = Proj_CountQstsToDrop(App_DocList());
    if (n < 1) return true;
    const std::string text =
        std::to_string(n) + (n == 1 ? " question is" : " questions are") +
        " on no tile of the current questionnaire and hold no answers: the import will "
        "delete " +
        (n == 1 ? "it" : "them") +
        " when it brings the questions into the questionnaire's order.\r\n\r\nYes to import "
        "and delete " +
        (n == 1 ? "it" : "them") + ", No to stop the import and keep every question.";
    return pui::MessageBox(frame, text, caption, pui::kMbYesNo | pui::kMbIconQuestion) ==
           pui::kIdYes;
}

// The matchup belongs to the import: the scales it makes and assigns are
// undone with the import's own undo level, so that none of them takes one
// of the five levels of its own.
void RunMatchup(pui::Wnd* frame, QSTNR_IMPORT* imp, DOCUMENT* doc) {
    if (imp->stepCount < 1 || Util_PendingErr()) return;
    UNDO_STACK* undo = Undo_GetStack();
    const uint32_t enabled = undo ? undo->flags & UNDO_ENABLED : 0;
    if (undo) undo->flags &= ~UNDO_ENABLED;
    {
        CImpQstScDlg dlg(frame, imp, doc, 0);
        dlg.DoModal();
    }
    if (undo) undo->flags |= enabled;
}

} // namespace

void QImp_RunTextCommand(pui::Wnd* frame, DOCUMENT* doc) {
    if (Doc_Kind(doc) != DOC_QSTNR) return;
    QSTNR_IMPORT imp;
    Imp_InitQstnrImportOpts(&imp);
    const std::string path = AskFile(frame, false);
    int pos = 0, page = 0;
    if (!path.empty() && AskInsertion(frame, doc, "Import Text", &pos, &page) &&
        AskBeforeDropping(frame, "Import Text")) {
        // The changed document is laid out and shown again when the update ends.
        DOC_LIST* l = App_DocList();
        const int level = Proj_BeginUpdate(l);
        char message[400] = {};
        const int rc = Qst_ImportTextFile(doc, &imp, path.c_str(), pos, page, message);
        if (rc)
            Proj_FileErrorBox(frame, path.c_str(), "importing text file", rc, 0);
        else if (message[0])
            pui::MessageBox(frame, message, "Import Text", pui::kMbOk | pui::kMbIconInformation);
        else
            RunMatchup(frame, &imp, doc);
        Proj_EndUpdate(l, level, frame, 1);
    }
    QImp_Free(&imp);
}

void QImp_RunXmlCommand(pui::Wnd* frame, DOCUMENT* doc) {
    if (Doc_Kind(doc) != DOC_QSTNR) return;
    QSTNR_IMPORT imp;
    Imp_InitQstnrImportOpts(&imp);
    const std::string path = AskFile(frame, true);
    static char note[kQImpMessageMax + 1], message[kQImpMessageMax + 1];
    note[0] = message[0] = 0;
    int rc = path.empty() ? -1 : QImp_ReadXmlFile(&imp, doc, path.c_str(), note, message);
    if (rc > 0) {
        Proj_FileErrorBox(frame, path.c_str(), "importing XML file", rc, 0);
    } else if (rc == 0 && message[0]) {
        pui::MessageBox(frame, message, "Import XML Questionnaire", pui::kMbOk | pui::kMbIconStop);
    } else if (rc == 0 && !Util_PendingErr()) {
        int pos = 0, page = 0;
        bool go;
        if (imp.translation)
            go = pui::MessageBox(frame,
                                 "Imported file has translations and matches the open survey "
                                 "project.\r\nOK to substitute the translated labels?",
                                 "Import XML",
                                 pui::kMbOkCancel | pui::kMbIconQuestion) == pui::kIdOk;
        else
            go = AskInsertion(frame, doc, "Import XML", &pos, &page);
        if (go && !imp.translation) go = AskBeforeDropping(frame, "Import XML");
        if (go) {
            DOC_LIST* l = App_DocList();
            const int level = Proj_BeginUpdate(l);
            QImp_ImportXml(&imp, pos, page, note, message);
            if (note[0] || message[0]) {
                const std::string text = std::string(message) + note;
                const size_t a = text.find_first_not_of("\r\n");
                pui::MessageBox(frame, a == std::string::npos ? text : text.substr(a), "Import XML",
                                pui::kMbOk | pui::kMbIconInformation);
            } else if (!imp.translation) {
                RunMatchup(frame, &imp, doc);
            }
            Proj_EndUpdate(l, level, frame, 1);
        }
    }
    QImp_Free(&imp);
}
