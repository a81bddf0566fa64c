// The data pipes of a paged survey as lines of the survey configuration
// file (web_config.h, in its tail): pipe-ins read values from a text file or
// a database table into the questions of a page, pipe-outs write answers to
// a text file or a table, the status pipe keeps a status field in a table.
// Also the answer-field names that pipes use and the one-line description
// the pipe dialogs list and the publish log shows.
//
// DATA_PIPE (project/pipes.h) as read here: flags bits 0-3 the kind (0
// text-file pipe-in, 1 text-file pipe-out, 2 database pipe-in, 3 database
// pipe-out, 4 status pipe) and the option bits 4-15 (4 Multi_CB, 5 CB_RK_As,
// 6 Rcd_One / labelled items, 7 no Empty_Blk, 8 Quotes, 9 Key_SQL_Miss, 10
// Key_Ans_Miss, 11 Key_SQL_Dup, 12 Replace_SQL, 13 Apply_Ans, 14
// No_Archive, 15 no partial responses); an item's flag bits 0-3 hold the
// number of the import-export mapping whose texts are sent, sub[0] and
// sub[1] its second and third value, value its column.
//
// Connection texts go into SQL_Conn (the server opens them) and nowhere
// else: the description shows no connection text.
#pragma once

#include <string>

#include "project/pipes.h"
#include "project/websettings.h"

enum : uint32_t {
    PIPE_KIND_MASK = 0xF,
    PIPE_TEXT_IN = 0,
    PIPE_TEXT_OUT = 1,
    PIPE_DB_IN = 2,
    PIPE_DB_OUT = 3,
    PIPE_STATUS = 4,
    PIPE_OPT_NO_PARTIALS = 1u << 15,
};
enum : int { WEB_PIPE_NAME_SIZE = 16 };

// The answer-field name of a pipe item or key into target
// (WEB_PIPE_NAME_SIZE bytes): question 0 the fixed field of the second value
// ("FDOC", "FSRC", "FDT", "FID"); the question store's pages and
// elapsed-time questions "FPAGES" and "FELAPSED"; a multiple-answer
// checkbox question "Q%04dM%03d" (box = third value), "Q%04dM" or "Q%04dMO"
// (second value above 0: its Other text); another question with a second
// value above 0 "Q%04dCO"; else "Q%04d" and the scale kind's letter (W, N,
// R, C, D, K; none for other kinds). Empty for no field (a negative question,
// an unknown fixed field).
void Web_PipeFieldName(int q, int second, int third, char* target);

// The first item with the three values and its 0-based index (-1 when
// none); null when none.
PIPE_ITEM* Web_FindPipeItem(const DATA_PIPE* p, int q, int second, int third, int* index);

// The text trimmed of leading and trailing blanks and control characters,
// without the pair of double quotes that encloses it, with carriage
// returns, line feeds and tabs dropped and every other double quote
// doubled; empty for a null or blank text.
void Web_CleanPipeText(const char* source, std::string* target);

// Appends the configuration lines of pipe n to target: the key, the source
// (SQL_Conn and Table, or Ascii_File), the options, the items and the
// scale-label lines. For a text-file pipe-in only the file's name and
// extension are written and its full path goes to filePath (the caller
// copies the file). Writing Key_SQL_Dup clears option 12 in the pipe record;
// items whose mapping cannot be used get their mapping number cleared. A
// status pipe needs an item for its key and one for the status field (else
// 0xD011). Errors (source 0xD172): 0xD003 no pipe, 0xD001 no target, 0xD005
// a kind above 4.
int Web_FormatPipeLines(DATA_PIPE* p, int n, WEB_SETTINGS* w, std::string* target,
                        std::string* filePath);

// The one-line description of pipe n into target (size bytes): "<none>"
// for no pipe; else the head (file or table and key), the items as far as
// 100 characters hold them, and "]" or "..." when the list was cut.
// Returns the length written.
int Web_DescribePipe(const DATA_PIPE* p, int n, char* target, int size);
