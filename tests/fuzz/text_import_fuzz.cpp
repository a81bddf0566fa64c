// Feeds arbitrary bytes as a plain text file of questions to the question
// text import of the program's first questionnaire. Every input ends in a
// refusal or in questions made, and Undo gives back the questionnaire's
// tiles and the question count.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "interchange/qstnr_import.h"
#include "project/doclist.h"
#include "questionnaire/qst_store.h"
#include "tests/editing_ops/edit_start.h"
#include "tiles/tile_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = EditOps_StartProgramState("zqtimpfuzz");
    static const std::string path = "/tmp/zqtimpfuzz" + std::to_string(::getpid()) + ".txt";
    if (!ready) return 0;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    DOC_LIST* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    DOCUMENT* doc = Proj_GetDoc(docs, 1);
    UNDO_STACK* undo = Undo_GetStack();
    Undo_Clear(undo);
    const int tiles = doc->body->count, questions = Qst_Count(Qst_ProjectStore());
    QSTNR_IMPORT imp;
    Imp_InitQstnrImportOpts(&imp);
    char message[400];
    Qst_ImportTextFile(doc, &imp, path.c_str(), size % 3 == 0 ? 1 : 0, 0, message);
    QImp_Free(&imp);
    if (App_GetUtil()->ErrStat_HowMany()) __builtin_trap();
    if (Undo_CanUndo(undo)) Undo_Undo(undo);
    // Undo puts back a document list of its own.
    docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    doc = Proj_GetDoc(docs, 1);
    if (App_GetUtil()->ErrStat_HowMany() || doc->body->count != tiles ||
        Qst_Count(Qst_ProjectStore()) != questions)
        __builtin_trap();
    return 0;
}
