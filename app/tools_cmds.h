// The frame's Tools and Help commands that reach other parts of the program:
// Spell Check for the questionnaire being edited and Spelling Options.
#pragma once

struct DOCUMENT;
namespace pui {
class Wnd;
}

// Checks the texts of the questions that have a tile in questionnaire d, in
// the document's language, each unknown word offered in the spell-check
// dialog; corrections become the questions' texts (one undo step). The
// number of questions corrected, or -1 when the check could not start.
int Spell_CheckQstnr(DOCUMENT* d, pui::Wnd* parent);

// The Spelling Options dialog (1394): the checking rules, the optional word
// lists and the user dictionaries, kept in the program's options and the
// settings store. True when OK stored them.
bool Spell_RunOptions(pui::Wnd* parent);
