// The project's own manager kinds and their sections of the project file:
// the history, the access settings, the document list and the pictures.
#include "project/doclist.h"
#include "project/pic_file.h"
#include "project/picture.h"
#include "project/proj_kinds.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/rcd_file.h"

using namespace projutil;

namespace {

int ReadHistory(PROJECT* p, PROJ_SECTION_IO& s) {
    Proj_NewHistory(p->util, Proj_Holder<PROJ_HISTORY>(p, PS_HISTORY));
    return Pending(p->util) ? TopErr(p->util) : Proj_ReadHistoryIo(Proj_History(p), s.io);
}
int WriteHistory(PROJECT* p, PROJ_SECTION_IO& s) {
    return Proj_WriteHistoryIo(Proj_History(p), s.io);
}

int ReadAccess(PROJECT* p, PROJ_SECTION_IO& s) {
    Proj_NewAccess(p->util, Proj_Holder<PROJ_ACCESS>(p, PS_ACCESS));
    return Pending(p->util) ? TopErr(p->util) : Proj_ReadAccessIo(Proj_Access(p), s.io);
}
int WriteAccess(PROJECT* p, PROJ_SECTION_IO& s) {
    return Proj_WriteAccessIo(Proj_Access(p), s.io);
}

// The documents link the questions of the store read before them.
int ReadDocs(PROJECT* p, PROJ_SECTION_IO& s) {
    return Proj_ReadDocList(s.io, Proj_Holder<DOC_LIST>(p, PS_DOC_LIST), 0, 0,
                            p->slot[PS_QST_STORE]);
}
int WriteDocs(PROJECT* p, PROJ_SECTION_IO& s) {
    return Proj_WriteDocList(static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]), s.io, 0, 0);
}

// Linked pictures are found from where the file lies.
int ReadPictures(PROJECT* p, PROJ_SECTION_IO& s) {
    return Pic_ReadList(s.io, Proj_Holder<PIC_LIST>(p, PS_PICTURES), 0, s.file->szName);
}
int WritePictures(PROJECT* p, PROJ_SECTION_IO& s) {
    return Pic_WriteList(static_cast<PIC_LIST*>(p->slot[PS_PICTURES]), s.io, 0, s.file->szName);
}

} // namespace

void Proj_RegisterOwnManagers() {
    Proj_RegisterKind({PS_HISTORY, &Proj_HistoryOps, PROJ_SEC_HISTORY, ReadHistory, WriteHistory});
    Proj_RegisterKind({PS_ACCESS, &Proj_AccessOps, PROJ_SEC_ACCESS, ReadAccess, WriteAccess});
    Proj_RegisterKind({PS_DOC_LIST, &DocList_MgrOps, PROJ_SEC_DOCUMENTS, ReadDocs, WriteDocs});
    Proj_RegisterKind(
        {PS_PICTURES, &Pic_ListMgrOps, PROJ_SEC_PICTURES, ReadPictures, WritePictures});
}
