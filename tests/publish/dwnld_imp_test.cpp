// The download and import of web answers into a saved project: archived
// data files fetched over FTP and imported into the answer database with
// one download entry in the history, a second run with nothing new, the
// partials switch, a file that cannot be read, a failed archive, the status
// lines, and the download branch of the frame's Wexform import.
#include <filesystem>

#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "project/docaccess.h"
#include "project/projhist.h"
#include "publish_ui/dwnld_imp.h"
#include "questionnaire/qst_store.h"
#include "svr_fixture.h"
#include "tests/interchange_import/import_fixture.h"

namespace {

using pui::testing::Script;

// Each test sets up the server side first (status answer, file lists, files on disk), then runs
// the dialog and checks three results: the log, the answer database and the project history. The
// lists and the files are independent of each other, so a test has to supply both for a file to be
// offered and fetched.
class DwnldImp : public ImportRunTest, protected SiteBench {
protected:
    void SetUp() override {
        ImportRunTest::SetUp();
        // A failed ASSERT in the base class returns only from the base SetUp, so without this
        // check the lines below would go on with a half-built project. The same holds after
        // StartBench.
        if (HasFatalFailure()) return;
        pui::EnsureApp();
        doc = Proj_GetDoc(Docs(), 1);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(Doc_NewWebSettings(doc), 0);
        StartBench(dir, mu, Doc_WebSettings(doc));
        if (HasFatalFailure()) return;
        ASSERT_EQ(Inet_NewFtp(&ftp, "Zentriq"), 0);
        // Defaults for every test: a live project and two empty lists. A test replaces just the
        // answers it is about.
        StatusAnswer(kOwn, LiveStatus("CompletionsDayWkBefore=1,2,3\r\n"));
        ListAnswer("data", {});
        ListAnswer("backup", {});
        std::filesystem::create_directories(Root("data/svy/DataArchive"));
        std::filesystem::create_directories(Root("data/svy/Backup"));
    }
    void TearDown() override {
        // The connection belongs to the fixture and is lent to each dialog; it is released while
        // the servers are still running.
        Inet_FreeFtp(&ftp);
        StopBench();
        ImportRunTest::TearDown();
    }
    static std::string Root(const std::string& rel) { return Servers().Root() + "/" + rel; }
    // Builds the script's answer: a count line, then a line for each name. One name "a.sdh" gives
    // "FilesFound=1", then "a.sdh,100,20240105120000". The two values after the name are the same
    // for every file, whatever it really holds.
    static void ListAnswer(const std::string& kind, const std::vector<std::string>& names) {
        std::string a = "FilesFound=" + std::to_string(names.size()) + "\r\n";
        for (const std::string& n : names)
            a += n + ",100,20240105120000\r\n";
        Answer(kOwn, "svy-zq-download.asp", kind + "_files", a);
    }
    // A data file of the web-form posts on the server: the written answer of
    // Q2 and the number of Q4 of each form.
    void ServerData(const std::string& name,
                    const std::vector<std::pair<std::string, int>>& forms) {
        QST_STORE* s = Qst_ProjectStore();
        // Field names carry the scale number, read from the store so that they match the project.
        // If the scales were 5 and 7, the pair {"first", 11} would give the line
        // "Q2S5W=first&Q4S7N=11". The text is not escaped, so an "&" in it starts a further field;
        // the failed import test relies on this.
        const std::string w = "Q2S" + std::to_string(Qst_Get(s, 2)->scale) + "W=";
        const std::string n = "Q4S" + std::to_string(Qst_Get(s, 4)->scale) + "N=";
        std::string bytes;
        for (const auto& f : forms)
            bytes += w + f.first + "&" + n + std::to_string(f.second) + "\r\n";
        NetServers::WriteFile(Root("data/svy/DataArchive/" + name), bytes);
    }
    // One run of the dialog: OK with the switches given, then Close. The
    // dialog's log; the boxes shown go into shown.
    std::string RunDialog(bool partials = false, std::vector<std::string>* shown = nullptr,
                          int boxes = 0) {
        CWexDwnldImpDlg dlg;
        {
            // SetUp has a script of its own, which ends with this block before the one for the
            // modal run is made.
            Script s;
            if (!dlg.SetUp(doc, kOwn, ftp)) {
                ADD_FAILURE() << "not set up";
                return {};
            }
        }
        Script s;
        std::string log;
        // This handler only runs inside DoModal, so log stays empty until then. It copies the log
        // before pressing Close.
        s.Dialog(1471, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            if (partials) d.Item(3787).Click();
            d.Item(pui::kIdOk).Click();
            // The run leaves the dialog open: OK disappears and Cancel turns into Close, so that
            // the log can be read.
            EXPECT_FALSE(d.Item(pui::kIdOk).IsVisible());
            EXPECT_EQ(d.GetItemText(pui::kIdCancel), "Close");
            log = dlg.Log();
            std::string shownLog = log;
            // The control's text has no carriage returns while Log() has them, so they are taken
            // out of a copy before comparing.
            for (size_t i; (i = shownLog.find('\r')) != std::string::npos;)
                shownLog.erase(i, 1);
            EXPECT_EQ(d.GetItemText(5231), shownLog);
            w.Press(pui::kIdCancel);
        });
        // Queued after the dialog because these boxes come up while it is already running.
        for (int i = 0; i < boxes; ++i)
            s.MsgBox(pui::kIdOk);
        dlg.DoModal();
        if (shown)
            for (const auto& r : s.Shown())
                if (r.kind == pui::RequestKind::MessageBox) shown->push_back(r.text);
        return log;
    }
    int DownloadEntries() {
        int n = 0, pos = 0;
        PROJ_HIST_ENTRY* e = nullptr;
        PROJ_HISTORY* h = Proj_History(Proj_Get());
        // The position starts at 0 and is moved on by each call. Besides counting the entries with
        // bit 9 set, the loop checks the text and the five-bit kind of each, so every call of this
        // helper also verifies the entries.
        while (Proj_NextHistEntry(h, &pos, &e))
            if (e->flags & (1u << 9)) {
                ++n;
                EXPECT_STREQ(e->text, "Our server|Visitor survey");
                EXPECT_EQ((e->flags >> HIST_IMP_KIND_SHIFT) & 0x1F, 7u);
            }
        return n;
    }
    std::string Written(int form) {
        const char* t = nullptr;
        // Forms count from 1. A failed call or a null text becomes "(none)", since a string must
        // not be built from a null pointer.
        return Ans_GetAnsText(2, 0, form, -1, &t) == 0 && t ? t : "(none)";
    }

    DOCUMENT* doc = nullptr;
    FTP_CONN* ftp = nullptr;
};

TEST_F(DwnldImp, ArchivedFormsAreDownloadedAndImportedOnce) {
    ServerData("svy_20240105_120000.sdh", {{"first", 11}, {"second", 22}, {"third", 33}});
    NetServers::WriteFile(Root("data/svy/Backup/svy_20240105_120000.sdh.bak"), "copy");
    ListAnswer("data", {"svy_20240105_120000.sdh"});
    ListAnswer("backup", {"svy_20240105_120000.sdh.bak"});
    const std::string log = RunDialog();
    // Compared as a whole, so the order of the steps is fixed too: lists, data files, backups,
    // import list, import.
    EXPECT_EQ(log, "\r\nBuilding download file lists\r\n"
                   "\r\nDownloading archived data files:\r\n     svy_20240105_120000.sdh\r\n"
                   "\r\nDownloading backup files:\r\n     svy_20240105_120000.sdh.bak\r\n"
                   "\r\nBuilding import file list\r\n"
                   "\r\nImporting files:\r\n     svy_20240105_120000.sdh -- Import OK\r\n");
    EXPECT_EQ(NetServers::ReadFile(pub + "Project/Backup/svy_20240105_120000.sdh.bak"), "copy");
    ASSERT_EQ(Ans_GetFormCount(), 3);
    EXPECT_EQ(Written(1), "first");
    EXPECT_EQ(Written(3), "third");
    float v = 0;
    EXPECT_EQ(Ans_GetNumberAns(4, 0, 2, &v), 0);
    EXPECT_EQ(v, 22.f);
    EXPECT_EQ(DownloadEntries(), 1);
    // The download script never got the password in a message or the log.
    EXPECT_EQ(log.find("Adm1n"), std::string::npos);

    // Nothing new: the files are here and in the history.
    const std::string again = RunDialog();
    EXPECT_NE(again.find("\r\n(no new files found to download)\r\n\r\nBuilding import file list"
                         "\r\n\r\n(no new files to import)\r\n"),
              std::string::npos)
        << again;
    EXPECT_EQ(Ans_GetFormCount(), 3);
    // The second run adds an entry although it fetched and imported nothing: entries count
    // completed runs, not files.
    EXPECT_EQ(DownloadEntries(), 2);
}

// A file whose import fails keeps its log line's form and tells why, as the
// import sheet would: the refusal and the exceptions that stopped it.
TEST_F(DwnldImp, AFailedImportSaysWhyInTheLog) {
    // The "&" inside the texts adds an FID field to each line: "x" in the first form and an empty
    // one in the second. That gives one invalid and one empty key.
    ServerData("svy_20240105_120000.sdh", {{"bad&FID=x", 1}, {"worse&FID=", 2}});
    ListAnswer("data", {"svy_20240105_120000.sdh"});
    const std::string log = RunDialog();
    EXPECT_NE(log.find("\r\nImporting files:\r\n     svy_20240105_120000.sdh -- Key setup is not "
                       "importable as defined."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Import keys empty or invalid = ERROR"), std::string::npos) << log;
    EXPECT_EQ(Ans_GetFormCount(), 0);
}

// A file the web-form reader cannot index is logged with the line and the
// field where it stopped; nothing of it is imported.
TEST_F(DwnldImp, AnUnreadableFileNamesTheLineAndField) {
    QST_STORE* st = Qst_ProjectStore();
    const std::string w = "Q2S" + std::to_string(Qst_Get(st, 2)->scale) + "W=";
    // Without the "N=" that ServerData adds, so that the cases can break off the name at this
    // point.
    const std::string n = "Q4S" + std::to_string(Qst_Get(st, 4)->scale);
    const struct {
        std::string bytes, why;
    } cases[] = {
        {w + "first&" + n + "N=1\r\n\r\n" + w + "second&" + n + "\r\n",
         "Line 3, field 2 could not be read: the line ends inside its name"},
        {w + "first&" + n + "N=1\r\n" + w + "x&" + n + "&more=2\r\n",
         "Line 2, field 2 could not be read: its name has no \"=\" after it"},
        {w + "first&" + std::string(30, 'Q') + "=1\r\n",
         "Line 1, field 2 could not be read: its name is longer than 20 characters"},
    };
    int day = 10;
    for (const auto& c : cases) {
        // A new name for each case, with the days 10, 11 and 12, as files already fetched and
        // imported are not taken again.
        const std::string name = "svy_202401" + std::to_string(day++) + "_120000.sdh";
        NetServers::WriteFile(Root("data/svy/DataArchive/" + name), c.bytes);
        ListAnswer("data", {name});
        const std::string log = RunDialog();
        EXPECT_NE(log.find("\r\n     " + name + " -- " + c.why + "\r\n"), std::string::npos) << log;
        // Holds for the first two cases as well, where a good form comes before the bad line: the
        // file is refused as a whole.
        EXPECT_EQ(Ans_GetFormCount(), 0);
    }
}

TEST_F(DwnldImp, PartialsOnlyWhenAsked) {
    ServerData("svy_PARTIALS_20240106_120000.sdh", {{"part", 1}});
    ListAnswer("data", {"svy_PARTIALS_20240106_120000.sdh"});
    EXPECT_NE(RunDialog().find("(no new files to import)"), std::string::npos);
    EXPECT_EQ(Ans_GetFormCount(), 0);
    // The run without the switch did not use the file up; it can still be imported later.
    EXPECT_NE(RunDialog(true).find("svy_PARTIALS_20240106_120000.sdh -- Import OK"),
              std::string::npos);
    EXPECT_EQ(Ans_GetFormCount(), 1);
    EXPECT_EQ(Written(1), "part");
}

TEST_F(DwnldImp, AFailedArchiveAddsNoEntry) {
    // Forms waiting to be archived make OK start with the archive step.
    StatusAnswer(kOwn, LiveStatus("HasArchivableForms=T\r\n"));
    Answer(kOwn, "svy-zq-download.asp", "archive", "HTTP 500\nError=busy\r\n");
    std::vector<std::string> shown;
    const std::string log = RunDialog(false, &shown, 1);
    // The log ends here: after the failure no list is built and no file is fetched.
    EXPECT_EQ(log, "Archiving server data files\r\n");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Unable to archive for this project [500]");
    EXPECT_EQ(DownloadEntries(), 0);
    // Archived with nothing new: the last archive is the choice.
    StatusAnswer(kOwn, LiveStatus("ArchivedLocal=20240102093000\r\nHasArchivableForms=F\r\n"
                                  "AutoArchiveDay=0\r\nAutoArchiveHour=4\r\n"));
    // The last line has no line end; the dialog's log shows it with one added.
    NetServers::WriteFile(Root("data/svy/svy_WIP.log"), "09:00 started\r\n09:05 page 2");
    CWexDwnldImpDlg dlg;
    Script s;
    ASSERT_EQ(dlg.SetUp(doc, kOwn, ftp), 1);
    s.Dialog(1471, [&dlg](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        // The on-line log of a live project.
        d.Item(5251).Click();
        EXPECT_EQ(dlg.Log(), "09:00 started\r\n09:05 page 2\r\n");
        EXPECT_EQ(d.IsItemChecked(5226), 1);
        EXPECT_TRUE(d.Item(5226).IsEnabled());
        EXPECT_EQ(d.IsItemChecked(5227), 0);
        EXPECT_FALSE(d.Item(5227).IsEnabled());
        EXPECT_EQ(d.IsItemChecked(5230), 1);
        w.Press(pui::kIdCancel);
    });
    dlg.DoModal();
    // Read after the dialog has closed, from the object itself. The values come from the status
    // answer: 20240102093000 reads "Jan 2 at 09:30", and day 0 with hour 4 reads "Daily at 04:00".
    // No previous downloads are found because the failed archive above left no entry.
    const struct {
        int id;
        const char* text;
    } lines[] = {
        {5233, "Status on server Our server"},
        {5234, "Project has been in live mode since Jan 1 at 08:00 (server time)"},
        {5239, "Surveys completed in live mode: 0 today, 0 previous week, 0 before that"},
        {5235, "Project files were last archived at Jan 2 at 09:30 (server time) -- no new survey "
               "forms since"},
        {5236, "Automatic archiving currently Daily at 04:00"},
        {5240, "History shows no previous downloads for this survey and server"},
        {5238, "For this download and import use all files in live mode through:"},
    };
    for (const auto& l : lines)
        EXPECT_EQ(dlg.StatusLine(l.id), l.text) << l.id;
}

TEST_F(DwnldImp, TheFrameCommandOffersTheDownload) {
    Script s;
    // Answers for three calls in turn: No returns false, Cancel returns true without a dialog, and
    // Yes opens the dialog, which is then cancelled and also returns true.
    s.MsgBox(pui::kIdNo).MsgBox(pui::kIdCancel).MsgBox(pui::kIdYes).Press(1471, pui::kIdCancel);
    EXPECT_FALSE(Pub_WexformImportDownload(nullptr));
    EXPECT_EQ(s.Shown()[0].text, "Would you like to download the latest data files from the\r\n"
                                 "server Our server before importing?");
    EXPECT_EQ(s.Shown()[0].caption, "Import Wexform");
    EXPECT_TRUE(Pub_WexformImportDownload(nullptr));
    EXPECT_TRUE(Pub_WexformImportDownload(nullptr));
    EXPECT_EQ(s.Last().templateId, 1471);
    // A site whose definition is gone is not offered.
    char section[SITE_SECTION_SIZE];
    Site_SectionName(kOwn, section);
    Site_DeleteDefinition(section);
    // The queued answers are used up by now, so this call has to return without asking.
    EXPECT_FALSE(Pub_WexformImportDownload(nullptr));
}

} // namespace
