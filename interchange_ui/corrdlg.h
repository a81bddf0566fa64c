// CCorrDlgQ (dialog 1325 "Corrections"): walks the records of an import
// run one at a time for one source field, shows the field's value from the
// file and why it does not convert to an answer of its question, and takes
// a corrected answer. The corrections go into the run's corrections store,
// which every later test or file import of the run reads.
//
//   CCorrDlgQ d(parent);
//   if (d.Setup(run, field, mismatchesOnly, entry, valueMap, ignorePwd)) d.DoModal();
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

struct IMPORT_RUN;
struct QST_RCD;
struct SCALE_RCD;
struct PWD_QST;

class CCorrDlgQ : public pui::Dialog {
public:
    enum : int {
        kTemplate = 1325,
        kHeading = 3637,
        kValueLabel = 3636,
        kFileValue = 3635,
        kProblem = 3634,
        kCorrected = 3632,
        kBack = 4899,
        kNext = 4891,
        kClose = 4903,
        kHelpButton = 3633,
        kPrevLabel = 3639,
        kPrevList = 3638,
        kHelpTopic = 503,
        kTextMax = 10000,
    };

    explicit CCorrDlgQ(pui::Wnd* parent);

    // 1 when the dialog can be shown: the field is mapped to a question whose
    // scale is written, numbers or dates and times (or to the Other text of
    // a checkbox question); the run's corrections store then has a slot for
    // the field.
    int Setup(IMPORT_RUN* run, int field, int mismatchesOnly, uint32_t entry, int valueMap,
              int ignorePwd);

    int CurRecord() const { return record_; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override { OnClose(); }
    void OnHelp() override;

private:
    // The record shown from the current one on in the direction (1, -1, or
    // 0 for the first showing); false when none was found.
    bool ShowRecord(int direction);
    // The problem text of a value, empty when it converts.
    std::string Problem(const char* text) const;
    std::string FileText(int record) const;
    bool SaveCorrection();
    int NextUnskipped(int record, int direction) const;
    void Move(int direction);
    void OnClose();

    IMPORT_RUN* run_ = nullptr;
    int field_ = 0;
    int mismatchesOnly_ = 0;
    int question_ = 0;
    QST_RCD* qst_ = nullptr;
    int part_ = 0;
    SCALE_RCD* scale_ = nullptr;
    int record_ = 1;
    bool firstShow_ = true;
    bool finished_ = false;
    uint32_t entry_ = 0;
    int valueMap_ = 0;
    PWD_QST* pwd_ = nullptr;
    int skipMust_ = 1, skipPwd_ = 1, skipKey_ = 1;
    std::string corrected_;
    std::string fileValue_;
    bool edited_ = false;
    bool filling_ = false;
};
