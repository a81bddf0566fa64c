// The text style dialog CTxStyDlg (dialog 1210 "Text Style"): the one place
// where a style is inserted, edited or copied, over a text style edit set;
// the project changes only on OK, as one undo step. Every style picker of
// the program reaches it through Style_RunEditDlg.
#pragma once

#include "platform/ui/ui.h"

#include <string>

struct DOCUMENT;
struct TXSTY_EDIT;

class CTxStyDlg : public pui::Dialog {
public:
    enum : int {
        kDlgId = 1210,
        kTitle = 3406,
        kName = 3405,
        kFace = 3403,
        kHeight = 3407,
        kSpin = 3408,
        kHtmlNote = 3415,
        kBold = 3409,
        kItalic = 3411,
        kUnderline = 3412,
        kColour = 3414,
        kSample = 3413,
        kHelpTopic = 33,
    };

    explicit CTxStyDlg(pui::Wnd* parent);
    ~CTxStyDlg() override;

    // Prepares the run: mode 1 insert at style (0: at the end), 2 edit, 5
    // copy into a new style at the end; doc the document whose face
    // preferences and medium count (0 none). False when no edit set results.
    bool Begin(int mode, int style, int doc);
    int Mode() const { return mode_; }
    int Target() const { return target_; }
    // Whether OK committed the edit.
    bool Committed() const { return committed_; }
    // The sample as last painted: its text and its size in twips.
    const std::string& SampleText() const { return sampleText_; }
    int SampleSize() const { return sampleSize_; }
    // The working style's size in twips and its name as the dialog holds
    // them (0 and empty without an edit set).
    int WorkingSize() const;
    void PaintSample();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;
    void OnHelp() override;

private:
    void OnHeightChanged();
    void SetFlag(int id, uint32_t bit);

    int mode_ = 0;
    int source_ = 0;
    int target_ = 0;
    DOCUMENT* doc_ = nullptr;
    bool initialised_ = false;
    bool committed_ = false;
    TXSTY_EDIT* edit_ = nullptr;
    std::string sampleText_;
    int sampleSize_ = 0;
};

// Runs the dialog: the number of the inserted, edited or copied style after
// OK, 0 after Cancel, when no dialog could run, or when the project already
// holds the most styles it may (the limit message is shown then). The
// document list's update level is raised around the run.
int Style_RunEditDlg(pui::Wnd* parent, int mode, int style, int doc = 0);
// Registers the dialog as the text styles' editor of the edit kinds.
void Style_InstallEditor();
