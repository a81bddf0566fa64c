// The empty forms of the sections whose managers are not part of the program
// yet (layouts in projsect.h).
#include <cstring>

#include "answers/ans_db.h"
#include "platform/base/codec.h"
#include "project/projsect.h"
#include "project/projutil.h"
#include "tiles/txsty.h"

namespace {

enum class Form { None, Answers };

Form FormOf(ProjSection s) {
    switch (s) {
    case PROJ_SEC_ANSWERS:
        return Form::Answers;
    default:
        return Form::None;
    }
}

} // namespace

bool ProjSect_IsEmptyForm(ProjSection s) {
    return FormOf(s) != Form::None;
}

int ProjSect_WriteEmpty(ProjSection s, TILE_RCDIO& io, int64_t position) {
    uint32_t cs = 0;
    int rc = 0;
    switch (FormOf(s)) {
    case Form::None:
        return 0;
    case Form::Answers: {
        uint8_t rec[kAnsDbRcdSize] = {};
        uint8_t index[2];
        pbase::StoreI16(index, -1);
        uint8_t fld[kAnsFldSize] = {};
        // The record (2 + 20), the index record (2 + 2), then the descriptor.
        pbase::StoreI32(fld + 4, int32_t(position + 2 + kAnsDbRcdSize + 2 + 2 + kAnsFldSize));
        rc = io.WriteSized(rec, kAnsDbRcdSize, &cs);
        if (!rc) rc = io.WriteSized(index, 2, &cs);
        if (!rc) rc = io.WriteBytes(fld, kAnsFldSize, &cs);
        break;
    }
    }
    return rc ? rc : io.WriteCS(cs);
}

int ProjSect_ReadEmpty(ProjSection s, TILE_RCDIO& io) {
    uint32_t cs = 0;
    int rc = 0;
    switch (FormOf(s)) {
    case Form::None:
        return 0;
    case Form::Answers:
        return 3; // read by the answer database (Ans_ReadDb)
    }
    return rc ? rc : io.ReadCS(cs);
}
