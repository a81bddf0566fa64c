/*
 * Publishes one report in either of two forms: files for each figure tile (images or tabbed text),
 * or HTML pages with the tiles in table rows. Both publishes check the base name, lay the report
 * out, step through its report-on record with Steps, write tile by tile, and add a history entry
 * once all went well. Failures travel two ways, as a result code and as an error pending in the
 * utility object, so the loops test both. Result 3 means the report has no tiles.
 */
#include "webgen/rptweb.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_db.h"
#include "interchange/log_text.h"
#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/doclist.h"
#include "project/docsettings.h"
#include "project/pagearr.h"
#include "project/project.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "questionnaire/qst_tilefit.h"
#include "render/pagefurn.h"
#include "render/render_util.h"
#include "render/rpt_flow.h"
#include "render/tile_paint.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/rpt_util.h"
#include "report/rpton.h"
#include "report_render/figclip.h"
#include "report_render/figdraw.h"
#include "report_render/figdraw_datatbl.h"
#include "report_render/line_list.h"
#include "tiles/tile_access.h"
#include "tiles/tile_caption.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "util/arrays.h"
#include "util/paint.h"
#include "util/progress.h"
#include "webgen/web_escape.h"
#include "webgen/web_figimage.h"
#include "webgen/web_gfx.h"
#include "webgen/web_html.h"
#include "webgen/web_out.h"
#include "webgen/web_paths.h"
#include "webgen/web_userfiles.h"
#include "webgen/webgen_util.h"

using logtext::Fmt;
using namespace projutil;

namespace {

constexpr uint16_t kSrcFigures = 0xD156;
constexpr uint16_t kSrcFigLog = 0xD157;
constexpr uint16_t kSrcFigTile = 0xD158;
constexpr uint16_t kSrcHtml = 0x52F5;
constexpr uint16_t kSrcPageEnd = 0x52F6;
constexpr uint16_t kSrcPageHead = 0x52F7;
constexpr uint16_t kSrcRow = 0x52F8;
constexpr uint16_t kSrcHtmlLog = 0xD116;

constexpr int kSpacerCell = 360; // twips between tiles of a row

const char* Str(const void* p) {
    return p ? static_cast<const char*>(p) : "";
}

// old is released before text is copied, so text must not point into it. Null or empty text is
// kept as null, which Str turns back into "".
void* DupText(MORVELL_UTIL* u, void* old, const char* text) {
    old = FreeBlk(u, static_cast<char*>(old));
    return text && *text ? DupStr(u, text) : nullptr;
}

// A report is laid out when first shown: one that was never in front is laid
// out before its tiles are published.
void LayOutFirst(DOCUMENT* doc) {
    if (DOC_LIST* l = rutil::Docs()) Fmt_FormatDocs(l, nullptr, 3, doc->owner);
}

// The report-on stepping of one publish: which steps, the shown step to
// restore and the document list's flag while a report-on record is in use.
struct Steps {
    DOCUMENT* doc = nullptr;
    REPORT_ON* r = nullptr;
    int count = 0; // 0: one pass without step text
    int first = 0, last = 0;
    int saved = 0;
    bool every = false;
    bool flagged = false;

    // Fewer than two steps leave count at 0, a single pass. Otherwise first and last span all
    // steps, or just the shown one forced into range: with 5 steps, a curStep of 0 gives 1 and 7
    // gives 5.
    Steps(DOCUMENT* d, bool everyStep) : doc(d) {
        r = RptOn_OfDocument(d);
        if (r && r->stepCount >= 2) {
            count = r->stepCount;
            saved = r->curStep;
            every = everyStep;
            first = every ? 1 : std::max(1, std::min(int(r->curStep), count));
            last = every ? count : first;
        }
        // Done also for a record without several steps. The destructor clears the list's flag only
        // when it was set here.
        if (r && RptOn_HasSettings(r))
            if (DOC_LIST* l = rutil::Docs()) {
                l->state |= 2;
                flagged = true;
            }
    }
    int Passes() const { return count ? last - first + 1 : 1; }
    // Brings step s in; false when an every-step publish leaves it out.
    bool Show(int s) {
        if (!count) return true;
        // The record is ended before the step changes and begun again on the new step.
        RptOn_End(r);
        RptOn_ShowStep(doc, s, 1);
        const int problem = RptOn_Begin(r);
        if (doc->rpt) r->problem = int16_t(problem < 0 ? 0 : problem);
        // A nonzero answer from RptOn_FindFirstForm leaves the step out, unless RPTON_PRINT_EMPTY
        // is set. When only the shown step is published this test does not apply, so that step is
        // written in any case.
        if (every && !(r->flags & RPTON_PRINT_EMPTY) && RptOn_FindFirstForm(r) != 0) return false;
        return true;
    }
    // Also after a failure: the error waits meanwhile.
    ~Steps() {
        // Declared first, so it is destroyed last and covers both restoring steps below.
        rptutil::ErrAside aside;
        if (count) {
            RptOn_End(r);
            RptOn_ShowStep(doc, saved, 0);
        }
        if (flagged)
            if (DOC_LIST* l = rutil::Docs()) l->state &= uint16_t(~2u);
    }
};

// The progress window over the main frame.
struct Progress {
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    Progress(const char* caption, int total) {
        // No window to show it over (a run without the main frame): none.
        if (!App_GetMainFrame()) fp = nullptr;
        if (fp) fp->StartFP(static_cast<MV_HWND>(App_GetMainFrame()), total, caption, "", "");
    }
    ~Progress() {
        if (fp && fp->IsStarted()) fp->EndFP();
    }
};

// One more tile done, its text shown.
void Bump(const char* text) {
    // Without a started window this does nothing, so the tile writers also work outside a full
    // publish.
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    if (!fp || !fp->IsStarted()) return;
    fp->ResetName(text);
    fp->DoBump(1);
}

int TileCount(const DOCUMENT* doc) {
    return doc && doc->body ? doc->body->count : 0;
}

// A publish-history entry of kind 5.
int AddHistory(MORVELL_UTIL* u, const std::string& text, VSTR* log) {
    PROJ_HISTORY* h = Proj_History(Proj_Get());
    // A project without a history is no failure: the publish still succeeds.
    if (!h) return 0;
    PROJ_HIST_ENTRY e{};
    if (int r = Proj_InitExportHist(u, &e, 5)) return r;
    if (!text.empty()) u->ShoStrCpy(&e.text, text.c_str());
    u->ShoStrCpy(&e.log, log && log->pText ? log->pText : "");
    e.secondTime = logtext::ProjectSaved().time;
    const int r = Proj_AddExportHist(h, &e);
    // When the entry is refused its two strings are still held here and must be freed; once added
    // they are left to the history.
    if (r) {
        u->ShoFree(reinterpret_cast<void**>(&e.text));
        u->ShoFree(reinterpret_cast<void**>(&e.log));
    }
    return r;
}

// The base name of either publish starts every file name: it is checked as
// the publish dialog checks it, also when it comes from a project file. A
// refused name is the failing path (result 1, nothing written), the
// dialog's message in the log.
bool BaseNameOk(DOCUMENT* doc, int html, std::string* path, VSTR* log) {
    char msg[WEB_MSG_SIZE] = "";
    const char* base = RptWeb_BaseName(doc, html);
    if (Web_CheckFileName(base, "Base file name", msg, int(sizeof msg))) return true;
    *path = base;
    log->AddStrs(msg, "\r\n");
    return false;
}

// Text and table figures, and data tables listed form by form.
bool TabbedFigure(const FIGURE* fig, const TILE_REF* ref) {
    if (!fig) return false;
    if (fig->type == FIG_TYPE_DATA_TABLE) return (DataTbl_Options(ref) & DTBL_FORM_LIST) != 0;
    return fig->type == FIG_TYPE_TEXT || fig->type == FIG_TYPE_TABLE;
}

} // namespace

// ---- Settings ----

const char* RptWeb_Folder(const DOCUMENT* doc, int html) {
    // Callers join the folder and the file name with nothing between, so the stored folder must
    // end with its separator.
    if (!doc || !doc->rpt) return "";
    return Str(html ? doc->rpt->html36 : doc->rpt->lastFolder);
}

const char* RptWeb_BaseName(const DOCUMENT* doc, int html) {
    if (!doc || !doc->rpt) return "";
    return Str(html ? doc->rpt->html40 : doc->rpt->baseName);
}

void RptWeb_SetTexts(DOCUMENT* doc, int html, const char* folder, const char* baseName) {
    if (!doc || !doc->rpt) return;
    MORVELL_UTIL* u = WebDocUtil(doc);
    RPT_SETTINGS* s = doc->rpt;
    if (html) {
        s->html36 = DupText(u, s->html36, folder);
        s->html40 = DupText(u, s->html40, baseName);
    } else {
        s->lastFolder = static_cast<char*>(DupText(u, s->lastFolder, folder));
        s->baseName = static_cast<char*>(DupText(u, s->baseName, baseName));
    }
}

// The mode sits in bits 21 and 22: flags 0x00400000 give 2. Mode 0 publishes the shown step only,
// 1 puts all steps on one HTML page, 2 gives each step its own page; for figures 1 and 2 mean the
// same. A stored 3 reads as 0.
int RptWeb_StepsMode(const DOCUMENT* doc) {
    const int m = doc && doc->rpt ? int((doc->rpt->flags >> 21) & 3u) : 0;
    return m == 3 ? 0 : m;
}

void RptWeb_SetStepsMode(DOCUMENT* doc, int mode) {
    if (!doc || !doc->rpt) return;
    doc->rpt->flags = (doc->rpt->flags & ~(3u << 21)) | (uint32_t(mode & 3) << 21);
}

// The digits follow the number of reports, so that names sort in document order: number 3 among 12
// reports gives "D03_", among 150 "D0003_". A lone report gets no prefix.
std::string RptWeb_DocPrefix(const DOCUMENT* doc) {
    const int reports = Proj_CountRpts(rutil::Docs(), 1);
    if (!doc || reports < 2) return "";
    const int digits = reports < 10 ? 1 : reports < 100 ? 2 : 4;
    return Fmt("D%0*d_", digits, int(doc->owner));
}

// The width follows the step total, not the step, so that names sort in step order: 3 of 12 gives
// "Step03".
std::string RptWeb_StepText(int step, int steps) {
    const int digits = steps < 10 ? 1 : steps < 100 ? 2 : steps < 1000 ? 3 : steps < 10000 ? 4 : 5;
    return Fmt("Step%0*d", digits, step);
}

// ---- Figures ----

void RptWeb_FiguresLogHead(DOCUMENT* doc, VSTR* log) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcFigLog)) return;
    // Fail's result is dropped, as this function answers nothing; the publish loop looks for a
    // pending error instead.
    if (!doc) return void(Fail(u, kSrcFigLog, 0xD003));
    if (!log || !doc->rpt) return void(Fail(u, kSrcFigLog, 0xD005));
    std::string s = Fmt("Log of Report Figures publish of %d: %s\r\n    published to %s",
                        int(doc->owner), Str(doc->name), RptWeb_Folder(doc, 0));
    s += "\r\n        written at " + logtext::FileTimeText(pbase::NowFileTime());
    s += logtext::ProjectLines() + "\r\n\r\n";
    s += std::string("\r\nBase file name ") + RptWeb_BaseName(doc, 0) +
         Fmt("\r\nResolution %d\r\n", Web_FigureResolution(doc));
    s += std::string("\r\nText figures as ") +
         ((doc->rpt->pubOptions & 1u) ? "tabbed text" : "image") + " files\r\n\r\n";
    log->AddStrs(s.c_str());
}

// Writes one tile's files. Their names start with folder, base name, document prefix, step and
// tile: base "Wave", prefix "D03_", step "Step03" and tile 7 give "Wave_D03_Step03_T7_", to which
// "Tabbed.txt" or the piece number is added.
int RptWeb_PublishFigureTile(DOCUMENT* doc, TILE_LIST* body, int n, const char* stepText,
                             const char* docPrefix, VSTR* log, std::string* path) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcFigTile)) return TopErr(u);
    if (!doc) return Fail(u, kSrcFigTile, 0xD003);
    if (!body || !log || !doc->rpt) return Fail(u, kSrcFigTile, 0xD005);
    TILE_REF ref{};
    Tile_GetRef(body, &ref, n, nullptr);
    // n itself is not range-checked; a reference without the valid bit stops here.
    if (!(ref.kindWord & TILE_REF_VALID)) return Fail(u, kSrcFigTile, 0xD005);
    // Graphic tiles give no figure file; 0 lets the loop go on to the next tile.
    if (Tile_GetKind(&ref) == TILE_KIND_RPT_GRAPHIC) return 0;
    char caption[TILE_CAPTION_MAX + 1] = "";
    Tile_FmtCaption(body, n, caption);
    log->AddStrs("   ", caption);
    Bump(caption);
    // The caption is logged before this test, so a refused tile is the last one named in the log.
    if (Tile_GetUpdFlags(&ref) != 0) return Fail(u, kSrcFigTile, 0xD011);
    const std::string step = stepText ? stepText : "";
    const std::string base =
        Fmt("%s%s_%s%s%sT%d_", RptWeb_Folder(doc, 0), RptWeb_BaseName(doc, 0),
            docPrefix ? docPrefix : "", step.c_str(), step.empty() ? "" : "_", n);
    FIGURE* fig = Fig_Get(Fig_ProjectList(), Fig_GetTileFigNum(&ref));
    if ((doc->rpt->pubOptions & 1u) && TabbedFigure(fig, &ref)) {
        VSTR text;
        text.Initialize(0);
        Fig_WriteBodyText(fig, doc, &ref, &text);
        const std::string file = base + "Tabbed.txt";
        // Copied out before DeAlloc gives the buffer up. The test for a pending error comes after
        // that, so the error path frees the buffer too.
        std::string bytes = text.nLength > 0 ? std::string(text.pText, size_t(text.nLength)) : "";
        text.DeAlloc();
        if (Pending(u)) return Leave(u, kSrcFigTile);
        // An empty text still gets its file, holding the word "Empty".
        if (bytes.empty()) bytes = "Empty";
        if (!pbase::WriteFileAtomic(file, bytes)) {
            if (path) *path = file;
            return 1;
        }
    } else {
        TILE_POS pos{};
        // One image per piece of the tile. m counts from 0 but the file number from 1, so the
        // first piece is 1.
        for (int m = 0; Doc_TilePieceRect(doc, m, &pos, &ref, nullptr); ++m) {
            PRINTPAINT pp;
            HDC dc = nullptr;
            HBITMAP bitmap = nullptr;
            HGDIOBJ replaced = nullptr;
            const WEB_FIG_PIECE piece{pos.page, pos.left, pos.top, pos.right, pos.bottom};
            // An error pending in the utility object goes before the plain result r, here and
            // after the save below.
            if (int r = Web_BeginFigureBitmap(doc, &pp, &dc, &ref, Web_FigureResolution(doc),
                                              &bitmap, &replaced, &piece))
                return Leave(u, kSrcFigTile) ? TopErr(u) : r;
            Paint_Tile(body, &pp, n, doc, 0);
            // A paint error leaves before the save, so the job and the bitmap are ended here.
            if (Pending(u)) {
                pp.EndJob();
                Web_EndFigureBitmap(doc, &dc, &bitmap, replaced);
                return Leave(u, kSrcFigTile);
            }
            if (int r = Web_SaveFigureImage(doc, &pp, &dc, 1, &bitmap, replaced, base.c_str(),
                                            m + 1, nullptr, nullptr)) {
                if (path)
                    *path = base + Fmt("%d_P.%s", m + 1,
                                       Str(Web_FigureImageExt(Web_FigureImageFormat(doc, 1))));
                return Leave(u, kSrcFigTile) ? TopErr(u) : r;
            }
        }
    }
    // Ends the tile's log line only on success; after a failure the caption stays open at the end
    // of the log.
    log->AddStrs("\r\n");
    return Leave(u, kSrcFigTile);
}

int RptWeb_PublishFigures(DOCUMENT* doc, std::string* path, VSTR* log, int selectedOnly) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (path) path->clear();
    if (Refuse(u, kSrcFigures)) return TopErr(u);
    if (!doc) return Fail(u, kSrcFigures, 0xD003);
    if (!path || !log || !doc->rpt) return Fail(u, kSrcFigures, 0xD005);
    if (!BaseNameOk(doc, 0, path, log)) return 1;
    LayOutFirst(doc);
    if (Pending(u)) return TopErr(u);
    if (TileCount(doc) < 1) return 3;
    // A format of 0 is replaced before the first tile, since the image file's extension follows
    // from it.
    if (Web_FigureImageFormat(doc, 1) == 0) Web_SetFigureImageFormat(doc, 1, WEBIMG_JPEG100);
    const std::string prefix = RptWeb_DocPrefix(doc);
    Doc_SetPageVars(doc, 1, 1);
    int rc = 0;
    {
        // Declared before progress: at the block's end the window closes first, then the shown
        // step comes back, also after a failure.
        Steps steps(doc, RptWeb_StepsMode(doc) != 0);
        RptWeb_FiguresLogHead(doc, log);
        Progress progress("Publish Report Figures", TileCount(doc) * steps.Passes());
        // Without steps first and last are both 0, so the loop runs once with s = 0.
        for (int s = steps.first; !rc && !Pending(u) && s <= steps.last; ++s) {
            if (!steps.Show(s)) continue;
            const std::string stepText = steps.count ? RptWeb_StepText(s, steps.count) : "";
            if (steps.count) log->AddStrs("\r\nReport On ", stepText.c_str(), "\r\n\r\n");
            TILE_LIST* body = doc->body;
            if (selectedOnly) {
                for (int k = 1; !rc; ++k) {
                    const int n = Tile_GetNthSel(body, k, nullptr, nullptr);
                    if (n < 1) break;
                    rc = RptWeb_PublishFigureTile(doc, body, n, stepText.c_str(), prefix.c_str(),
                                                  log, path);
                }
            } else {
                for (int n = 1; !rc && n <= body->count; ++n)
                    rc = RptWeb_PublishFigureTile(doc, body, n, stepText.c_str(), prefix.c_str(),
                                                  log, path);
            }
            if (!steps.count) break;
        }
        // Turns an error that no call returned into the result, so that no history entry is
        // written for it.
        if (!rc && Pending(u)) rc = TopErr(u);
        if (!rc)
            rc = AddHistory(u, std::string(RptWeb_Folder(doc, 0)) + RptWeb_BaseName(doc, 0), log);
    }
    return rc;
}

// ---- HTML pages ----

void RptWeb_HtmlLogHead(DOCUMENT* doc, VSTR* log) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcHtmlLog)) return;
    if (!doc) return void(Fail(u, kSrcHtmlLog, 0xD003));
    if (!log || !doc->rpt) return void(Fail(u, kSrcHtmlLog, 0xD005));
    std::string s = Fmt("Log of Web Report publish of %d: %s\r\n    published to %s",
                        int(doc->owner), Str(doc->name), RptWeb_Folder(doc, 1));
    s += "\r\n        written at " + logtext::FileTimeText(pbase::NowFileTime());
    s += logtext::ProjectLines() + "\r\n";
    s += std::string("\r\n        base file name ") + RptWeb_BaseName(doc, 1) + "\r\n\r\n";
    log->AddStrs(s.c_str());
}

// Leaves a table, row and cell open around the page's content; RptWeb_WritePageEnd closes them, so
// the two must be used as a pair. Each write runs only while r is 0, so later writes cannot hide
// the first failure.
int RptWeb_WritePageHead(DOCUMENT* doc, WEB_OUT* out) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcPageHead)) return TopErr(u);
    if (!doc) return Fail(u, kSrcPageHead, 0xD003);
    if (!out || !doc->rpt) return Fail(u, kSrcPageHead, 0xD005);
    int r = WebOut_Write(out, "<html>\r\n\r\n<head>\r\n<title>");
    if (!r) r = Web_WriteText(doc, out, Str(doc->name));
    if (!r)
        r = WebOut_Write(out, "</title>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                              "charset=iso-8859-1\">\r\n</head>\r\n");
    if (!r) r = WebOut_Printf(out, "\r\n<body bgcolor=\"#%02X%02X%02X\">\r\n", 255, 255, 255);
    if (!r) {
        // A project without a file has neither a time nor a file to name.
        const logtext::PROJECT_SAVED saved = logtext::ProjectSaved();
        std::string by = "Zentriq";
        if (saved.time) by += " " + logtext::FileTimeText(saved.time);
        by += saved.path.empty()
                  ? std::string(" from a project not saved yet")
                  : std::string(" from file ") + Str(Ans_GetDataFileNameExt(Ans_ProjectDb()));
        // The text may hold a file name, so it goes through Web_HtmlComment: a "-->" in it would
        // end the comment early.
        r = WebOut_Printf(out, "\r\n<!-- Published by %s -->\r\n", Web_HtmlComment(by).c_str());
    }
    if (!r)
        r = WebOut_Write(out, "<!-- This page may be used under the terms of the licence "
                              "agreements of the Zentriq software it was made with. -->\r\n"
                              "<!-- Zentriq is a trademark of its makers. -->\r\n");
    if (!r) {
        // Bits 8 and 9 hold the alignment: flags 0x200 give 2, right. Both 0 and 3 fall to left.
        const int align = int((doc->rpt->flags >> 8) & 3u);
        r = WebOut_Printf(out, "\r\n<table width=\"%d\" border=\"0\" align=\"%s\"><tr><td>\r\n",
                          int(doc->rpt->pageWidth),
                          align == 1   ? "center"
                          : align == 2 ? "right"
                                       : "left");
    }
    if (Pending(u)) return Leave(u, kSrcPageHead);
    return r;
}

int RptWeb_WritePageEnd(DOCUMENT* doc, WEB_OUT* out) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcPageEnd)) return TopErr(u);
    if (!doc) return Fail(u, kSrcPageEnd, 0xD003);
    if (!out) return Fail(u, kSrcPageEnd, 0xD005);
    int r = WebOut_Write(out, "\r\n</td></tr></table>\r\n");
    if (!r) r = WebOut_Write(out, "\r\n</body>\r\n</html>\r\n");
    return r;
}

// n is the first tile of the row on entry and its last on return, so the caller's ++n starts the
// next row: if 5 and 6 stand beside 4, the call with 4 returns 6 and the loop goes on with 7.
int RptWeb_WriteTileRow(DOCUMENT* doc, WEB_OUT* out, TILE_LIST* body, int* n, const char* stepText,
                        const char* docPrefix, VSTR* log) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcRow)) return TopErr(u);
    if (!doc) return Fail(u, kSrcRow, 0xD003);
    if (!out || !body || !n || !log || *n < 1 || *n > body->count) return Fail(u, kSrcRow, 0xD005);
    const int first = *n;
    int last = first;
    TILE_REF ref{};
    Tile_GetRef(body, &ref, first, nullptr);
    if (Tile_GetUpdFlags(&ref) != 0) return Fail(u, kSrcRow, 0xD011);
    // The first tile not set beside its neighbour ends the row. The update flags of the whole row
    // are tested before any of it is written, so a refused tile does not leave half a row on the
    // page.
    for (int k = first + 1; k <= body->count; ++k) {
        TILE_REF next{};
        Tile_GetRef(body, &next, k, nullptr);
        if (!Tile_GetBeside(&next)) break;
        if (Tile_GetUpdFlags(&next) != 0) return Fail(u, kSrcRow, 0xD011);
        last = k;
    }
    // Space up to 240 counts as none and falls back to kSpacerCell: 240 gives 360, while 300 gives
    // 60 and 960 gives 720.
    const int above = Qst_TileGetSpaceAbove(&ref) - 240;
    int r = WebOut_Printf(
        out, "\r\n%s<img src=\"wxspacer.gif\" width=\"1\" height=\"%d\" alt=\"wxspacer.gif\">\r\n",
        HTML_INDENT[1], Doc_PixelsToText(doc, above > 0 ? above : kSpacerCell, 0));
    const bool row = last > first;
    const int level = row ? 4 : 1;
    const int spacer = Doc_PixelsToText(doc, kSpacerCell, 0);
    if (!r && row)
        r = WebOut_Printf(
            out, "\r\n%s<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n%s<tr>\r\n",
            HTML_INDENT[1], HTML_INDENT[1]);
    const std::string step = stepText ? stepText : "";
    for (int k = first; !r && k <= last; ++k) {
        TILE_REF t{};
        Tile_GetRef(body, &t, k, nullptr);
        if (row) {
            std::string width;
            // A tile of automatic width gets no width attribute. Later cells give up the spacer's
            // width, because a spacer cell stands before each: with a spacer of 24, tiles of 300
            // and 200 give cells of 300, 24 and 176, still 500 in all.
            if (Tile_GetWidth(&t) != TILE_AUTO) {
                int w = Doc_PixelsToText(doc, Fig_GetLayoutWidth(&t), 0);
                if (k > first) w -= spacer;
                width = Fmt(" width=\"%d\"", w);
            }
            r = WebOut_Printf(out, "%s<td%s>\r\n", HTML_INDENT[2], width.c_str());
            if (r) break;
        }
        char caption[TILE_CAPTION_MAX + 1] = "";
        Tile_FmtCaption(body, k, caption);
        log->AddStrs("   ", caption);
        Bump(Fmt("Tile %d", k).c_str());
        if (Tile_GetKind(&t) == TILE_KIND_RPT_GRAPHIC) {
            char errName[WEB_PATH_MAX + 1] = "";
            r = Web_WriteGraphicTable(doc, out, &t, level, errName, 0);
        } else {
            const std::string base =
                Fmt("%s%s%s%sT%d_", RptWeb_Folder(doc, 1), docPrefix ? docPrefix : "", step.c_str(),
                    step.empty() ? "" : "_", k);
            FIGURE* fig = Fig_Get(Fig_ProjectList(), Fig_GetTileFigNum(&t));
            // A tile without a figure writes nothing but keeps its cell, so the row's columns stay
            // in place.
            if (fig) r = Fig_WriteHtml(fig, out, &t, doc, base.c_str(), level, log);
        }
        if (r || Pending(u)) break;
        log->AddStrs("\r\n");
        if (row) {
            r = WebOut_Printf(out, "%s</td>\r\n", HTML_INDENT[2]);
            if (!r && k < last)
                r = WebOut_Printf(out, "%s<td width=\"%d\">\r\n%s</td>\r\n", HTML_INDENT[2], spacer,
                                  HTML_INDENT[2]);
        }
    }
    if (!r && !Pending(u) && row)
        r = WebOut_Printf(out, "%s</tr>\r\n%s</table>\r\n", HTML_INDENT[1], HTML_INDENT[1]);
    *n = last;
    if (Pending(u)) return Leave(u, kSrcRow);
    return r;
}

int RptWeb_PublishHtml(DOCUMENT* doc, std::string* path, VSTR* log) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (path) path->clear();
    if (Refuse(u, kSrcHtml)) return TopErr(u);
    if (!doc) return Fail(u, kSrcHtml, 0xD003);
    if (!path || !log || !doc->rpt) return Fail(u, kSrcHtml, 0xD005);
    if (!BaseNameOk(doc, 1, path, log)) return 1;
    LayOutFirst(doc);
    if (Pending(u)) return TopErr(u);
    if (TileCount(doc) < 1) return 3;
    if (Web_FigureImageFormat(doc, 0) == 0) Web_SetFigureImageFormat(doc, 0, WEBIMG_JPEG80);
    if (int r = Web_AllocLineBuf(u)) return r;
    // Frees the line buffer on each way out, early returns included.
    struct LineBuf {
        ~LineBuf() { Web_FreeLineBuf(); }
    } lineBuf;
    const std::string prefix = RptWeb_DocPrefix(doc);
    const std::string folder = RptWeb_Folder(doc, 1), base = RptWeb_BaseName(doc, 1);
    Doc_SetPageVars(doc, 1, 1);
    const int mode = RptWeb_StepsMode(doc);
    WEB_OUT* page = nullptr;
    std::string pagePath;
    int rc = 0;
    {
        Steps steps(doc, mode != 0);
        RptWeb_HtmlLogHead(doc, log);
        // Tile rows name wxspacer.gif without a folder, so it must lie beside the pages.
        for (const char* image : {"wxspacer.gif", "bar_c0.gif"}) {
            const std::string from = std::string(App_GetWebImagesDir()) + image;
            if ((rc = u->CopyFileAsNormal(from.c_str(), (folder + image).c_str()))) {
                *path = from;
                return rc;
            }
        }
        char errName[WEB_PATH_MAX + 1] = "";
        // Cleared first so that the log gets only this publish's notes. They are taken before rc
        // is tested, so the notes of a failed copy are logged too.
        Web_ClearFileNotes();
        rc = Web_CopyGraphicFiles(doc, folder.c_str(), log, errName, nullptr);
        log->AddStrs(Web_TakeFileNotes().c_str());
        if (rc) {
            *path = errName;
            return Pending(u) ? Leave(u, kSrcHtml) : rc;
        }
        Progress progress("Publish HTML Report", TileCount(doc) * steps.Passes());
        for (int s = steps.first; !rc && !Pending(u) && s <= steps.last; ++s) {
            if (!steps.Show(s)) continue;
            const std::string stepText = steps.count ? RptWeb_StepText(s, steps.count) : "";
            // In mode 1 all steps share one page, so its name carries no step. stepText is still
            // handed to the tiles, whose file names must differ from step to step.
            const std::string pageStep = mode == 1 ? "" : stepText;
            // Modes 0 and 1 open one page, at the first step shown. In mode 2 the page is closed
            // after each step, and this test counts on WebOut_Close having set page to null.
            if (!page) {
                const std::string name = Fmt("%s%s%s%s.htm", prefix.c_str(), base.c_str(),
                                             pageStep.empty() ? "" : "_", pageStep.c_str());
                pagePath = folder + name;
                if (folder.size() + prefix.size() + base.size() + pageStep.size() + 1 > 260) {
                    // Too long a path fails before the page is opened; pagePath is already set, so
                    // the caller still learns the name.
                    rc = 1;
                    break;
                }
                if ((rc = WebOut_Open(pagePath.c_str(), &page))) break;
                if ((rc = RptWeb_WritePageHead(doc, page))) break;
                log->AddStrs("\r\nStart web page ", name.c_str(), "\r\n\r\n");
            }
            if (!stepText.empty()) log->AddStrs("\r\nReport On ", stepText.c_str(), "\r\n\r\n");
            for (int n = 1; !rc && n <= doc->body->count; ++n)
                rc = RptWeb_WriteTileRow(doc, page, doc->body, &n, stepText.c_str(), prefix.c_str(),
                                         log);
            if (!rc && mode == 2) {
                if (!(rc = RptWeb_WritePageEnd(doc, page))) rc = WebOut_Close(&page);
            }
            if (!steps.count) break;
        }
        if (!rc && Pending(u)) rc = TopErr(u);
        // Ends the page that modes 0 and 1 kept open; in mode 2 there is none left.
        if (!rc && page) {
            if (!(rc = RptWeb_WritePageEnd(doc, page))) rc = WebOut_Close(&page);
        }
        // pagePath names the last page opened. If every step was left out it is empty, and
        // AddHistory then sets no text.
        if (!rc) rc = AddHistory(u, pagePath, log);
        // Reached with an open page only after a failure; the result of closing is ignored so that
        // rc keeps the first error.
        if (page) {
            // A page that failed stays as written so far.
            WebOut_Close(&page);
        }
    }
    // A failure in a tile is answered with the path of the page being written, not of the tile's
    // own file.
    if (rc && path->empty()) *path = pagePath;
    return rc;
}
