// The automatic content of documents and the commit of the Document
// Properties sheet, which is also the conversion between questionnaire kinds.
//
// A document's furniture is stored as ordinary tiles marked with an
// automatic tile type: the title, logo, title underline and report
// introduction of a paper questionnaire or a report, the header and footer
// lines and cells of its pages, the welcome and thanks screens of a screen
// survey, the welcome and thanks pages of a paged web survey. The sheet
// edits a working copy of the document and a DOC_AUTO_CONTENT record of
// that furniture; the commit removes, replaces or creates the tiles to match
// the record and moves the working copy's settings into the document. The
// kind of a questionnaire is which collection settings it holds: none
// (paper), disk/kiosk settings, or web-survey settings (paged or single
// screen by their survey mode).
#pragma once

#include <cstdint>

#include "project/doclist.h"
#include "project/websettings.h"
#include "tiles/tile_ref.h"

// Automatic tile types.
enum : int {
    AUTO_TITLE = 1,
    AUTO_LOGO = 2,
    AUTO_FOOTER_LINE = 3, // 4-6 left, centre, right footer
    AUTO_HEADER_LINE = 7, // 8-10 left, centre, right header
    AUTO_WELCOME_TITLE = 11,
    AUTO_WELCOME_PASSWORD = 12,
    AUTO_WELCOME_LOGO = 13,
    AUTO_THANKS_TITLE = 15,
    AUTO_THANKS_MESSAGE = 16,
    AUTO_THANKS_LOGO = 17,
    AUTO_REPORT_INTRO = 23,
    AUTO_TITLE_UNDER = 24,
    AUTO_WELCOME_UNDER = 26,
    AUTO_THANKS_UNDER = 27,
};

#pragma pack(push, 4)

// One band of page graphics (header or footer): flags bit 0 on, bit 1
// convert, bit 2 line, bit 3 "Include on page 1".
struct DOC_AUTO_BAND {
    uint16_t flags;
    char* text[3];     // left, centre, right
    int16_t index[4];  // line, left, centre, right
    int16_t textStyle; // 11
};

// The furniture of one document as the Document Properties sheet edits it;
// never stored. Texts are sized heap strings; an index is a 1-based tile
// index of the body or page-graphic list, 0 for none; alignments are 0
// left, 1 centre, 2 right (a title alignment of 2 with a logo shown means
// beside the logo).
struct DOC_AUTO_CONTENT {
    P_MORVELL_UTIL util;
    // bit 1 filled from a paged survey, bit 2 shown, bit 3 convert, bits 4-5
    // alignment
    uint16_t logoFlags;
    void* logoPic; // a picture of its own (the picture service's)
    int16_t logoIndex;
    int16_t logoWidth, logoHeight; // -32767 automatic
    // bit 0 shown, bit 1 convert, bits 2-3 alignment, bit 4 boxed, bit 5
    // underline
    uint16_t titleFlags;
    char* titleText;
    int16_t titleIndex, titleUnderIndex;
    int16_t titleStyle;
    uint32_t titleColour;
    DOC_AUTO_BAND footer;
    DOC_AUTO_BAND header;
    // bit 0 convert, bits 1-2 title alignment, bit 3 boxed, bit 4 underline,
    // bit 5 logo, bit 6 a welcome screen was found
    uint16_t welcomeFlags;
    char* welcomeTitle;
    int16_t welcomeStyle;
    uint32_t welcomeColour;
    // bits 0-1 prompt alignment, bit 2 asked by a question, bits 3-7 answer
    // layout of that question, bit 8 always a new question
    uint16_t accessFlags;
    char* accessPrompt;
    int16_t accessStyle;
    int16_t accessQst;
    int16_t accessScale;
    // bit 0 convert, bits 1-2 title alignment, bits 3-4 message alignment,
    // bit 5 boxed, bit 6 underline, bit 7 logo, bit 8 a thanks screen was
    // found, bit 9 the first thanks item starts a new page
    uint16_t thanksFlags;
    char* thanksTitle;
    int16_t thanksStyle;
    uint32_t thanksColour;
    char* thanksMessage;
    int16_t thanksMsgStyle;
    // bit 1 shown, bit 2 convert, bits 3-4 alignment
    uint16_t introFlags;
    char* introText;
    int16_t introIndex;
    int16_t introStyle;
    // three 2-bit link modes: 0, 1 keep the linked question, 2 a new
    // question on the slot's scale, 3 re-scale
    uint16_t loginLinks;
    int16_t loginQst[3], loginScale[3];
    int16_t loginTile[3];
};

void Doc_AutoInit(DOC_AUTO_CONTENT* a);
void Doc_AutoFree(DOC_AUTO_CONTENT* a);

int Doc_AutoReadTitle(DOC_AUTO_CONTENT* a, const DOCUMENT* d);
int Doc_AutoReadHdrFtr(DOC_AUTO_CONTENT* a, const DOCUMENT* d);
int Doc_AutoReadScreens(DOC_AUTO_CONTENT* a, DOCUMENT* d);
int Doc_AutoReadLogins(DOC_AUTO_CONTENT* a, const DOCUMENT* d);
// The login slots alone, from the survey's web settings: for a sheet's
// working copy, whose body keeps the automatic tiles of the medium it had
// until the sheet's OK converts them.
void Doc_AutoReadLoginSlots(DOC_AUTO_CONTENT* a, const WEB_SETTINGS* w);

// Makes one automatic tile match the record.
int Doc_AutoApplyTile(DOC_AUTO_CONTENT* a, DOCUMENT* d, TILE_REF* ref, int type, int picture);
int Doc_AutoApplyTitle(DOC_AUTO_CONTENT* a, DOCUMENT* d);
int Doc_AutoApplyHdrFtr(DOC_AUTO_CONTENT* a, DOCUMENT* d);
int Doc_AutoApplyScreens(DOC_AUTO_CONTENT* a, DOCUMENT* d);
int Doc_AutoApplyPaged(DOC_AUTO_CONTENT* a, DOCUMENT* d);

// The welcome (thanks 0) or thanks text a paged web survey starts with, its
// first line holding "???" for the survey's name; and the page of the first
// tile of the document that still reads that first line (0 for none).
const char* Doc_StarterText(int thanks);
int Doc_StarterTextPage(const DOCUMENT* d, int thanks);

// The document edit set of the Document Properties sheet (object kind 1):
// the working document and the automatic content, both its own; flags bit
// 0 says the document is new (insert or copy); index is the document's
// place in the list (for a new one the count of documents plus one).
struct DOC_EDIT_SET {
    P_MORVELL_UTIL util;
    DOCUMENT* work;
    DOC_AUTO_CONTENT* autoContent;
    int32_t objKind;
    uint16_t flags;
    int16_t index;
};
#pragma pack(pop)

enum : int { DOC_EDIT_INSERT = 1, DOC_EDIT_EDIT = 2, DOC_EDIT_COPY = 5 };
constexpr uint16_t DOC_EDIT_NEW = 1;

// Mode 1 inserts a document of the kind (1 questionnaire, 2 report), 2
// edits document index, 5 copies it. *out must be null. 1 when made; after
// a failure (on the stack) nothing is left allocated.
int Doc_EditBegin(DOC_LIST* l, DOC_EDIT_SET** out, int* mode, int index, int kind);
void Doc_EditEnd(DOC_LIST* l, DOC_EDIT_SET** set);
// 0 when the commit may proceed, 3 when the working document's first page
// number is below 1.
int Doc_EditCheckKind(DOC_LIST* l, DOC_EDIT_SET* set, int makeWeb, int makeKiosk);
// Commits the edit set: a new document is inserted, an existing one takes
// the edits; then its automatic content is applied. 0 or the error code.
int Doc_EditApply(DOC_LIST* l, DOC_EDIT_SET* set, int makeWeb, int makeKiosk, int wasPaper,
                  int wasPaged);
// Moves an edited working copy into document n (the page-list and skip
// dialogs); the working record keeps only what did not move.
int Proj_CommitDocEdits(DOC_LIST* l, int n, DOCUMENT* work, int keepSkips);

// The hidden questions of a paged survey's respondent login: each slot the
// login method uses is named, linked, made new or re-scaled by its link mode
// and recorded in the login settings; the body tiles found for the slots go.
int Doc_ApplyLoginQsts(DOC_AUTO_CONTENT* a, DOCUMENT* d, WEB_SETTINGS* w, LOGIN_REC* login);
// The number of login questions found in the body tiles (their tiles noted
// in the record); -1 when a required link is missing or two slots name the
// same question.
int Doc_CheckLoginQsts(DOC_AUTO_CONTENT* a, DOCUMENT* d, WEB_SETTINGS* w);

// The commit core: the working document's content and settings move into
// the project's document d. 0 or the error code.
int Doc_TakeEdits(DOCUMENT* d, DOCUMENT* work, int hasWeb, int hasKiosk, int wasPaper, int wasPaged,
                  int keepSkips);
