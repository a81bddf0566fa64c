#include "project/logins.h"

#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/random.h"
#include "project/docsettings.h"
#include "project/projutil.h"
#include "tiles/textblock.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcNew = 0x3441,
    kSrcFree = 0x3442,
    kSrcDetach = 0x3443,
    kSrcRead = 0x3444,
    kSrcCopy = 0x3445,
};

LOGIN_PWD_OPS gPwd = {};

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

void* MakePwd() {
    if (gPwd.make) return gPwd.make();
    LOGIN_PWD* p = AllocBlk<LOGIN_PWD>(DocSet_Util(), long(sizeof(LOGIN_PWD)));
    if (p) p->raw[0] = 0; // cleared; the question model sets its own defaults
    return p;
}

void FreePwd(void** holder) {
    if (!*holder) return;
    if (gPwd.free) return gPwd.free(holder);
    MORVELL_UTIL* u = DocSet_Util();
    LOGIN_PWD* p = static_cast<LOGIN_PWD*>(*holder);
    p->value = FreeBlk(u, p->value);
    u->ShoFree(holder);
}

int WritePwd(const void* pwd, TILE_RCDIO& io, uint32_t* cs) {
    if (gPwd.write) return gPwd.write(pwd, io, cs);
    static const LOGIN_PWD kNone = {};
    const LOGIN_PWD* p = pwd ? static_cast<const LOGIN_PWD*>(pwd) : &kNone;
    if (int rc = io.WriteSized(p->raw, int(LOGIN_PWD_SIZE), cs)) return rc;
    return io.WriteBlock(p->value, cs);
}

int ReadPwd(void** holder, TILE_RCDIO& io, uint32_t* cs) {
    if (gPwd.read) return gPwd.read(holder, io, cs);
    LOGIN_PWD* p = static_cast<LOGIN_PWD*>(MakePwd());
    *holder = p;
    if (!p) return 0xD002;
    int len = 0;
    if (int rc = io.ReadSized(p->raw, &len, int(LOGIN_PWD_SIZE), cs)) return rc;
    void* h = nullptr;
    int rc = io.ReadBlock(&h, cs);
    p->value = h;
    return rc;
}

void* CopyPwd(const void* pwd) {
    if (!pwd) return nullptr;
    if (gPwd.copy) return gPwd.copy(pwd);
    LOGIN_PWD* p = static_cast<LOGIN_PWD*>(DocSet_Dup(pwd));
    if (p) p->value = DocSet_Dup(static_cast<const LOGIN_PWD*>(pwd)->value);
    return p;
}

void* ReadTo(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    void* h = nullptr;
    if (!*rc) *rc = io.ReadBlock(&h, cs);
    return h;
}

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

void Login_SetPwdOps(const LOGIN_PWD_OPS* ops) {
    gPwd = ops ? *ops : LOGIN_PWD_OPS{};
}

const LOGIN_PWD_OPS& Login_PwdOps() {
    return gPwd;
}

void Login_Encode(const LOGIN_REC& l, uint8_t* o) {
    std::memset(o, 0, LOGIN_REC_SIZE);
    pbase::StoreU32(o + 4, l.flags);
    pbase::StoreI16(o + 8, l.spaceAbove);
    pbase::StoreU16(o + 10, l.spare10);
    pbase::StoreU32(o + 12, l.background);
    pbase::StoreU16(o + 16, l.spare16);
    pbase::StoreI16(o + 18, l.textStyle);
    pbase::StoreU16(o + 24, l.spare24);
    pbase::StoreI16(o + 26, l.borderWeight);
    pbase::StoreU32(o + 28, l.borderColour);
    std::memcpy(o + 32, l.spare32, sizeof l.spare32);
    pbase::StoreI16(o + 148, l.nameQuestion);
    pbase::StoreI16(o + 150, l.idQuestion);
}

void Login_Decode(const uint8_t* in, LOGIN_REC& l) {
    std::memset(&l, 0, sizeof l);
    l.flags = pbase::LoadU32(in + 4);
    l.spaceAbove = pbase::LoadI16(in + 8);
    l.spare10 = pbase::LoadU16(in + 10);
    l.background = pbase::LoadU32(in + 12);
    l.spare16 = pbase::LoadU16(in + 16);
    l.textStyle = pbase::LoadI16(in + 18);
    l.spare24 = pbase::LoadU16(in + 24);
    l.borderWeight = pbase::LoadI16(in + 26);
    l.borderColour = pbase::LoadU32(in + 28);
    std::memcpy(l.spare32, in + 32, sizeof l.spare32);
    l.nameQuestion = pbase::LoadI16(in + 148);
    l.idQuestion = pbase::LoadI16(in + 150);
}

int Doc_NewLoginRec(LOGIN_REC** holder, int respondent, int report) {
    MORVELL_UTIL* u = DocSet_Util();
    int rc = 0;
    LOGIN_REC* l = DocSet_NewRecord(kSrcNew, holder, respondent && report ? 0xD005 : 0, &rc);
    if (!l) return rc;
    l->flags =
        (respondent ? uint32_t(LOGIN_RESPONDENT) : 0u) | (report ? uint32_t(LOGIN_REPORT) : 0u);
    l->spaceAbove = -32767;
    l->textStyle = 3;
    if (respondent || report) {
        const char* texts[11];
        for (int i = 0; i < 11; i++)
            texts[i] = report && i >= 4 && i <= 6 ? "" : kTexts[i];
        PACKEDSTR* list = nullptr;
        Create(&list, report ? 11 : 7, int(sizeof(char*)), texts);
        l->texts = list;
        l->pwd = MakePwd();
        l->flags |= LOGIN_STRICT;
    }
    return Leave(u, kSrcNew);
}

int Login_Free(LOGIN_REC** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcFree)) return TopErr(u);
    if (!holder) return Fail(u, kSrcFree, 0xD002);
    LOGIN_REC* l = *holder;
    if (!l) return 0;
    l->texts = FreeBlk(u, l->texts);
    void* pwd = l->pwd;
    FreePwd(&pwd);
    l->pwd = pwd;
    l->description = FreeBlk(u, l->description);
    l->name = FreeBlk(u, l->name);
    *holder = FreeBlk(u, l);
    return Leave(u, kSrcFree);
}

int Login_Detach(LOGIN_REC* l) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcDetach)) return TopErr(u);
    if (!l) return Fail(u, kSrcDetach, 0xD003);
    l->texts = nullptr;
    l->pwd = nullptr;
    l->description = nullptr;
    l->name = nullptr;
    l->flags &= 0x1FFFFF;
    return 0;
}

int Login_Write(const LOGIN_REC* l, TILE_RCDIO& io, uint32_t* cs) {
    if (!l) return io.WriteBlock(nullptr, cs);
    uint8_t b[LOGIN_REC_SIZE];
    Login_Encode(*l, b);
    if (int rc = DocSet_WriteRecord(io, b, int(sizeof b), cs)) return rc;
    if (int rc = io.WriteBlock(l->texts, cs)) return rc;
    if (l->flags & (LOGIN_RESPONDENT | LOGIN_REPORT))
        if (int rc = WritePwd(l->pwd, io, cs)) return rc;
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
    uint8_t rec[LOGIN_REC_SIZE] = {};
    std::memcpy(rec, block, size < LOGIN_REC_SIZE ? size : LOGIN_REC_SIZE);
    FreeBlk(u, block);
    LOGIN_REC* l = AllocBlk<LOGIN_REC>(u, long(sizeof(LOGIN_REC)));
    if (!l) return Leave(u, kSrcRead);
    Login_Decode(rec, *l);
    l->util = u;
    l->flags &= 0x1FFFFF;
    *holder = l;
    uint32_t kind = l->flags & (LOGIN_RESPONDENT | LOGIN_REPORT);
    // Older 148-byte records stored a password setting for report logins only.
    if (size < LOGIN_REC_SIZE)
        kind =
            size == LOGIN_REC_SIZE_OLD && (l->flags & LOGIN_REPORT) ? uint32_t(LOGIN_REPORT) : 0u;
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
    return rc;
}

bool Login_MakeReportPassword(char out[6]) {
    static const char kConsonants[] = "BCFGHJKMNPRSTVWXYZ";
    return Draw(kConsonants, 18, out, 5);
}

bool Login_MakePlaceholder(char out[5]) {
    static const char kChars[] = "ABCDEFGHJKMNPQRSTUVWXYZabcdefghjkmnpqrstuvwxyz23456789";
    return Draw(kChars, uint32_t(sizeof kChars - 1), out, 4);
}

int Login_Copy(const LOGIN_REC* src, LOGIN_REC** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    int rc = 0;
    LOGIN_REC* l = DocSet_CopyRecord(kSrcCopy, src, holder, Login_Detach, &rc);
    if (!l) return rc;
    l->texts = static_cast<PACKEDSTR*>(DocSet_Dup(src->texts));
    l->pwd = CopyPwd(src->pwd);
    l->description = static_cast<char*>(DocSet_Dup(src->description));
    l->name = static_cast<char*>(DocSet_Dup(src->name));
    return Leave(u, kSrcCopy);
}

namespace {
uint32_t* PwdFlagsRef(void* pwd) {
    if (!pwd) return nullptr;
    if (gPwd.make) return gPwd.flags ? gPwd.flags(pwd) : nullptr;
    return reinterpret_cast<uint32_t*>(static_cast<LOGIN_PWD*>(pwd)->raw + 4);
}
} // namespace

int Login_SetPwdValue(LOGIN_REC* l, uint32_t flags, const char* value) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!l) return Fail(u, kSrcCopy, 0xD003);
    if (!l->pwd) l->pwd = MakePwd();
    if (!l->pwd) return Leave(u, kSrcCopy);
    if (gPwd.set) {
        gPwd.set(l->pwd, flags, value);
        return Leave(u, kSrcCopy);
    }
    LOGIN_PWD* p = static_cast<LOGIN_PWD*>(l->pwd);
    if (uint32_t* f = PwdFlagsRef(p)) *f |= flags;
    if (value) {
        p->value = FreeBlk(u, p->value);
        p->value = DupStr(u, value);
    }
    return Leave(u, kSrcCopy);
}

uint32_t Login_GetPwdFlags(const LOGIN_REC* l) {
    const uint32_t* f = l ? PwdFlagsRef(l->pwd) : nullptr;
    return f ? *f : 0;
}

int16_t* Login_PwdQstRef(LOGIN_REC* l) {
    if (!l || !l->pwd) return nullptr;
    if (gPwd.make) return gPwd.question ? gPwd.question(l->pwd) : nullptr;
    return reinterpret_cast<int16_t*>(static_cast<LOGIN_PWD*>(l->pwd)->raw + 8);
}

int Login_GetPwdQst(const LOGIN_REC* l) {
    const int16_t* q = Login_PwdQstRef(const_cast<LOGIN_REC*>(l));
    return q ? *q : 0;
}

int Login_SetPwdQst(LOGIN_REC* l, int question) {
    if (int rc = Login_SetPwdValue(l, 1, nullptr)) return rc;
    if (int16_t* q = Login_PwdQstRef(l)) *q = int16_t(question);
    return 0;
}

const char* Login_GetPwdValue(const LOGIN_REC* l) {
    if (!l || !l->pwd) return nullptr;
    if (gPwd.make) return gPwd.value ? gPwd.value(l->pwd) : nullptr;
    return static_cast<const char*>(static_cast<const LOGIN_PWD*>(l->pwd)->value);
}

int Login_TakePwdQst(LOGIN_REC* l, const void* pwdQst) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!l) return Fail(u, kSrcCopy, 0xD003);
    if (!pwdQst) return Fail(u, kSrcCopy, 0xD005);
    if (!gPwd.copy) return 0;
    void* taken = gPwd.copy(pwdQst);
    if (!taken) return Leave(u, kSrcCopy);
    void* old = l->pwd;
    FreePwd(&old);
    l->pwd = taken;
    return Leave(u, kSrcCopy);
}
