// Feeds arbitrary bytes as a questionnaire or translation XML file to the
// XML import of the program's first questionnaire: the file is read, checked
// and parsed, its tiles, questions and grids made (or its translations
// written into the project), then every imported question and grid column
// gets the scale proposed for it. Undo must then give back the questionnaire
// as it was: its tiles, its page graphics and the question count.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "interchange/imp_scale.h"
#include "interchange/qstnr_import.h"
#include "project/doclist.h"
#include "questionnaire/qst_store.h"
#include "tests/editing_ops/edit_start.h"
#include "tiles/tile_list.h"

namespace {

DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

void Check() {
    if (App_GetUtil()->ErrStat_HowMany()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = EditOps_StartProgramState("zqqimpfuzz");
    static const std::string path = "/tmp/zqqimpfuzz" + std::to_string(::getpid()) + ".xml";
    if (!ready) return 0;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    DOCUMENT* doc = Proj_GetDoc(Docs(), 1);
    Docs()->activeDoc = 1;
    UNDO_STACK* undo = Undo_GetStack();
    Undo_Clear(undo);
    const int tiles = doc->body->count, pages = doc->pageGraphics ? doc->pageGraphics->count : 0;
    const int questions = Qst_Count(Qst_ProjectStore());
    static char note[kQImpMessageMax + 1], message[kQImpMessageMax + 1];
    QSTNR_IMPORT imp;
    Imp_InitQstnrImportOpts(&imp);
    const int rc = QImp_ReadXmlFile(&imp, doc, path.c_str(), note, message);
    Check();
    if (rc == 0 && !message[0]) {
        QImp_ImportXml(&imp, doc->body->count > 2 ? 2 : 0, 0, note, message);
        Check();
        for (int i = 0; !imp.translation && i < imp.itemCount; ++i) {
            const QSTNR_IMPORT_ITEM& it = imp.items[i];
            if (it.tile < 1) continue;
            auto proposal = [&](int k) {
                int single = 0;
                if (k >= 0 && k < imp.scaleCount)
                    ImpScale_FindMatches(&imp.scales[k], doc, 0, nullptr, &single);
                ImpScale_DescribeText(k >= 0 && k < imp.scaleCount ? &imp.scales[k] : nullptr);
                return single;
            };
            if (it.kind == QIMP_QUESTION) {
                QImp_ApplyQstScale(&imp, i, proposal(it.scale));
            } else if (it.kind == QIMP_GRID && it.colCount > 0) {
                std::vector<int> choices;
                for (int c = 0; c < it.colCount; ++c)
                    choices.push_back(proposal(it.colScales[c]));
                QImp_ApplyGridScales(&imp, i, choices.data(), int(choices.size()));
            }
            Check();
        }
    }
    QImp_Free(&imp);
    Check();
    if (Undo_CanUndo(undo)) Undo_Undo(undo);
    Check();
    doc = Proj_GetDoc(Docs(), 1);
    if (doc->body->count != tiles || (doc->pageGraphics ? doc->pageGraphics->count : 0) != pages ||
        Qst_Count(Qst_ProjectStore()) != questions)
        __builtin_trap();
    return 0;
}
