// Members of MORVELL_UTIL for formatted text (util/ptc.h), module 0x24, and
// web-form field names (util/scanhtml.h), module 0x19. This
// file is included inside the class body of MORVELL_UTIL and holds
// declarations only; no include guard on purpose.

// Code scanning (CodeLen, NumPlainTextChars, PtcToAnsi, TrimPtcCrLf and
// PtcCpyEllipsis are declared with the string helpers).
int PtcSkipCodes(const char** cursor);
int PtcSkipCodes(char** cursor);
int PtcHasChar(const char* text, char ch);
void PtcRemoveChars(char* text, const char* set);
void PtcOutBIU(int attr, int on, char** cursor, int* len);

// Conversions. A selection holds the start in its low and the end in its high
// 16 bits.
int PtcToUser(char* out, const char* text, uint32_t* sel);
int UserToPtc(char* out, const char* user, uint32_t* sel);
// Switches bold (0x10), underline (0x20) or italic (0x30) over the selection
// of an edit control holding user-form text; bold, italic and underline are
// the states at the start of the text. The length of the new formatted text.
int PtcChange(struct PTC_EDIT* edit, int attr, int bold, int ital, int under);

// Variables and numbering.
int HasVariables(const char* text, int var);
int ExpandVariables(char* out, const char* text, const struct PTCVARCONTEXT* ctx, int outSize,
                    int plain);
void DecRomanAlpha(int number, int style, char* out);
int ExpandAutoNum(const int* nums, const char* text, char* out, int outSize);

// Web-form field names.
int ParseHtmlName(const char* name, int* qst, int* sub, int* kind, char* letters, int* item,
                  int maxQst, int maxSub, int maxItem);
bool DecodeHtmlField(const char* name, int* qst, int* sub, int* kind, char* letters, int* item,
                     int* nameLen);
