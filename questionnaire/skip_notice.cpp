// The skip notice before publishing or answer entry.
#include "questionnaire/skip_notice.h"

#include <cstdio>
#include <string>

#include "platform/ui/seam.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "questionnaire/qst_err.h"
#include "tiles/skip.h"
#include "tiles/skip_check.h"
#include "util/morvell_util.h"

namespace {

constexpr uint16_t kSrcCheckBeforeStart = 0x52E7;
constexpr const char* kCaption = "Skip/Branch Notice";
constexpr int kNameChars = 51;

MORVELL_UTIL* Util() {
    return ScUtil();
}
// Pushes the source with the pending code; true when an error was pending.
bool Exit() {
    return QErr_Exit(kSrcCheckBeforeStart);
}

// "    %d: " and the document name shortened with an ellipsis.
void AddLine(std::string* text, const DOC_LIST* docList, int n) {
    char line[32];
    std::snprintf(line, sizeof line, "    %d: ", n);
    char name[kNameChars + 1] = "";
    const DOCUMENT* d = Proj_GetDoc(docList, n);
    const char* full = d ? d->name : nullptr;
    if (full && *full) Util()->StrCatEllipsis(name, full, kNameChars);
    *text += line;
    *text += name;
    *text += "\r\n";
}

TILE_LIST* BodyOf(const DOC_LIST* docList, int n) {
    const DOCUMENT* d = Proj_GetDoc(docList, n);
    return d ? d->body : nullptr;
}

void ClearReviewMark(const DOC_LIST* docList, int n) {
    TILE_LIST* list = BodyOf(docList, n);
    if (list && list->skipSlots > 0 && Skip_HasAny(list)) list->flags &= uint16_t(~SKIP_LF_CHANGED);
}

// The user was told: the "may have affected" mark of questionnaire n (of
// every one for n 0 or below) that has skip records is cleared.
void ClearReviewMarks(const DOC_LIST* docList, int n) {
    if (n > 0) return ClearReviewMark(docList, n);
    for (int pos = 0; Proj_NextDoc(docList, &pos, DOC_QSTNR);)
        ClearReviewMark(docList, pos);
}

} // namespace

// A failing check answers "do not go on": a start whose skips could not be
// checked must not run for respondents.
int Skip_CheckBeforeStart(DOC_LIST* docList, pui::Wnd* owner, int docNum, const char* operation) {
    if (Exit()) return 1;
    if (!docList) {
        Util()->_ErrStat_report(kSrcCheckBeforeStart, 0xD003);
        return 1;
    }
    const char* op = operation ? operation : "";
    std::string invalid, affected;
    int pos = 0;
    for (;;) {
        int n = 0;
        if (docNum > 0) {
            if (pos++) break;
            n = docNum;
        } else {
            if (!Proj_NextDoc(docList, &pos, DOC_QSTNR)) break;
            n = pos;
        }
        TILE_LIST* list = BodyOf(docList, n);
        if (!list) continue;
        const int paged = Doc_IsPagedSurveyNum(docList, n) ? 1 : 0;
        Skip_Check(list, n, 0, paged);
        if (Exit()) return 1;
        if (list->skipSlots <= 0 || !Skip_HasAny(list)) continue;
        if (list->flags & (SKIP_LF_ALL & ~SKIP_LF_CHANGED)) {
            if (invalid.empty())
                invalid = "Editing has invalidated the Skips/Branches for these "
                          "Questionnaire(s):\r\n\r\n";
            AddLine(&invalid, docList, n);
        } else if (list->flags & SKIP_LF_CHANGED) {
            if (affected.empty())
                affected = "Questionnaire editing might have affected the Skips/Branches for "
                           "these Questionnaire(s):\r\n\r\n";
            AddLine(&affected, docList, n);
        }
        if (Exit()) return 1;
    }
    if (!invalid.empty()) {
        if (!affected.empty()) invalid += "\r\n" + affected;
        invalid += "\r\nThe skips/branches must be corrected before starting ";
        invalid += op;
        invalid += ".";
        pui::MessageBox(owner, invalid, kCaption, pui::kMbOk | pui::kMbIconWarning);
        return 1;
    }
    if (!affected.empty()) {
        affected += "\r\nDo you want to examine the skips/branches before starting ";
        affected += op;
        affected += " (recommended)?";
        int answer =
            pui::MessageBox(owner, affected, kCaption, pui::kMbYesNo | pui::kMbIconWarning);
        ClearReviewMarks(docList, docNum);
        if (Exit()) return 1;
        return answer == pui::kIdNo ? 0 : 1;
    }
    return 0;
}
