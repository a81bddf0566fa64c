/*
 * Keeps a run's block of 16-bit flags matched to its count, and ends a publishing run by showing
 * its log, after a file error box if it failed.
 */
#include "publish/pubresults.h"

#include <cstring>

#include "interchange/impexp_done.h"
#include "project/docsettings.h"
#include "project/projfile.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/projutil.h"

// An unchanged count returns the block with its flags intact. Otherwise 5 held and 8 wanted frees
// the old block and gives 16 zeroed bytes. dropped is set on a change but not cleared here, so the
// caller initialises it.
uint16_t* Pub_QstFlagBlock(uint16_t* flags, int held, int n, bool* dropped) {
    MORVELL_UTIL* u = DocSet_Util();
    void* block = flags;
    if (n != held) {
        if (block) u->ShoFree(&block);
        block = nullptr;
        if (dropped) *dropped = true;
    }
    if (!block && n > 0 && u->ShoAlloc(&block, int32_t(2 * n))) std::memset(block, 0, size_t(2 * n));
    return static_cast<uint16_t*>(block);
}

void Pub_ShowPublishResults(pui::Wnd* parent, VSTR* log, int rc, const char* failedPath,
                            const char* operation, const char* note, int helpTopic) {
    MORVELL_UTIL* u = DocSet_Util();
    if (rc != 0) {
        // Reported here as a file error; what the run stacked must not end
        // the program as an internal error.
        if (projutil::Pending(u)) u->ErrStat_Clear(3);
        Proj_FileErrorBox(parent, failedPath ? failedPath : "", "Publishing", rc, 0);
        log->AddStrs("\r\n\r\n****** Publishing incomplete due to error.");
    }
    ImpExp_ShowPublishResults(parent, log->GetTxt(0), rc == 0, operation, note, helpTopic);
}
