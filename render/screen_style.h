// The program-wide text styles of screen documents (web and kiosk
// questionnaires): the 12-point screen text style that labels web pages and
// kiosk screens and sizes text buttons, and the fixed-pitch "Courier New"
// style of 200 twips that web questionnaires show answer boxes in. Both are
// made once per program run, on first use, and measured without a painter.
#pragma once

struct PRINTPAINT;
struct TXSTY_RCD;

const TXSTY_RCD* Scr_TextStyle();
const TXSTY_RCD* Scr_FixedStyle();
// The screen line height: the line height of the screen text style (twips).
int Scr_LineHeight();
// Selects the screen text style into a painter.
void Scr_SelectTextStyle(PRINTPAINT* p);
