// Every stored record's layout, printed from the one description that reads
// and writes it, against the listing kept in tests/data/record_layouts.txt: a
// change to a stored layout (a field moved, widened, dropped or turned
// run-time) shows as a difference to that listing. A deliberate change is
// taken into the listing by running this test with ZQ_UPDATE_LAYOUTS=1.
#include "answers/ans_db.h"
#include "answers/formwgt.h"
#include "answers/sdf.h"
#include "answers_ui/prtdata.h"
#include "app/item_output.h"
#include "interchange/exp_map.h"
#include "interchange/imp_map.h"
#include "platform/paint/dib.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docsettings.h"
#include "project/hdrftr.h"
#include "project/kiosk.h"
#include "project/logins.h"
#include "project/pagelist.h"
#include "project/picture.h"
#include "project/pipes.h"
#include "project/projfile.h"
#include "project/projfile_hdr.h"
#include "project/projhist.h"
#include "project/sdfile.h"
#include "project/sites.h"
#include "project/websettings.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/scale_file.h"
#include "render/render_layouts.h"
#include "report/rpt_layouts.h"
#include "tiles/tile_rcd_layouts.h"
#include "util/paint_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Joins the layout text that each module prints into one string and holds it against a file. The
// text is first searched for the words the printers use to report an inconsistent description, so
// those show up even when the listing agrees. After that the run either rewrites the file and
// skips, or compares: whole strings first, then line by line to name the first record that
// differs.
const char* const kListing = ZQ_TEST_DATA "/record_layouts.txt";

// The order of headings and calls is part of the compared text, so moving a call shows as a
// difference even when no layout changed.
std::string AllLayouts() {
    std::string out;
    out += "# tiles\n" + Tile_RcdLayouts() + Tile_FileLayouts() + TxSty_Layouts() + Skip_Layouts() +
           Clip_Layouts() + Clip_TagLayouts();
    out += "# questionnaire\n" + Qst_FileLayouts() + Scale_FileLayouts() + Lang_FileLayouts();
    out +=
        "# answers\n" + Ans_DbLayouts() + Sdf_Layouts() + PrintData_Layouts() + FormWgt_Layouts();
    out += "# report\n" + FigItems_Layouts() + FigGroups_Layouts() + Fig_FileLayouts() +
           Banner_Layouts() + Rescale_Layouts() + RptOn_Layouts() + QGroup_Layouts() +
           Fill_Layouts() + RptLbl_Layouts();
    out += "# interchange\n" + ExpMap_Layouts() + ImpMap_Layouts();
    out += "# project\n" + Proj_HeaderLayouts() + Proj_PrefLayouts() + Proj_HistLayouts() +
           DocList_Layouts() + Doc_Layouts() + Doc_DevModeLayouts() + DocSettings_Layouts() +
           Web_Layouts() + HdrFtr_Layouts() + WebSet_LaunchLayouts() + Pipe_Layouts() +
           Kiosk_Layouts() + Login_Layouts() + Site_Layouts() + PageList_Layouts() + Pic_Layouts() +
           Sdf_HeaderLayouts();
    out += "# pictures and the rest\n" + ppaint::DibHeaderLayout() + ppaint::BmpFileHeaderLayout() +
           FacePrefs_Layouts() + ItemOutput_Layouts();
    out += "# kept in spare bytes\n" + Tile_AnchorAtLayouts() + Gfx_LayoutLayouts() +
           Pie_ValuesLayouts() + WebHF_GeomLayouts() + Login_ButtonsLayouts();
    return out;
}

// Blank lines inside the text are kept, but a final newline adds no element: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

TEST(RecordLayouts, EveryDescriptionMatchesTheKeptListing) {
    const std::string now = AllLayouts();
    // EXPECT lets the test go on, so both markers can be reported in one run.
    EXPECT_EQ(now.find("drift"), std::string::npos)
        << "a description's At() disagrees with its offsets";
    EXPECT_EQ(now.find("stored size differs"), std::string::npos);
    // Only the first character counts: unset, empty or "0" compares, "1" rewrites.
    if (const char* u = std::getenv("ZQ_UPDATE_LAYOUTS"); u && *u == '1') {
        // Binary mode, here and when reading, keeps line ends untranslated for the exact
        // comparison below.
        std::ofstream(kListing, std::ios::binary) << now;
        GTEST_SKIP() << "listing written to " << kListing;
    }
    std::ifstream f(kListing, std::ios::binary);
    ASSERT_TRUE(f) << kListing;
    std::stringstream kept;
    kept << f.rdbuf();
    if (kept.str() == now) return;
    const std::vector<std::string> a = Lines(kept.str()), b = Lines(now);
    std::string record;
    // Runs to the longer listing, the shorter one reading as empty lines: with 3 kept and 5 now,
    // index 3 compares "" with the fourth new line.
    for (size_t i = 0; i < a.size() || i < b.size(); i++) {
        const std::string& x = i < a.size() ? a[i] : std::string();
        const std::string& y = i < b.size() ? b[i] : std::string();
        // An unindented line starts a record or section; it is noted before the comparison so that
        // a changed heading is reported under its own name.
        if (!y.empty() && y[0] != ' ') record = y;
        if (x != y) {
            ADD_FAILURE() << "layout differs in " << record << " at line " << i + 1
                          << "\n  kept: " << x << "\n  now:  " << y;
            // One inserted line shifts all that follow, so only the first difference is reported.
            return;
        }
    }
}

} // namespace
