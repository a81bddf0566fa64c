// Exports of what the user typed, read back by the program: texts that the
// tagged format holds between double quotes without an escape, labels it
// requires.
#include "scenario_fixture.h"

#include "editing/scale_dlg.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"

#include <string>

namespace {

enum : int {
    kFileClose = 57602,
    kFileOpen = 32947,
    kFileSaveAs = 32946,
    kInsertScale = 32922,
    kExportTagged = 33037,
    kExportComma = 32848,
    kBoxesDlg = 1185, // the scale editor's first dialog
    kPatternDlg = 1189,
};

class Export : public ScenarioTest {
protected:
    // The scale of the project whose name is name (0 for none).
    static const SCALE_RCD* ScaleNamed(const std::string& name) {
        const SCALE_LIST* list = Qst_ProjectStore()->scales;
        for (int n = 1; list && n <= list->count; ++n)
            if (const SCALE_RCD* sc = Scale_GetRecord(list, n); sc && sc->name && sc->name == name)
                return sc;
        return nullptr;
    }
    // The project saved as name.zq5, then File > Export tagged to name.pm3,
    // which reports success. The file's text.
    std::string SaveAndExportTagged(const std::string& name) {
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/" + name + ".zq5"); });
        std::string header;
        pm3 = ExportFile(kExportTagged, name + ".pm3", &header);
        EXPECT_NE(header.find("Successfully"), std::string::npos) << header;
        EXPECT_EQ(header.find("UNsuccessfully"), std::string::npos) << header;
        return ReadText(pm3);
    }
    std::string pm3;
};

// A pattern typed with double quotes for literals (an answer such as "12"
// with its quotes): the tagged export writes the file, with apostrophes in
// their place, and the file opened again gives the scale with that pattern
// (the export ended "UNsuccessfully", 0x6613:D011).
TEST_F(Export, APatternTypedWithDoubleQuotesExportsAsTaggedAndOpensAgain) {
    ASSERT_NO_FATAL_FAILURE(StartEmpty());
    Step(kInsertScale, [](Script& s) {
        s.Dialog(kBoxesDlg, [](pui::TopWnd& w) {
            w.AsDialog()->Item(kScName).Type("Quoted code");
            w.AsDialog()->Press(kScTypePattern);
        });
        s.Dialog(kPatternDlg, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            d.Item(kScPattern).Type("\\\"00\\\"");
            d.Press(CScDlg_Patt::kUnique);
            d.Press(pui::kIdOk);
        });
    });
    ASSERT_NE(ScaleNamed("Quoted code"), nullptr);
    InsertQuestion("Your code in quotes", "Code", "Quoted code");
    ASSERT_FALSE(HasFailure());
    const std::string text = SaveAndExportTagged("Quoted");
    EXPECT_NE(text.find(" PATTERN=\"\\'00\\'\""), std::string::npos) << text;

    Proj_ClearChanged();
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) {
        s.OpenFile(pm3).MsgBox(pui::kIdOk).SaveFile(root + "/docs/FromQuoted.zq5");
    });
    const SCALE_RCD* sc = ScaleNamed("Quoted code");
    ASSERT_NE(sc, nullptr);
    EXPECT_STREQ(sc->pattern ? sc->pattern : "", "\\'00\\'");
}

// A question whose report label was typed as blanks only: the tagged export
// writes the file, naming the question's field as one without a label (the
// file's field list refused the blank label, 0x6613:D011).
TEST_F(Export, AReportLabelOfBlanksExportsAsTaggedAsNoLabel) {
    ASSERT_NO_FATAL_FAILURE(StartEmpty());
    InsertQuestion("Shopped here before?", "     ", "Yes/No (Yes best)");
    ASSERT_FALSE(HasFailure());
    const std::string text = SaveAndExportTagged("Blank");
    EXPECT_NE(text.find("REPORTNAME=\"Untitled+Q1\""), std::string::npos) << text;
}

// A date answered on a scale without a time: the comma-delimited export
// writes it as the scale's format gives it, with no blank after it.
TEST_F(Export, ADateExportsWithoutATrailingBlank) {
    ASSERT_NO_FATAL_FAILURE(StartEmpty());
    InsertQuestion("When did you visit?", "Visit", "Date like Apr 30, 2007");
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Dates.zq5"); });
    ImportCommaByQuestion(WriteFile("dates.csv", "1\r\n\"Dec 1, 2026\"\r\n"), 1);
    ASSERT_FALSE(HasFailure());
    const std::string text = ReadText(ExportFile(kExportComma, "exported.csv"));
    EXPECT_NE(text.find("\"Dec 1, 2026\""), std::string::npos) << text;
    EXPECT_EQ(text.find("2026 "), std::string::npos) << text;
}

} // namespace
