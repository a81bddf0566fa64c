// The Form Selects dialog (resource 17971): inserts, edits or copies one
// form select through the edit set of answers/formsel.h and commits it on OK.
// Its left half holds the name, the rule and the rule's buttons; its right
// half builds a clause (a question, form property or other select, an
// optional rescale, a relation and values) that Insert writes at the caret.
#pragma once

#include <cstdint>
#include <string>

namespace pui {
class Wnd;
}

enum : int { FORMSEL_DLG_INSERT = 1, FORMSEL_DLG_EDIT = 2, FORMSEL_DLG_COPY = 5 };

// mode 1 insert, 2 edit select n, 5 copy select n; mode 2 with n outside the
// list inserts. Insert and copy first test the form-select limit (a full list
// shows the limit box). The committed select's number, or 0 when cancelled,
// refused or for another mode.
int FormSel_RunDlg(pui::Wnd* parent, int mode, int n);

// The object tree's and Edit > Modify's editor of form selects (kind 128).
void FormSel_InstallEditor();

// The dialog's controls.
enum : int {
    FSDLG_TEMPLATE = 17971,
    FSDLG_MODE_LINE = 17991,
    FSDLG_NAME = 17993,
    FSDLG_CUT = 17996,
    FSDLG_COPY = 17999,
    FSDLG_PASTE = 18002,
    FSDLG_RULE = 18005,
    FSDLG_TEST = 18007,
    FSDLG_AND = 18008,
    FSDLG_OR = 18009,
    FSDLG_INSERT_CLAUSE = 18010,
    FSDLG_STATUS = 18011,
    FSDLG_WEIGHTS = 18015,
    FSDLG_PICKER = 18021,
    FSDLG_RESCALE_LABEL = 18023,
    FSDLG_RESCALE = 18024,
    FSDLG_RESCALE_INS = 18026,
    FSDLG_RESCALE_MOD = 18029,
    FSDLG_REL_FIRST = 18036, // "= Equal" ... "<= Less-Equal" to 18042
    FSDLG_REL_LAST = 18042,
    FSDLG_ANSWERS = 18044,
    FSDLG_KEYWORDS = 18045,
    FSDLG_VALUES_CAPTION = 18046,
    FSDLG_VALUES_ONE = 18047,
    FSDLG_VALUES_MANY = 18048,
    FSDLG_MESSAGE = 18049,
    FSDLG_FN_RANGE = 18050,
    FSDLG_FN_GE = 18051,
    FSDLG_FN_LE = 18052,
    FSDLG_FN_FROM = 18053,
    FSDLG_FN_TO_LABEL = 18054,
    FSDLG_FN_TO = 18055,
    FSDLG_FN_GE_EDIT = 18058,
    FSDLG_FN_LE_EDIT = 18060,
    FSDLG_HELP_TOPIC = 248,
};

// What the picker's entries name: a 16-bit number and kind bits (bit 0 a
// question, bit 1 a form property: 1 Form Number, 2 Form Created By, 3 Form
// Date/Time, 4 Form's Unique ID, 5 Form's Questionnaire; bit 2 a select).
// Entries carry number | kind << 16 as item data.
enum : uint16_t { PICK_QST = 1, PICK_PROP = 2, PICK_FS = 4 };
enum : int16_t {
    PICK_FORM_NUMBER = 1,
    PICK_FORM_CREATOR = 2,
    PICK_FORM_DATE = 3,
    PICK_FORM_ID = 4,
    PICK_FORM_QSTNR = 5,
};
struct PICK_ITEM {
    int16_t number;
    uint16_t kind;
};
bool PickItem_Equal(PICK_ITEM a, PICK_ITEM b);

// A text as a quoted value of the rule language: in double quotes, each
// quote inside doubled, with ~ after the opening quote for a contains-test.
std::string FormSel_QuoteValue(const char* text, bool contains);
