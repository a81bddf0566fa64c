/*
 * Ends a publish run by telling the user how it went, and fits a settings record's per-question
 * flags to the current question count. A nonzero result code first goes through the failure
 * report, which shows a box and extends the log; the results dialog then shows that same log, so
 * the failure text must be added before it opens.
 */
#include "publish_ui/pubresults.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "interchange_ui/impexp_done.h"
#include "project/docsettings.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/projhist.h"
#include "project/projutil.h"

// A null block is allocated even when the counts agree. The flag behind dropped is only ever set
// to true, so the caller must initialise it. With n at 0 nothing is allocated.
uint16_t* Pub_QstFlagBlock(uint16_t* flags, int held, int n, bool* dropped) {
    MORVELL_UTIL* u = DocSet_Util();
    void* block = flags;
    if (n != held) {
        if (block) u->ShoFree(&block);
        block = nullptr;
        if (dropped) *dropped = true;
    }
    if (!block && n > 0 && u->ShoAlloc(&block, int32_t(2 * n)))
        std::memset(block, 0, size_t(2 * n));
    return static_cast<uint16_t*>(block);
}

void Pub_ReportPublishFailure(pui::Wnd* parent, VSTR* log, int rc, const char* failedPath) {
    MORVELL_UTIL* u = DocSet_Util();
    const char* path = failedPath ? failedPath : "";
    if (!projutil::Pending(u)) {
        Proj_FileErrorBox(parent, path, "Publishing", rc, 0);
    } else {
        // The stack from its first entry (the failing step) out, as the
        // internal-error report names it.
        std::string codes;
        const int n = u->ErrStat_HowMany();
        for (int i = 0; i < n && i < 13; ++i) {
            // Depth runs from the far end of the stack up to 0: with three entries it takes -2,
            // -1, 0. Only the first entry also gives its error code, with the top bit masked off,
            // and at most 13 entries are listed.
            const int depth = -(n - 1) + i;
            char item[32];
            if (i == 0)
                std::snprintf(item, sizeof item, "0x%04X-0x%04X",
                              unsigned(u->ErrStat_GetSrc(depth)),
                              unsigned(u->ErrStat_GetErr(depth) & 0x7FFF));
            else
                std::snprintf(item, sizeof item, ", 0x%04X", unsigned(u->ErrStat_GetSrc(depth)));
            codes += item;
        }
        // The codes must be collected before this call, which empties what the loop reads.
        u->ErrStat_Clear(3);
        char text[2048];
        Proj_FormatFileError("Publishing", path, rc, 0, text, sizeof text);
        const std::string why = "The publish stopped on an internal error (" + codes + ").";
        pui::MessageBox(parent, std::string(text) + "\r\n\r\n" + why, "File Error",
                        pui::kMbIconInformation);
        log->AddStrs(("\r\n\r\n" + why).c_str());
    }
    log->AddStrs("\r\n\r\n****** Publishing incomplete due to error.");
}

void Pub_ShowPublishResults(pui::Wnd* parent, VSTR* log, int rc, const char* failedPath,
                            const char* operation, const char* note, int helpTopic) {
    if (rc != 0) Pub_ReportPublishFailure(parent, log, rc, failedPath);
    ImpExp_ShowPublishResults(parent, log->GetTxt(0), rc == 0, operation, note, helpTopic);
}
