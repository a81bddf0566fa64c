/*
 * Creates, copies, frees, reads and writes the login records of a survey, and holds the typed
 * password of a report login in protected form. A record owns its texts, password setting,
 * description and name, so the free, detach, copy, read and write functions handle those four
 * together and must stay in step when one is added. The Fields templates describe the stored bytes
 * once, for encoding, decoding and the layout listing. Errors collect in the utility record from
 * DocSet_Util, which Refuse, Fail and Leave work on.
 */
#include "project/logins.h"

#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/base/random.h"
#include "project/docsettings.h"
#include "project/projutil.h"
#include "project/sites.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_pwd.h"
#include "tiles/textblock.h"

using namespace projutil;

namespace {

// Passed to Refuse, Fail and Leave to tell where an error came up. The password setters share
// kSrcCopy with Login_Copy.
enum : uint16_t {
    kSrcNew = 0x3441,
    kSrcFree = 0x3442,
    kSrcDetach = 0x3443,
    kSrcRead = 0x3444,
    kSrcCopy = 0x3445,
    kSrcWrite = 0x3446,
};

// Login texts, rows of 108 bytes.
const char kTexts[11][108] = {
    "",
    "Enter Password",
    "Enter your user ID",
    "Enter your name",
    "If you are logged into this survey incorrectly, click here for a blank new one.",
    "This is my survey to be continued",
    "It is not my survey; give me a blank new one",
    "To view the report please supply the password information and click the button below.",
    "To view one of these reports, please select it, supply any password information and "
    "click the button below.",
    "The report login was incomplete or not valid.",
    "There are not enough responses yet to generate this report, please try again later.",
};

// A login's password setting is the question model's password question.
PWD_QST* Pwd(void* pwd) {
    return static_cast<PWD_QST*>(pwd);
}

// A report login's password typed in its dialog (its setting not on a
// file), which is held and stored protected.
bool TypedReportPwd(const LOGIN_REC* l) {
    // False for a null login, a respondent login, a setting that names a file, and an empty text.
    // Those values are held and written as they are, without protection.
    const PWD_QST* p = l && (l->flags & LOGIN_REPORT) ? Pwd(l->pwd) : nullptr;
    return p && !(p->flags & PWD_FROM_FILE) && p->text && *p->text;
}

void FreePwd(void** holder) {
    Qst_DeletePwdQst(holder);
}

// A missing setting is written as a freshly initialised one, because Login_Read expects a setting
// at this place for both kinds of login.
int WritePwd(const void* pwd, TILE_RCDIO& io, uint32_t* cs) {
    if (pwd) return Qst_WritePwdQst(static_cast<const PWD_QST*>(pwd), io, cs);
    PWD_QST none;
    Qst_InitPwdQst(&none);
    return Qst_WritePwdQst(&none, io, cs);
}

// The holder gets the new setting before it is read, so a setting whose read fails still reaches
// the login record and is freed with it.
int ReadPwd(void** holder, TILE_RCDIO& io, uint32_t* cs) {
    PWD_QST* p = Qst_NewPwdQst();
    *holder = p;
    return p ? Qst_ReadPwdQst(p, io, cs) : int(MVERR_NULL_HOLDER);
}

// Does nothing once *rc holds an error, so several reads can follow one another and the first
// error is the one returned. The result is then null.
void* ReadTo(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    void* h = nullptr;
    if (!*rc) *rc = io.ReadBlock(&h, cs);
    return h;
}

// Writes n characters and a closing zero, so out needs n + 1 bytes. A number not below size counts
// as failure of the random source; out is then left unfinished and must not be used.
bool Draw(const char* alphabet, uint32_t size, char* out, int n) {
    for (int i = 0; i < n; i++) {
        uint32_t r = pbase::SecureRandomBelow(size);
        if (r >= size) return false;
        out[i] = alphabet[r];
    }
    out[n] = 0;
    return true;
}

} // namespace

// The stored layout, one description for the reader, the writer and the
// layout listing. The pointer places are zero and a reader leaves the
// record's own (its record starts cleared). The flag bits from 21 are
// run-time.
template <class IO> void Fields(IO& io, LOGIN_REC& l) {
    io.Zero("util", 4);
    io.RunTimeBits("flags", l.flags, ~uint32_t(0x1FFFFF));
    io.I16("spaceAbove", l.spaceAbove);
    io.U16("spare10", l.spare10);
    io.U32("background", l.background);
    io.U16("spare16", l.spare16);
    io.I16("textStyle", l.textStyle);
    io.Zero("texts", 4);
    io.U16("spare24", l.spare24);
    io.I16("borderWeight", l.borderWeight);
    io.U32("borderColour", l.borderColour);
    // The fields above fill 32 bytes; these 104 bring the password place to 136. Three pointer
    // places and two 16-bit numbers then end the record at 152.
    io.Bytes("spare32", l.spare32);
    io.Zero("pwd", 4);
    io.Zero("description", 4);
    io.Zero("name", 4);
    // A 148-byte record ends just before these two numbers, so they read as 0 from one.
    io.I16("nameQuestion", l.nameQuestion);
    io.I16("idQuestion", l.idQuestion);
}

void Login_Encode(const LOGIN_REC& l, uint8_t* o) {
    pbase::WriteFields(o, LOGIN_REC_SIZE, l);
}

// Overwrites the whole record, pointers included, and frees nothing, so l must not own blocks yet.
// The utility pointer is null afterwards; Login_Read fills it in.
void Login_Decode(const uint8_t* in, LOGIN_REC& l) {
    std::memset(&l, 0, sizeof l);
    pbase::ReadFields(in, LOGIN_REC_SIZE, l);
}

std::string Login_Layouts() {
    return pbase::LayoutText<LOGIN_REC>("LOGIN_REC", LOGIN_REC_SIZE);
}

template <class IO> void Fields(IO& io, LOGIN_BTN_SIZE& s) {
    io.I16("width", s.width);
    io.I16("height", s.height);
}

template <class IO> void Fields(IO& io, LOGIN_BUTTONS& b) {
    io.Subs("size", b.size);
    // The 13 sizes of 4 bytes end at 52, and the 52 bytes of the name fill the rest of the 104
    // spare bytes.
    io.At(kLoginButtonSetAt);
    io.Bytes("set", b.set);
}

LOGIN_BUTTONS Login_Buttons(const LOGIN_REC* l) {
    LOGIN_BUTTONS b{};
    if (l) pbase::ReadFields(l->spare32, sizeof l->spare32, b);
    return b;
}

void Login_SetButtons(LOGIN_REC* l, const LOGIN_BUTTONS& b) {
    if (l) pbase::WriteFields(l->spare32, sizeof l->spare32, b);
}

std::string Login_ButtonsLayouts() {
    return pbase::LayoutText<LOGIN_BUTTONS>("LOGIN_BUTTONS (LOGIN_REC.spare32)",
                                            sizeof(LOGIN_REC::spare32));
}

int Doc_NewLoginRec(LOGIN_REC** holder, int respondent, int report) {
    MORVELL_UTIL* u = DocSet_Util();
    int rc = 0;
    // A login is for respondents or for reports; asking for both hands the error 0xD005 to
    // DocSet_NewRecord.
    LOGIN_REC* l = DocSet_NewRecord(kSrcNew, holder, respondent && report ? 0xD005 : 0, &rc);
    if (!l) return rc;
    l->flags =
        (respondent ? uint32_t(LOGIN_RESPONDENT) : 0u) | (report ? uint32_t(LOGIN_REPORT) : 0u);
    l->spaceAbove = -32767;
    l->textStyle = 3;
    if (respondent || report) {
        // A respondent login gets texts 0 to 6, a report login all 11. For a report login 4 to 6
        // are blank rather than left out, so that texts 7 to 10 keep their numbers.
        const char* texts[11];
        for (int i = 0; i < 11; i++)
            texts[i] = report && i >= 4 && i <= 6 ? "" : kTexts[i];
        PACKEDSTR* list = nullptr;
        Create(&list, report ? 11 : 7, int(sizeof(char*)), texts);
        l->texts = list;
        l->pwd = Qst_NewPwdQst();
        l->flags |= LOGIN_STRICT;
    }
    return Leave(u, kSrcNew);
}

int Login_Free(LOGIN_REC** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcFree)) return TopErr(u);
    if (!holder) return Fail(u, kSrcFree, 0xD002);
    LOGIN_REC* l = *holder;
    // An empty holder is no error; a null holder is.
    if (!l) return 0;
    l->texts = FreeBlk(u, l->texts);
    // The record is packed to 4 bytes, so a pointer in it may be misaligned. It goes through a
    // local variable instead of being passed by its address.
    void* pwd = l->pwd;
    FreePwd(&pwd);
    l->pwd = pwd;
    l->description = FreeBlk(u, l->description);
    l->name = FreeBlk(u, l->name);
    *holder = FreeBlk(u, l);
    return Leave(u, kSrcFree);
}

// Forgets the owned blocks without freeing them, for a record whose bytes were copied from another
// that still owns them. Calling it on the sole owner would lose the blocks.
int Login_Detach(LOGIN_REC* l) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcDetach)) return TopErr(u);
    if (!l) return Fail(u, kSrcDetach, 0xD003);
    l->texts = nullptr;
    l->pwd = nullptr;
    l->description = nullptr;
    l->name = nullptr;
    pbase::ClearRunTime(*l);
    return 0;
}

int Login_Write(const LOGIN_REC* l, TILE_RCDIO& io, uint32_t* cs) {
    // A null login is stored as a null block, which Login_Read turns back into a null login.
    if (!l) return io.WriteBlock(nullptr, cs);
    uint8_t b[LOGIN_REC_SIZE];
    Login_Encode(*l, b);
    if (int rc = DocSet_WriteRecord(io, b, int(sizeof b), cs)) return rc;
    if (int rc = io.WriteBlock(l->texts, cs)) return rc;
    if (TypedReportPwd(l) && !Site_IsProtected(Pwd(l->pwd)->text)) {
        // Still clear (set by code): it goes out protected all the same.
        std::string prot;
        // When the password cannot be protected the write ends with an error and the clear text
        // stays out of the file. The record and texts blocks have gone out by then.
        if (!Site_ProtectPassword(Pwd(l->pwd)->text, &prot))
            return Fail(DocSet_Util(), kSrcWrite, 0xD005);
        // The login is const and keeps its own text; a temporary copy of the setting takes the
        // protected value and is freed before the write's result is looked at.
        PWD_QST* copy = Qst_CopyPwdQst(Pwd(l->pwd));
        if (!copy) return Leave(DocSet_Util(), kSrcWrite);
        Qst_SetPwdQstValue(copy, 0, prot.c_str());
        int rc = WritePwd(copy, io, cs);
        void* holder = copy;
        FreePwd(&holder);
        if (rc) return rc;
    } else if (l->flags & (LOGIN_RESPONDENT | LOGIN_REPORT)) {
        if (int rc = WritePwd(l->pwd, io, cs)) return rc;
    }
    // Login_Read takes these two blocks in the same order, description first.
    if (l->flags & LOGIN_REPORT) {
        if (int rc = TextBlock_Write(io, l->description, cs)) return rc;
        if (int rc = TextBlock_Write(io, l->name, cs)) return rc;
    }
    return 0;
}

int Login_Read(TILE_RCDIO& io, LOGIN_REC** holder, uint32_t* cs) {
    MORVELL_UTIL* u = DocSet_Util();
    *holder = nullptr;
    void* block = nullptr;
    if (int rc = io.ReadBlock(&block, cs)) return rc;
    if (!block) return 0;
    size_t size = size_t(Size(u, block));
    // Starts as zeros, so the fields a shorter block lacks read as 0, and a longer block is cut at
    // 152 bytes.
    uint8_t rec[LOGIN_REC_SIZE] = {};
    std::memcpy(rec, block, size < LOGIN_REC_SIZE ? size : LOGIN_REC_SIZE);
    FreeBlk(u, block);
    LOGIN_REC* l = AllocBlk<LOGIN_REC>(u, long(sizeof(LOGIN_REC)));
    if (!l) return Leave(u, kSrcRead);
    Login_Decode(rec, *l);
    // The record goes to the holder before its other blocks are read. After an error the caller
    // therefore has a partly filled record to free with Login_Free.
    l->util = u;
    *holder = l;
    uint32_t kind = l->flags & (LOGIN_RESPONDENT | LOGIN_REPORT);
    // Older 148-byte records stored a password setting for report logins only.
    if (size < LOGIN_REC_SIZE)
        kind =
            size == LOGIN_REC_SIZE_OLD && (l->flags & LOGIN_REPORT) ? uint32_t(LOGIN_REPORT) : 0u;
    // Carries the first error through the reads below; ReadTo skips its read once this is set.
    int rc = 0;
    l->texts = static_cast<PACKEDSTR*>(ReadTo(io, cs, &rc));
    if (!rc && kind) {
        void* pwd = nullptr;
        rc = ReadPwd(&pwd, io, cs);
        l->pwd = pwd;
    }
    if (kind == LOGIN_REPORT) {
        l->description = static_cast<char*>(ReadTo(io, cs, &rc));
        l->name = static_cast<char*>(ReadTo(io, cs, &rc));
    }
    // An older file's clear password is held protected from now on.
    if (!rc) Login_ProtectPwd(l);
    return rc;
}

bool Login_MakeReportPassword(char out[6]) {
    // The bound 18 below is the number of letters here without the closing zero and must change
    // with the string.
    static const char kConsonants[] = "BCFGHJKMNPRSTVWXYZ";
    return Draw(kConsonants, 18, out, 5);
}

bool Login_MakePlaceholder(char out[5]) {
    // Capital and small letters without I, L and O, and the digits 2 to 9, 54 characters in all;
    // the 1 taken off the size is the closing zero.
    static const char kChars[] = "ABCDEFGHJKMNPQRSTUVWXYZabcdefghjkmnpqrstuvwxyz23456789";
    return Draw(kChars, uint32_t(sizeof kChars - 1), out, 4);
}

int Login_Copy(const LOGIN_REC* src, LOGIN_REC** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    int rc = 0;
    // Login_Detach is handed along so the new record lets go of the source's pointers. The lines
    // below then give it blocks of its own, and the two records can be freed apart.
    LOGIN_REC* l = DocSet_CopyRecord(kSrcCopy, src, holder, Login_Detach, &rc);
    if (!l) return rc;
    l->texts = static_cast<PACKEDSTR*>(DocSet_Dup(src->texts));
    l->pwd = Qst_CopyPwdQst(Pwd(src->pwd));
    l->description = static_cast<char*>(DocSet_Dup(src->description));
    l->name = static_cast<char*>(DocSet_Dup(src->name));
    return Leave(u, kSrcCopy);
}

int Login_SetPwdValue(LOGIN_REC* l, uint32_t flags, const char* value) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!l) return Fail(u, kSrcCopy, 0xD003);
    if (!l->pwd) l->pwd = Qst_NewPwdQst();
    Qst_SetPwdQstValue(Pwd(l->pwd), flags, value);
    // The result is not looked at: a text that could not be protected stays clear here, and
    // Login_Write tries again.
    if (value) Login_ProtectPwd(l);
    return Leave(u, kSrcCopy);
}

std::string Login_PwdText(const LOGIN_REC* l) {
    const char* value = Login_GetPwdValue(l);
    // An empty result can mean no value, or a protected value that could not be opened.
    if (!value) return std::string();
    if (!TypedReportPwd(l)) return value;
    std::string open;
    if (!Site_OpenPassword(value, &open)) open.clear();
    return open;
}

bool Login_ProtectPwd(LOGIN_REC* l) {
    if (!TypedReportPwd(l)) return true;
    PWD_QST* p = Pwd(l->pwd);
    // Makes a second call harmless; without this test an already protected text would be protected
    // again and open to the wrong value.
    if (Site_IsProtected(p->text)) return true;
    std::string prot;
    if (!Site_ProtectPassword(p->text, &prot)) return false;
    // The clear text is taken out of the setting first, so that setting the new value does not
    // free it. It can then be overwritten with zeros before its block is released.
    char* old = p->text;
    p->text = nullptr;
    Qst_SetPwdQstValue(p, 0, prot.c_str());
    if (old) {
        std::memset(old, 0, std::strlen(old));
        DocSet_Util()->ShoFree(reinterpret_cast<void**>(&old));
    }
    return true;
}

uint32_t Login_GetPwdFlags(const LOGIN_REC* l) {
    return l && l->pwd ? Pwd(l->pwd)->flags : 0;
}

// Points into the password setting itself, so it holds only until Login_TakePwdQst or Login_Free
// replaces or frees that setting.
int16_t* Login_PwdQstRef(LOGIN_REC* l) {
    return l && l->pwd ? &Pwd(l->pwd)->question : nullptr;
}

int Login_GetPwdQst(const LOGIN_REC* l) {
    const int16_t* q = Login_PwdQstRef(const_cast<LOGIN_REC*>(l));
    return q ? *q : 0;
}

int Login_SetPwdQst(LOGIN_REC* l, int question) {
    // Flag 1 marks the setting active, and the null value leaves the password text as it is.
    if (int rc = Login_SetPwdValue(l, 1, nullptr)) return rc;
    if (int16_t* q = Login_PwdQstRef(l)) *q = int16_t(question);
    return 0;
}

// The text still belongs to the setting. Login_ProtectPwd may replace it, so don't keep the
// pointer across a change of the password.
const char* Login_GetPwdValue(const LOGIN_REC* l) {
    return l && l->pwd ? Pwd(l->pwd)->text : nullptr;
}

int Login_TakePwdQst(LOGIN_REC* l, const void* pwdQst) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!l) return Fail(u, kSrcCopy, 0xD003);
    if (!pwdQst) return Fail(u, kSrcCopy, 0xD005);
    // The copy is made before the old setting is freed: a failed copy leaves the login unchanged,
    // and pwdQst may even be the login's present setting.
    void* taken = Qst_CopyPwdQst(static_cast<const PWD_QST*>(pwdQst));
    if (!taken) return Leave(u, kSrcCopy);
    void* old = l->pwd;
    FreePwd(&old);
    l->pwd = taken;
    return Leave(u, kSrcCopy);
}
