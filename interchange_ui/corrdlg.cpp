// The import correction dialog: the record walk of one source field, the
// check of its values and the corrections store.
#include "interchange_ui/corrdlg.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "appstate/appglob.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_fix.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "interchange/log_text.h"
#include "interchange_ui/scrngrid.h"
#include "platform/ui/seam.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"

namespace {

constexpr int kLabelMax = 1000;

// Scales whose values the dialog can check and correct: written answers,
// numbers and dates and times, and the Other text of a checkbox scale.
bool Correctable(const SCALE_RCD* sc, int part) {
    if (!sc) return false;
    const int k = Scale_Kind(sc);
    // Part 1 stands for the Other text and is accepted only on a checkbox scale that has one. With
    // any other part the scale itself must hold the typed value.
    if (part == 1) return k == SC_CHECKBOX && Scale_HasOther(sc);
    return k == SC_WRITTEN || k == SC_NUMBERS || k == SC_DATETIME;
}

} // namespace

CCorrDlgQ::CCorrDlgQ(pui::Wnd* parent) : pui::Dialog(kTemplate, parent) {
    On(pui::Notify::Clicked, kNext, [this] { Move(1); });
    On(pui::Notify::Clicked, kBack, [this] { Move(-1); });
    On(pui::Notify::Clicked, kClose, [this] { OnClose(); });
    On(pui::Notify::Clicked, kHelpButton, [this] { OnHelp(); });
    // Filling the edit box from code raises the same change notice as typing, so filling_ masks
    // it. Without the mask every record would count as edited as soon as it was shown.
    On(pui::Notify::Changed, kCorrected, [this] {
        if (!filling_) edited_ = true;
    });
}

void CCorrDlgQ::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

// Loads all the state of the walk and must succeed before the dialog runs. The field number is
// one-based, so field 1 reads fields[0]. A return of 0 can come after some members are already
// set, so the object is then not ready to be shown.
int CCorrDlgQ::Setup(IMPORT_RUN* run, int field, int mismatchesOnly, uint32_t entry, int valueMap,
                     int ignorePwd) {
    if (!run || field < 1 || field > run->working.fieldCount || !run->working.fields) return 0;
    const IMPORT_FIELD& f = run->working.fields[field - 1];
    if (!(f.flags & IMP_FLD_ASSIGNED) || f.question < 1) return 0;
    QST_STORE* s = Qst_ProjectStore();
    run_ = run;
    field_ = field;
    mismatchesOnly_ = mismatchesOnly ? 1 : 0;
    question_ = f.question;
    qst_ = Qst_Get(s, question_);
    part_ = ExpFld_Part(f) == 1 ? 1 : 0;
    scale_ = Qst_GetScale(s, question_);
    if (!qst_ || !Correctable(scale_, part_)) return 0;
    entry_ = entry;
    valueMap_ = valueMap;
    // The run's password data applies only when the password question is the one being corrected,
    // and not to its Other text. It then goes into each value check, and skipPwd_ is cleared along
    // with it.
    const bool pwdQst = (run->pwd.flags & PWD_ACTIVE) && run->pwd.question == question_ &&
                        part_ == 0;
    pwd_ = pwdQst && !ignorePwd ? &run->pwd : nullptr;
    skipMust_ = 1;
    skipPwd_ = pwd_ ? 0 : 1;
    skipKey_ = (run->working.flags & IMP_MAP_KEYED) && run->working.keyQst == question_ ? 0 : 1;
    record_ = 1;
    firstShow_ = true;
    finished_ = false;
    // The store is created only when the run has none, so corrections made for other fields or in
    // an earlier showing are kept.
    if (!run->corrections && !ImpCorr_New(run)) return 0;
    IMP_CORRECTIONS* store = run->corrections;
    if (ImpCorr_AddField(store, field) != 0) return 0;
    return 1;
}

bool CCorrDlgQ::OnInitDialog() {
    char label[kLabelMax + 1] = {};
    if (qst_) Qst_CatRptLabelAnsi(qst_, label, int(sizeof label) - 1);
    std::string h = logtext::Fmt("Field %d into Q%d: ", field_, question_) + label + "\r\n";
    h += logtext::Fmt("Scale %d: %s\r\n", qst_ ? int(qst_->scale) : 0,
                      scale_ && scale_->name ? scale_->name : "");
    const char* tested = Clean_Filter(entry_) != 0 ? " ignored." : " tested.";
    if (scale_ && scale_->pattern && scale_->pattern[0] && part_ == 0)
        h += std::string("Pattern ") + scale_->pattern + tested;
    // The filter number sits in bits 11 to 14 of the scale flags. Flags of 0x1000 shifted right by
    // 11 give 2, which is the PIN4 line of the heading; 0 or a value above 3 adds no line.
    const int filter = scale_ && Scale_Kind(scale_) == SC_WRITTEN ? int((scale_->flags >> 11) & 0xF)
                                                                   : 0;
    if (filter >= 1 && filter <= 3 && part_ == 0)
        h += std::string(filter == 1 ? "E-Mail " : filter == 2 ? "PIN4 " : "PIN5 ") + tested;
    h += mismatchesOnly_ ? "\r\nChecking mismatched import forms only."
                         : "\r\nReviewing all importable forms.";
    SetItemText(kHeading, h);
    if (run_) {
        std::string scan, file;
        Imp_RunScans(run_, this, 1, question_, &scan, &file);
    }
    if (!ShowRecord(0)) {
        // The dialog is not shown yet: the box stands over its owner.
        pui::MessageBox(Parent(), "No records were found to be checked.", "Cleaning",
                        pui::kMbOk | pui::kMbIconWarning);
        EndDialog(pui::kIdCancel);
    }
    return true;
}

// A failed read gives the same empty string as an empty field. The buffer has one byte beyond
// kTextMax for the terminator, and the cut result is not passed on.
std::string CCorrDlgQ::FileText(int record) const {
    std::vector<char> buf(size_t(kTextMax) + 1, 0);
    int cut = 0;
    if (Imp_GetFieldText(run_, record, field_, 0, kTextMax, &cut, buf.data()) != 0) return "";
    return buf.data();
}

std::string CCorrDlgQ::Problem(const char* text) const {
    ANS_CHECK_OPTS opts{};
    opts.flags = uint16_t(entry_ & 0xFFFF);
    opts.minAns = uint8_t(Clean_Min(entry_));
    opts.maxAns = uint8_t(Clean_Max(entry_));
    const int rc = Scale_CheckAnsText(scale_, text, part_, 0, pwd_, &opts, nullptr);
    // Results of -1 and above count as no problem; only -2 and below are turned into a message. An
    // empty return is thus the sign of a good value for ShowRecord and SaveCorrection.
    if (rc >= -1) return "";
    char buf[1024] = {};
    Scale_GetAnsErrText(scale_, rc, Clean_Min(entry_), Clean_Max(entry_), buf);
    std::string t = buf;
    // The cast matters because toupper is undefined for negative char values, which bytes above
    // 127 can be.
    if (!t.empty()) t[0] = char(std::toupper(static_cast<unsigned char>(t[0])));
    return t;
}

int CCorrDlgQ::NextUnskipped(int record, int direction) const {
    if (!run_) return 0;
    return Imp_NextRecord(run_, record, direction, skipMust_, skipPwd_, skipKey_, 0);
}

// Finds the record first and changes members and controls only once it has one. A false return
// therefore leaves the previous record's text, label and fileValue_ as they were, which Move
// relies on.
bool CCorrDlgQ::ShowRecord(int direction) {
    if (!run_ || run_->recordCount < 1) return false;
    const int step = direction < 0 ? -1 : 1;
    int r = record_;
    if (r < 1 || r > run_->recordCount) return false;
    // Direction 0 asks about the record itself. If it is to be skipped, the search goes on from
    // there in the step direction, which is forward for the first showing.
    if (!Imp_NextRecord(run_, r, 0, skipMust_, skipPwd_, skipKey_, 0)) r = NextUnskipped(r, step);
    std::string text, problem;
    // With mismatchesOnly_ set, records whose value has no problem are passed over here; otherwise
    // the first unskipped record ends the loop.
    while (r > 0) {
        text = FileText(r);
        problem = Problem(text.c_str());
        if (!problem.empty() || !mismatchesOnly_) break;
        r = NextUnskipped(r, step);
    }
    if (r <= 0) return false;
    record_ = r;
    firstShow_ = false;
    fileValue_ = text;
    const char* corr = nullptr;
    const int has = run_->corrections ? ImpCorr_GetText(run_->corrections, field_, r, &corr) : 0;
    // A stored correction wins over the file value, and a null text with result 1 shows as empty.
    // Any other result puts the file value in the edit box.
    corrected_ = has == 1 ? (corr ? corr : "") : text;
    filling_ = true;
    SetItemText(kProblem, problem);
    SetItemText(kValueLabel, logtext::Fmt("Record %d file value is:", r));
    SetItemText(kFileValue, text);
    SetItemText(kCorrected, corrected_);
    filling_ = false;
    edited_ = false;
    EnableItem(kBack, NextUnskipped(r, -1) > 0);
    // Next depends only on the record number, without looking for a further mismatch, so Move has
    // to cope with finding none.
    EnableItem(kNext, r < run_->recordCount);
    if (!finished_ && NextUnskipped(r, 1) == 0) {
        finished_ = true;
        SetItemText(kClose, "Finish");
    }
    return true;
}

bool CCorrDlgQ::SaveCorrection() {
    // Until a record has been shown the edit box holds nothing worth storing, so this counts as
    // success. False comes back only when the user declines a bad value.
    if (!run_ || record_ < 1 || firstShow_) return true;
    const std::string text = GetItemText(kCorrected);
    if (edited_) {
        const std::string problem = Problem(text.c_str());
        if (!problem.empty() &&
            pui::MessageBox(this, "Corrected " + problem + ".\r\n\r\nUse it anyway?", "Correction",
                            pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
            return false;
    }
    IMP_CORRECTIONS* store = run_->corrections;
    if (!store) return true;
    // The comparison is with the file value, not with edited_, so typing the original text back
    // also marks the record accepted instead of storing a copy.
    if (text == fileValue_)
        ImpCorr_SetAccepted(store, field_, record_);
    else
        ImpCorr_SetText(store, field_, record_, text.c_str());
    return true;
}

void CCorrDlgQ::Move(int direction) {
    const int next = NextUnskipped(record_, direction);
    // The next record is looked up before saving, so the user is not asked about a bad value when
    // there is nowhere to go. The save must come before record_ changes, since it files the text
    // under record_.
    if (next <= 0 || !SaveCorrection()) return;
    const int before = record_;
    record_ = next;
    if (!ShowRecord(direction)) {
        // Nothing further to check: the dialog stays where it was.
        record_ = before;
        if (!finished_) {
            finished_ = true;
            SetItemText(kClose, "Finish");
        }
        EnableItem(direction > 0 ? kNext : kBack, false);
    }
}

void CCorrDlgQ::OnClose() {
    // Cancel arrives here too, so both ways out save the current text. Declining a bad value keeps
    // the dialog open.
    if (SaveCorrection()) EndDialog(pui::kIdOk);
}
