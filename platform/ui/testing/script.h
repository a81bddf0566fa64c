// The test seam: a script that answers each request of the program in turn
// and records what was shown. A request the script does not expect fails the
// running test with the request's description and is answered as cancelled,
// so a test never blocks on a modal loop.
//
//   pui::testing::Script s;
//   s.Press(5001, pui::kIdYes)                    // dialog 5001: press Yes
//    .Dialog(1180, [](pui::TopWnd& w) {           // dialog 1180: fill and OK
//        w.AsDialog()->Item(2814).Type("/data");
//        w.Press(pui::kIdOk);
//    })
//    .MsgBox(pui::kIdNo)
//    .OpenFile("/tmp/a.zq5");
//   RunTheCommand();
//   EXPECT_EQ(s.Shown()[0].text, "...");
//
// Set ZQ_DLGSHOT_DIR to a folder to get a PNG of every scripted dialog as the
// script leaves it (<template>-<n>.png).
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pui {
class FrameWnd;
}

namespace pui::testing {

// The frame's menu bar as the user works it: whether the current menus hold
// an item for the command, and choosing it (its menu opened, which updates
// its items, and the item chosen with Enter); false when there is no such
// item or it is disabled.
bool HasMenuItem(FrameWnd& frame, int command);
bool ChooseMenuItem(FrameWnd& frame, int command);

class Script : public Seam {
public:
    Script();
    ~Script() override; // uninstalls; answers left over fail the test
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // A modal dialog or sheet (templateId 0: any); the action must end it.
    Script& Dialog(int templateId, std::function<void(TopWnd&)> action);
    Script& Press(int templateId, int buttonId);
    Script& Key(int templateId, int key);
    Script& Sheet(std::function<void(PropertySheet&)> action);
    Script& MsgBox(int answer);
    Script& OpenFile(std::string path, int filterIndex = 0);
    Script& OpenFiles(std::vector<std::string> paths);
    Script& SaveFile(std::string path, int filterIndex = 0);
    Script& Folder(std::string path);
    Script& PickColour(Colour c);
    Script& PickFont(FontChoice f);
    Script& Print(PrintChoice p);
    Script& Drop(std::function<uint32_t(const ClipData&)> action);
    // A popup menu: chooses the command (it must be enabled).
    Script& Popup(int command);
    // Answers the next request, of that kind, as the user's Cancel.
    Script& Cancel(RequestKind kind);

    // On: every answer is given from inside an event loop of its own, as
    // the program's modal loops run, so that what the program posted
    // meanwhile (messages, timers, deferred deletes) is delivered where it
    // would be on screen. Off (the default): answers are given at once.
    static void SetModalLoops(bool on);
    // From here on a request the queued answers do not cover is answered as
    // a user trying things would, drawn from the seed: a dialog or sheet gets
    // a few actions (another page, an enabled button pressed, text typed into
    // an edit, long, non-ASCII or empty, an entry of a list picked) and is
    // then closed by one of its closing buttons, or by Esc; a message box
    // gets one of its buttons; an open-file dialog a file of folder (never
    // a file outside it), a save-file dialog a name in folder, a folder
    // dialog folder, a popup one of its enabled commands; the others are
    // cancelled. Some answers of every kind are cancels.
    Script& RandomUser(uint32_t seed, std::string folder);
    // How many requests the random user answered.
    uint64_t RandomAnswers() const { return randomAnswers_; }

    const std::vector<Request>& Shown() const { return shown_; }
    // Modal windows that ended by themselves from what they posted to
    // themselves, without an answer.
    const std::vector<Request>& EndedByThemselves() const { return ended_; }
    const Request& Last() const;
    size_t Pending() const { return answers_.size(); }
    void SetPictureFolder(std::string folder) { pictures_ = std::move(folder); }

    // Seam
    int RunModal(TopWnd& w, const Request& r) override;
    int MessageBox(Wnd* owner, const Request& r, uint32_t style) override;
    bool FileDialog(Wnd* owner, const Request& r, FileDialogArgs& a) override;
    bool FolderDialog(Wnd* owner, const Request& r, std::string& folder) override;
    bool ColourDialog(Wnd* owner, const Request& r, Colour& c) override;
    bool FontDialog(Wnd* owner, const Request& r, FontChoice& f) override;
    bool PrintDialog(Wnd* owner, const Request& r, PrintChoice& p) override;
    uint32_t DragDrop(Wnd* source, const Request& r, const ClipData& d, uint32_t allowed) override;
    int PopupMenu(Wnd* owner, const Request& r, const MenuItem& popup, int x, int y) override;

private:
    struct Answer {
        RequestKind kind;
        int templateId = 0;
        bool cancel = false;
        std::function<void(TopWnd&)> dialog;
        int button = 0;
        std::vector<std::string> paths;
        int filterIndex = 0;
        Colour colour = 0;
        FontChoice font;
        PrintChoice print;
        std::function<uint32_t(const ClipData&)> drop;
    };
    // The next answer when it fits the request; null (and a failure) otherwise.
    const Answer* Take(const Request& r);
    int AnswerModal(TopWnd& w, const Request& r);
    // True when the random user answers r (nothing queued for it).
    bool Random(const Request& r);
    uint32_t Draw(uint32_t n); // 0 .. n - 1
    std::string RandomText();
    void RandomActions(TopWnd& w);
    std::string RandomFile(const FileDialogArgs& a);
    Script& Add(Answer a);

    Seam* previous_ = nullptr;
    std::deque<Answer> answers_;
    Answer current_;
    std::vector<Request> shown_;
    std::vector<Request> ended_;
    std::string pictures_;
    bool random_ = false;
    uint64_t state_ = 0;
    std::string folder_;
    int depth_ = 0;
    uint64_t randomAnswers_ = 0;
};

} // namespace pui::testing
