// Role questions of collection: hidden questions of the store that record
// facts of a form no questionnaire question asks. The screens question
// ("Diskvane Screens") and the web pages question ("Wexform Pages") use scale
// 2 of the project's scale list, which must be a written scale of the short
// multi-answer sub-kind; the elapsed-time question ("Wexform Respondent
// Elapsed Time") uses a number scale without decimal places, marked with the
// role-scale bit 17.
#pragma once

struct QST_STORE;
struct SCALE_LIST;

// The number of the screens question, made when the store has none.
int Qst_GetScreensQst(QST_STORE* s);
// Makes or checks the web pages and the elapsed-time questions.
void Qst_MakeWebRoleQsts(QST_STORE* s);
// After opening a file older than revision 2918.
void Qst_UpgradeRoleQsts(QST_STORE* s, int revision);
