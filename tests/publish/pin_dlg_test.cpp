// Make PIN File through the interaction seam: the checks, the output name,
// the Overwrite or Merge question, merging, and what a rewrite leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "platform/ui/testing/script.h"
#include "publish_ui/pin_dlg.h"
#include "questionnaire/pin_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tests/answers/ans_fixture.h"

namespace {

// Runs the modal Make PIN File dialog on scripted input and checks the messages, the written files
// and the results. A test queues actions for dialog 1358, for the Overwrite or Merge dialog 1449
// and for message boxes in the order they will appear, and DoModal then uses them up. After a
// refusal the main dialog stays open, so one action may press OK several times before it ends the
// dialog. This text serves as the existing file: a revision 1 list of two four-character PINs.
const char kOldPins[] = "PIN rev 1,004,004,00000002,\r\n"
                        "0,0,             ,ABCD,\r\n"
                        "0,0,             ,WXYZ,\r\n";

// Each test works in the folder dir, which also becomes the data folder, so an output name without
// a path ends up there.
class MakePinDlg : public AnsTest {
protected:
    void SetUp() override {
        AnsTest::SetUp();
        pin4 = AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 2u << 11; });
        std::strncpy(App_GetOptions()->dataDir, dir.c_str(), sizeof App_GetOptions()->dataDir - 1);
    }
    void TearDown() override {
        // The writer is a global hook that one test replaces. Without this line the tests after it
        // would go on using the failing writer.
        MakePin_WriteList = Pin_WritePinFile;
        AnsTest::TearDown();
    }
    std::string Read(const std::string& path) {
        std::string s;
        pbase::ReadFileText(path, s);
        return s;
    }
    // The dialog with the fill source: number to make and output name, then OK.
    static std::function<void(pui::TopWnd&)> Fill(std::string number, std::string output) {
        // Number and output are captured by value, because the action runs inside DoModal, long
        // after Fill has returned.
        return [number, output](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            d->Item(3835).Type(number);
            d->Item(3839).Type(output);
            w.Press(pui::kIdOk);
        };
    }
    // The number of the written scale whose matches must be four letters or digits. It is used to
    // find that scale in the dialog's list.
    int pin4 = 0;
};

// 450,000 divided by 7 is 64,285.7, so 64286 is refused and 64285 gets as far as the question
// about the existing file.
TEST_F(MakePinDlg, TheScaleLimitIsCheckedBeforeAnyFileIsTouched) {
    const std::string out = Path("old.pin");
    ASSERT_TRUE(pbase::WriteFileAtomic(out, kOldPins));
    pui::testing::Script s;
    s.Dialog(1358,
             [&](pui::TopWnd& w) {
                 pui::Dialog* d = w.AsDialog();
                 EXPECT_EQ(d->GetItemText(3852),
                           "Best to use under 1% of the 450k PINs available.");
                 Fill("64286", out)(w);
                 // One seventh of 450,000 passes the check and asks about the file.
                 d->Item(3835).Type("64285");
                 w.Press(pui::kIdOk);
                 // Cancel in dialog 1449 only returns to this dialog, which then has to be closed
                 // itself.
                 w.Press(pui::kIdCancel);
             })
        .MsgBox(pui::kIdOk)
        .Press(1449, pui::kIdCancel);
    CMakePinFile dlg;
    EXPECT_EQ(dlg.DoModal(), 0);
    ASSERT_EQ(s.Shown().size(), 3u);
    EXPECT_EQ(s.Shown()[1].text, "Unable to make a password file because number requested is more "
                                 "than 15% of the 450000 available.");
    EXPECT_EQ(s.Shown()[1].caption, "Make Passwords");
    EXPECT_EQ(s.Shown()[2].templateId, 1449);
    EXPECT_NE(s.Shown()[2].text.find("Target file: " + out), std::string::npos);
    EXPECT_EQ(Read(out), kOldPins);
    EXPECT_FALSE(pbase::FileExists(out + ".bak"));
    // Starts with some text, so that the empty string afterwards proves GetResult wrote to it.
    // Results that are not wanted are passed as null.
    std::string path = "x";
    dlg.GetResult(&path, nullptr, nullptr);
    EXPECT_EQ(path, ""); // Cancel empties it
}

TEST_F(MakePinDlg, ANewFileIsWrittenPrivateAndARewriteKeepsTheFormerAsBackup) {
    pui::testing::Script s;
    s.Dialog(1358, Fill("5", "mypins")).MsgBox(pui::kIdOk);
    CMakePinFile first;
    ASSERT_EQ(first.DoModal(), pui::kIdOk);
    // The bare name "mypins" has gained the data folder and the .pin extension.
    const std::string out = Path("mypins.pin");
    ASSERT_EQ(s.Shown().size(), 2u); // no Overwrite or Merge question
    EXPECT_EQ(s.Shown()[1].text, "Successfully wrote 5 PINs to the file " + out + ".");
    std::string path;
    int structure = -1, idFirst = -1;
    first.GetResult(&path, &structure, &idFirst);
    EXPECT_EQ(path, out);
    EXPECT_EQ(structure, 0);
    EXPECT_EQ(Pin_GetFileRevision(out.c_str()), 1);
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // Only the owner may read and write the new file; the mask leaves out the file type bits of
    // st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Must be read before the second run, which replaces the file.
    const std::string former = Read(out);

    // Rewriting: OK needs a choice; Overwrite then keeps the former content
    // in path + ".bak", replacing an older backup.
    ASSERT_TRUE(pbase::WriteFileAtomic(out + ".bak", "older"));
    s.Dialog(1358, Fill("7", out))
        .Dialog(1449,
                [](pui::TopWnd& w) {
                    // OK without a choice brings up a message and leaves 1449 open, so the same
                    // action can go on to pick Overwrite with 5044.
                    w.Press(pui::kIdOk);
                    w.AsDialog()->Item(5044).Click();
                    w.Press(pui::kIdOk);
                })
        .MsgBox(pui::kIdOk)
        .MsgBox(pui::kIdOk);
    CMakePinFile second;
    ASSERT_EQ(second.DoModal(), pui::kIdOk);
    // The first run left entries 0 and 1. The second adds its dialog as 2, the question as 3 and
    // this message as 4.
    EXPECT_EQ(s.Shown()[4].text, "Please select Overwrite or Merge function");
    EXPECT_EQ(Read(out + ".bak"), former);
    // The header takes 29 bytes and each record 25: two flags with commas 4, form ID 13, comma 1,
    // PIN 4, comma and line end 3. Seven records give 204 bytes, so the five former PINs are gone.
    EXPECT_EQ(Read(out).size(), 29u + 7 * 25);
}

TEST_F(MakePinDlg, AFailedWriteLeavesTheOldFileWhole) {
    const std::string out = Path("old.pin");
    ASSERT_TRUE(pbase::WriteFileAtomic(out, kOldPins));
    // Writes ten bytes and then reports failure with a nonzero result, as when a disk fills up in
    // the middle of the list.
    MakePin_WriteList = [](const PWD_QST*, pbase::File* f) {
        f->Write("PIN rev 1,", 10);
        return 7;
    };
    pui::testing::Script s;
    s.Dialog(1358,
             [&](pui::TopWnd& w) {
                 Fill("3", out)(w);
                 // The failed write returns to the open dialog, so Cancel is needed to end it, and
                 // DoModal gives 0.
                 w.Press(pui::kIdCancel);
             })
        .Dialog(1449,
                [](pui::TopWnd& w) {
                    w.AsDialog()->Item(5044).Click();
                    w.Press(pui::kIdOk);
                })
        .MsgBox(pui::kIdOk);
    CMakePinFile dlg;
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_EQ(s.Shown().back().caption, "File Error");
    // The target is compared byte by byte: the ten bytes of the failed attempt must not have
    // reached it.
    EXPECT_EQ(Read(out), kOldPins);
    std::vector<pbase::DirEntry> files;
    ASSERT_TRUE(pbase::ListDir(dir, "*", files));
    // Looks for leftovers: apart from the target and its backup, no name in the folder may contain
    // ".pin". Other files there are ignored.
    for (const auto& e : files)
        EXPECT_TRUE(e.name == "old.pin" || e.name == "old.pin.bak" ||
                    e.name.find(".pin") == std::string::npos)
            << e.name;
}

TEST_F(MakePinDlg, SourcesThatAreRefused) {
    const std::string pins = Path("in.pin"), rev2 = Path("two.pin"), csv = Path("in.csv");
    ASSERT_TRUE(pbase::WriteFileAtomic(pins, kOldPins));
    // A revision 2 file has a second field of its own, here three wide and holding "Ann".
    ASSERT_TRUE(pbase::WriteFileAtomic(rev2, "PIN rev 2,002,004,003,000,00000001,\r\n"
                                             "0,0,             ,AB  ,Ann,,\r\n"));
    ASSERT_TRUE(pbase::WriteFileAtomic(csv, "k1,Ann\r\nk2,Bob\r\n"));
    pui::testing::Script s;
    // A word list that is itself a PIN file.
    s.Dialog(1358, [&](pui::TopWnd& w) {
         pui::Dialog* d = w.AsDialog();
         // 5034 selects the word list as the source, and 3833 takes the name of the input file.
         d->Item(5034).Click();
         d->Item(3833).Type(pins);
         d->Item(3839).Type(Path("out.pin"));
         w.Press(pui::kIdOk);
         w.Press(pui::kIdCancel);
     }).MsgBox(pui::kIdOk);
    CMakePinFile words;
    words.DoModal();
    EXPECT_EQ(s.Shown()[1].text, "Unable to make a password file because input file is already a "
                                 "PIN file.");

    // The combined structure cannot merge into a file with a second field;
    // into a revision 1 file it merges.
    s.Dialog(1358,
             [&](pui::TopWnd& w) {
                 pui::Dialog* d = w.AsDialog();
                 d->Item(3833).Type(csv);
                 d->Item(3830).Choose(1);
                 d->Item(3831).Choose(2);
                 d->Item(3839).Type(rev2);
                 // This first OK is refused after Merge is chosen, and the dialog stays open. Only
                 // the output name is changed for the second try; source and columns remain.
                 w.Press(pui::kIdOk);
                 d->Item(3839).Type(pins);
                 w.Press(pui::kIdOk);
             })
        .Dialog(1449,
                [](pui::TopWnd& w) {
                    w.AsDialog()->Item(5045).Click();
                    w.Press(pui::kIdOk);
                })
        .MsgBox(pui::kIdOk)
        .Dialog(1449,
                [](pui::TopWnd& w) {
                    w.AsDialog()->Item(5045).Click();
                    w.Press(pui::kIdOk);
                })
        .MsgBox(pui::kIdOk);
    CMakePinFile combined;
    // The structure has to be set before DoModal. 2 is the combined one, which joins both columns
    // into a single value such as "k2|Bob".
    combined.PresetStructure(2, 0);
    ASSERT_EQ(combined.DoModal(), pui::kIdOk);
    EXPECT_EQ(s.Shown()[4].text, "Unable to make the password file " + rev2 +
                                     " because Exisiting .pin has separate first and second "
                                     "fields, and cannot be converted to combined");
    // Two PINs were in the file and two come from the csv, which makes 4. As entry 6, the message
    // follows the second Merge question.
    EXPECT_EQ(s.Shown()[6].text, "Successfully wrote 4 PINs to the file " + pins + ".");
    int structure = 0;
    combined.GetResult(nullptr, &structure, nullptr);
    EXPECT_EQ(structure, 2);
    // Reads the merged file back through the list code, independent of what the dialog reported.
    // The flags mark the list as one from a file, and text holds its path.
    PWD_QST p;
    Qst_InitPwdQst(&p);
    p.flags = PWD_ACTIVE | PWD_FROM_FILE;
    mu.ShoStrCpy(&p.text, pins.c_str());
    ASSERT_EQ(Pin_ReadPinFile(&p, 0), 0);
    // Positions count from 1 in sorted order, where capitals come before small letters: ABCD,
    // WXYZ, k1|Ann, k2|Bob.
    EXPECT_EQ(Pin_FindValue(&p, "k2|Bob", nullptr), 4);
    EXPECT_EQ(Pin_FindValue(&p, "ABCD", nullptr), 1);
    Qst_FreePwdQst(&p);
}

} // namespace

namespace {

TEST_F(MakePinDlg, TheDatabaseSourceTransfersStatusOnlyWithADoneQuestion) {
    const int written = AddScale(SC_WRITTEN);
    ASSERT_EQ(AddQst(written), 1);
    // The label is what makes the dialog preselect this question as the PIN field.
    Qst_SetRptLabel(Qst_Get(Qst_ProjectStore(), 1), "WexC_PinField", 0);
    struct {
        bool enabled;
        int checked;
    } seen[2];
    // The first round has only the PIN question; the second adds a done question, so the two
    // states of 3853 differ by that alone. Its label in small letters shows that case does not
    // matter.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            ASSERT_EQ(AddQst(written), 2);
            Qst_SetRptLabel(Qst_Get(Qst_ProjectStore(), 2), "wexc_donefield", 0);
        }
        pui::testing::Script s;
        s.Dialog(1358, [&](pui::TopWnd& w) {
            pui::Dialog* d = w.AsDialog();
            // Choosing the database as the source has to come first, since the expectations below
            // concern the state it sets up.
            d->Item(3836).Click();
            EXPECT_EQ(d->Item(3830).GetCurSel(), 1); // the labelled PIN question
            seen[round] = {d->Item(3853).IsEnabled(), d->IsItemChecked(3853)};
            w.Press(pui::kIdCancel);
        });
        CMakePinFile dlg;
        dlg.DoModal();
    }
    EXPECT_FALSE(seen[0].enabled);
    EXPECT_EQ(seen[0].checked, 0);
    EXPECT_TRUE(seen[1].enabled);
    EXPECT_EQ(seen[1].checked, 1);
}

} // namespace

namespace {

TEST(MakePinNote, ShownOncePerRunAndCancelDropsTheRequest) {
    // Whether the note was shown is remembered for the whole process, so it is reset in case an
    // earlier test has used it up.
    MakePin_ResetNote();
    pui::testing::Script s;
    s.MsgBox(pui::kIdCancel);
    EXPECT_FALSE(MakePin_NoteOnce(nullptr));
    // The second call returns true without a box. The single entry in Shown() confirms that
    // nothing was asked, even after a Cancel.
    EXPECT_TRUE(MakePin_NoteOnce(nullptr)); // not asked again
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].caption, "Make Pins");
    // A result of 0 from rfind with start 0 means that the text begins with these words.
    EXPECT_EQ(s.Shown()[0].text.rfind("Note:  If your project will have email invitations", 0), 0u);
}

} // namespace

namespace {

// A word list's lines that are not PINs are refused with their numbers:
// letters and digits only, and with a PIN4 match scale four of them.
TEST_F(MakePinDlg, AWordListLineThatIsNotAPinIsNamed) {
    const std::string words = Path("words.txt");
    ASSERT_TRUE(pbase::WriteFileAtomic(words, "WXYZ\r\n-\r\nK7QZ\r\na\r\n\xFF\xFF\r\nQZ7K\r\n"));
    for (const bool pin : {false, true}) {
        pui::testing::Script s;
        s.Dialog(1358, [&](pui::TopWnd& w) {
             pui::Dialog* d = w.AsDialog();
             d->Item(5034).Click();
             if (pin) {
                 pui::Control& scales = d->Item(3832);
                 // The scale is found by its item data, which holds the scale number, so the test
                 // does not depend on where the list shows it.
                 for (int i = 0; i < scales.GetCount(); ++i)
                     if (scales.GetItemData(i) == pin4) EXPECT_TRUE(scales.Choose(i));
             }
             d->Item(3833).Type(words);
             d->Item(3839).Type(Path("out.pin"));
             w.Press(pui::kIdOk);
             w.Press(pui::kIdCancel);
         }).MsgBox(pui::kIdOk);
        CMakePinFile dlg;
        dlg.DoModal();
        ASSERT_GE(s.Shown().size(), 2u);
        EXPECT_EQ(s.Shown()[1].text,
                  "Unable to make the password file " + Path("out.pin") +
                      " because ASCII file has " +
                      (pin ? "3 lines that are not PINs (letters and digits, as the match scale "
                             "takes them): lines 2, 4, 5"
                           : "2 lines that are not PINs (letters and digits, as the match scale "
                             "takes them): lines 2, 5"));
        // One bad line stops the whole job: not even the good PINs are written.
        EXPECT_FALSE(pbase::FileExists(Path("out.pin")));
    }
}

} // namespace
