// The running program with an empty paper questionnaire as document 1 and
// helpers that write a questionnaire XML or text file into the test's data
// folder and import it, as the Import Questionnaire commands do.
#pragma once

#include "../editing/editing_fixture.h"
#include "interchange/imp_scale.h"
#include "interchange/qstnr_import.h"
#include "interchange/xml_publish.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"

// Gives the import tests an empty document and one QSTNR_IMPORT record, imp, that lives as long as
// the test. The string builders wrap element text into a whole file, Import writes, reads and
// imports it, and the tile and scale helpers look at what came out. imp keeps the items, scales
// and steps of the latest Import, so pointers taken from it must be fetched again after the next
// one. The scale makers append to the project's list and return the new scale's number, counted
// from 1, because 0 stands for no scale.
class ImportTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        Reset(0);
        // Deletes from the last question down, so the numbers of those still to go do not shift.
        while (Qst_Count(Store()) > 0)
            Qst_Delete(Store(), Qst_Count(Store()));
        // Without this the deletions above could be undone, and a test that expects nothing to
        // undo after a refused import would fail.
        Undo_Clear(Undo_GetStack());
        Imp_InitQstnrImportOpts(&imp);
    }
    void TearDown() override {
        QImp_Free(&imp);
        EditingTest::TearDown();
    }

    std::string Path(const char* name) { return DataDir() + "/" + name; }
    std::string Write(const std::string& text, const char* name = "in.xml") {
        const std::string p = Path(name);
        // Binary mode keeps each \r\n as written on every platform. The temporary stream closes at
        // the end of the statement, so the file is complete before its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    static std::string Root(const std::string& content) {
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n"
               "<ZentriqQuestionnaire_1>\r\n\r\n" +
               content + "</ZentriqQuestionnaire_1>\r\n";
    }
    static std::string Qst(const std::string& text, const std::string& scale = "") {
        return "<Question>\r\n" + text + "\r\n" + scale + "</Question>\r\n\r\n";
    }
    // Reads and imports file text: the message of either pass ("" when none).
    std::string Import(const std::string& text, int pos = 0, int page = 0) {
        // Frees the previous import before the record is set up again, which is why a test may
        // call Import several times. The document is not reset, so tiles made earlier stay. A pos
        // of 0 puts new tiles after the existing ones; pos 5 puts them before tile 5.
        QImp_Free(&imp);
        Imp_InitQstnrImportOpts(&imp);
        note[0] = message[0] = 0;
        const int rc = QImp_ReadXmlFile(&imp, Doc(), Write(text).c_str(), note, message);
        EXPECT_EQ(rc, 0);
        // A refused file still gives a return code of 0, so the message has to be tested too
        // before the second pass runs.
        if (rc || message[0]) return message;
        QImp_ImportXml(&imp, pos, page, note, message);
        return message;
    }
    static std::string Head(const std::string& message) {
        // When the message has no line end, find gives npos and substr returns the whole message.
        return message.substr(0, message.find("\r\n"));
    }

    TILE_LIST* Body() { return Doc()->body; }
    TILE_REF Tile(int n, TILE_LIST* list = nullptr) {
        TILE_REF r{};
        Tile_GetRef(list ? list : Body(), &r, n, Store());
        return r;
    }
    int Kind(int n) {
        TILE_REF r = Tile(n);
        return Tile_GetKind(&r);
    }
    std::string QText(int q) {
        const QST_RCD* r = Qst_Get(Store(), q);
        const char* t = r ? Qst_GetText(r, 0, 1) : nullptr;
        return t ? t : "";
    }
    // The question a body tile asks.
    int QOf(int n) {
        TILE_REF r = Tile(n);
        return Tile_GetQstNum(&r);
    }
    std::string GraphicText(int n, TILE_LIST* list = nullptr) {
        TILE_REF r = Tile(n, list);
        return r.graphic && r.graphic->text ? r.graphic->text : "";
    }

    // ---- project scales ----
    SCALE_RCD* Sc(int n) { return Scale_GetRecord(Store()->scales, n); }
    int NewScale(int kind, const char* name) {
        SCALE_RCD r;
        // The record gets a blank start with kind -1 before the real kind is set. The last
        // argument is 1 for checkbox scales and 0 for the others.
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
        char* h = nullptr;
        App_GetUtil()->ShoStrCpy(&h, name);
        r.name = h;
        EXPECT_EQ(Scale_AppendRecord(Store()->scales, &r), 1);
        return Store()->scales->count;
    }
    static LANG_LABEL_SET* Labels(const std::vector<std::string>& texts) {
        LANG_LABEL_SET* l = nullptr;
        const LANG_TABLE* t = Lang_ProjectTable();
        // At least one slot is asked for, even without a language table, because the texts go into
        // slot 0.
        Lang_CreateLabelSet(&l, t && t->slots > 0 ? t->slots : 1);
        for (size_t i = 0; i < texts.size(); ++i)
            Lang_SetLabel(l, 0, texts[i].c_str(), int(i));
        return l;
    }
    int Checkboxes(const char* name, const std::vector<std::string>& labels, bool multi = false) {
        const int n = NewScale(SC_CHECKBOX, name);
        SCALE_RCD* r = Sc(n);
        r->boxCount = int16_t(labels.size());
        LANG_LABEL_SET* old = r->boxes->labels;
        // The set that came with the new record is freed before its pointer is overwritten, or it
        // would leak.
        Lang_FreeLabelSet(&old);
        r->boxes->labels = Labels(labels);
        if (multi) r->boxes->flags |= kBoxMulti;
        // Runs last, since the box count, labels and flags set above have to be in place when the
        // answer size is worked out.
        Scale_SetAnsSize(r);
        return n;
    }
    int Rating(const char* name, int lo, int hi, const std::vector<std::string>& ends = {}) {
        const int n = NewScale(SC_RATING, name);
        SCALE_RCD* r = Sc(n);
        r->rateMin = int16_t(lo);
        r->rateMax = int16_t(hi);
        // With no end labels given, the ones from the record's set-up stay.
        if (!ends.empty()) {
            LANG_LABEL_SET* old = r->endLabels;
            Lang_FreeLabelSet(&old);
            r->endLabels = Labels(ends);
        }
        Scale_SetAnsSize(r);
        return n;
    }
    int Ranking(const char* name, const std::vector<std::string>& labels) {
        const int n = NewScale(SC_RANK, name);
        SCALE_RCD* r = Sc(n);
        Scale_SetRankCount(r, int(labels.size()));
        LANG_LABEL_SET* old = r->rankLabels;
        Lang_FreeLabelSet(&old);
        r->rankLabels = Labels(labels);
        Scale_SetAnsSize(r);
        return n;
    }
    // The scale record of item i (-1 none).
    const IMPORTED_SCALE* ItemScale(int i) {
        const int k = imp.items[i].scale;
        // Gives null for an item without a scale as well as for an index outside the record's
        // scales.
        return k >= 0 && k < imp.scaleCount ? &imp.scales[k] : nullptr;
    }
    int SingleMatch(const IMPORTED_SCALE* s) {
        // Starts at 0, so a search that sets no single match reads as no scale.
        int single = 0;
        ImpScale_FindMatches(s, Doc(), 0, nullptr, &single);
        return single;
    }

    Script script;
    QSTNR_IMPORT imp{};
    // The extra byte holds the terminating zero of a message of full length.
    char note[kQImpMessageMax + 1] = {};
    char message[kQImpMessageMax + 1] = {};
};
