// Answer-field names of the built-in naming styles.
#include "questionnaire/qst_fields.h"

#include <cstdio>

const char* Qst_FldKindLetters(int kind, int multi, int hasDate, int hasTime) {
    switch (kind) {
    case QST_SCK_WRITTEN:
        return "W";
    case QST_SCK_NUMBER:
        return "N";
    case QST_SCK_RATING:
        return "R";
    case QST_SCK_CHECKBOX:
        return multi ? "M" : "C";
    case QST_SCK_DATETIME:
        return hasDate ? (hasTime ? "DT" : "D") : (hasTime ? "T" : "");
    case QST_SCK_RANK:
        return "K";
    default:
        return "";
    }
}

int Qst_FormatFldName(const QST_FLD_FACTS* f, int style, int q, int part, int box, char* out,
                      size_t size) {
    if (!out || size == 0) return 0xD001;
    out[0] = '\0';
    if (style < QST_STYLE_ID || style > QST_STYLE_QNUM || part < 0 || box < 0 || (part && box))
        return 0xD005;
    if (q < 0) {
        std::snprintf(out, size, "FNUM");
        return 0;
    }
    if (q == 0) {
        static const char* const kHeader[4] = {"FDOC", "FSRC", "FDT", "FID"};
        if (part > 3) return 0xD005;
        std::snprintf(out, size, "%s", kHeader[part]);
        return 0;
    }
    if (!f) return 0xD005;
    int w = f->qstCount < 100 ? 2 : f->qstCount < 1000 ? 3 : 4;
    char suffix[16] = "";
    if (part == 1)
        std::snprintf(suffix, sizeof suffix, "O");
    else if (box > 0)
        std::snprintf(suffix, sizeof suffix, "M%03d", box);
    const char* uid = f->uid ? f->uid : "";
    switch (style) {
    case QST_STYLE_QNUM:
        std::snprintf(out, size, "Q%0*d%s", w, q, suffix);
        break;
    case QST_STYLE_ID:
        std::snprintf(out, size, "[%s]%s", uid, suffix);
        break;
    default: {
        int sw = f->scaleCount < 100 ? 2 : 3;
        char tail[16] = "";
        if (part == 1)
            std::snprintf(tail, sizeof tail, "O");
        else if (box > 0)
            std::snprintf(tail, sizeof tail, "%03d", box);
        char id[64] = "";
        if (style == QST_STYLE_QSCALE_ID) std::snprintf(id, sizeof id, "[%s]", uid);
        std::snprintf(out, size, "Q%0*dS%0*d%s%s%s", w, q, sw, f->scaleNum,
                      f->kinds ? f->kinds : "", id, tail);
    }
    }
    return 0;
}
