// The Link Question dialog (1060): binds a value the respondent gives at
// collection time (the welcome screen's access password, a session value,
// a login) to a question of the project: an existing question, a new one on
// a chosen scale, or an existing one given another scale.
#pragma once

#include "platform/ui/ui.h"

#include <cstdint>

struct DOC_AUTO_CONTENT;

// The link fields the dialog edits, as the document's automatic tile
// settings keep them; callers that keep such links elsewhere copy theirs in
// and out.
struct LINK_QST_FIELDS {
    // Welcome options: bit 2 access password on, bits 3-7 the access
    // question's entry style (3, 15 or 16), bit 8 a new question is made.
    uint16_t accessFlags = 0;
    int16_t accessQst = 0, accessScale = 0;
    int16_t sessionQst[3] = {}, sessionScale[3] = {};
    // Two bits per login pair (shared password, first login, second login):
    // 1 select existing, 2 create new, 3 change scale.
    uint16_t loginLinks = 0;
    int16_t loginQst[3] = {}, loginScale[3] = {};
};
void LinkQst_FromAuto(const DOC_AUTO_CONTENT* a, LINK_QST_FIELDS* f);
void LinkQst_ToAuto(const LINK_QST_FIELDS* f, DOC_AUTO_CONTENT* a);

// Link kinds.
enum : int {
    LINK_WELCOME_ACCESS = 12,
    LINK_SESSION1 = 19,
    LINK_SESSION3 = 21,
    LINK_SHARED_PWD = -1,
    LINK_UNIQUE_ID = -2,
    LINK_NAME_LOGIN = -3,
    LINK_PWD_LOGIN = -4,
};

class CDocDlg_AssignQu : public pui::Dialog {
public:
    explicit CDocDlg_AssignQu(pui::Wnd* parent);
    // Prepares the dialog before DoModal; without a record nothing is done.
    // option1 (kind 12): the 3.0 web format, always the plain entry box;
    // option2 (kinds -3, -4): the two login pairs swapped; option3: written
    // scales of input filter 3 only, no re-scaling.
    void SetLink(int kind, LINK_QST_FIELDS* record, int option1, int option2, int option3);
    int Mode() const { return mode_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillList();
    void SetMode(int mode);
    bool Suits(int scale) const;
    // The question and scale of the kind's pair in the record, and the
    // shift of its bits in the link-mode word (-1 for none).
    void Pair(int16_t** qst, int16_t** scale, int* shift) const;
    int KnownScale() const;
    void ScaleButton(int mode);

    int kind_ = 0;
    LINK_QST_FIELDS* rec_ = nullptr;
    int opt_[3] = {};
    int16_t scale_ = 0, qst_ = 0;
    int16_t mode_ = 0;
    bool filling_ = false;
};
