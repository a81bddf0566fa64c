// The Document menu's Import Questionnaire commands: Text File and XML File
// into questionnaire doc, asking for the file and, when a tile or an
// insertion line is selected, whether the tiles go before it; then the scale
// matchup dialog for what was imported.
#pragma once

struct DOCUMENT;
namespace pui {
class Wnd;
}

void QImp_RunTextCommand(pui::Wnd* frame, DOCUMENT* doc);
void QImp_RunXmlCommand(pui::Wnd* frame, DOCUMENT* doc);
