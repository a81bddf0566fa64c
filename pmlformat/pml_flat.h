/* The flat interface of Brindlex: plain C functions over a tagged file object
 * for callers that cannot use its classes. Every entry that works on a file
 * takes the handle made by PmlCreateFileObject first, calls the CPmlFile
 * method of the same name (without "Pml") with the same arguments, and returns
 * that method's result code, or -4 for a null handle.
 *
 * Numbers are 16-bit except the record number and record count (32-bit) and
 * the scale number of PmlInsertField (32-bit); flags are 16-bit, any non-zero
 * value meaning set; floats are 32-bit. Texts in are 8-bit C texts. Texts out
 * are PML_STR strings: the entry frees the string the caller's variable holds
 * and stores a new one made from the method's text, an empty one when the
 * method fails or gives no text. The caller frees what it receives with
 * PmlFreeStr. Other outputs are written after the method returns, also when
 * it failed; a null output is skipped unless the entry says it is required
 * (then the entry gives -4 without calling the method). */
#ifndef PMLFORMAT_PML_FLAT_H
#define PMLFORMAT_PML_FLAT_H

#include <stdint.h>

#include "pmlformat/pml_export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PmlFileObject* PML_HANDLE;

/* A byte string of the library: the text with a terminating zero, its byte
 * count kept in the 4 bytes before it. Null stands for an empty string. */
typedef char* PML_STR;

/* A new string holding n bytes of text (and a terminator); null when short
 * of memory. */
BRINDLEX_API PML_STR PmlAllocStr(const char* text, int32_t n);
BRINDLEX_API void PmlFreeStr(PML_STR s);
BRINDLEX_API int32_t PmlStrLen(PML_STR s);
/* Frees the string *var holds and stores a new one made from text (empty for
 * null). */
BRINDLEX_API void PmlSetByteBstr(PML_STR* var, const char* text);
BRINDLEX_API PML_STR PmlMakeByteBstr(const char* text);

/* Life cycle. PmlCreateFileObject: -4 when var is null or already holds a
 * handle. PmlFreeFileObject: an empty variable gives 0; the variable is
 * cleared when freeing succeeds. */
BRINDLEX_API int16_t PmlCreateFileObject(PML_HANDLE* var);
BRINDLEX_API int16_t PmlFreeFileObject(PML_HANDLE* var);
BRINDLEX_API int16_t PmlOpen(PML_HANDLE h, const char* name, int16_t mode, int16_t defsOnly);
BRINDLEX_API int16_t PmlNew(PML_HANDLE h, const char* creator, int16_t standardScales);
BRINDLEX_API int16_t PmlSave(PML_HANDLE h, const char* user, int16_t keepBackup, int16_t oldGen,
                             int16_t keepOpen);
BRINDLEX_API int16_t PmlSaveAs(PML_HANDLE h, const char* name, const char* user, int16_t keepBackup,
                               int16_t oldGen, int16_t keepOpen);
BRINDLEX_API int16_t PmlClose(PML_HANDLE h, int16_t abandon);
/* A new string with the kept file name; empty for a null handle. */
BRINDLEX_API PML_STR PmlGetFileName(PML_HANDLE h);
/* 0 when the opened file is of the old generation, 1 otherwise (also for a
 * null handle): the opposite sense of CPmlFile::Was16Bit. */
BRINDLEX_API int16_t PmlWas16Bit(PML_HANDLE h);

/* Scales. Enumeration cursors are required in/out variables; so are the
 * string variables of PmlGetScName, PmlGetScLabelNA, PmlGetScWrittenAns,
 * PmlGetScNumberFmt, PmlGetScNumberPatt and PmlGetScRankLegend. */
BRINDLEX_API int16_t PmlInsertScale(PML_HANDLE h, const char* name, int16_t type, int16_t n);
BRINDLEX_API int16_t PmlDeleteScale(PML_HANDLE h, int16_t n);
BRINDLEX_API int16_t PmlGetScaleCount(PML_HANDLE h, int16_t* count, int16_t* highest);
BRINDLEX_API int16_t PmlEnumScales(PML_HANDLE h, int16_t* n);
BRINDLEX_API int16_t PmlGetScName(PML_HANDLE h, int16_t n, PML_STR* text);
BRINDLEX_API int16_t PmlGetScType(PML_HANDLE h, int16_t n, int16_t* type);
BRINDLEX_API int16_t PmlGetScLabelNA(PML_HANDLE h, int16_t n, PML_STR* text);
BRINDLEX_API int16_t PmlSetScLabelNA(PML_HANDLE h, int16_t n, const char* text);
BRINDLEX_API int16_t PmlSetScRatingRqd(PML_HANDLE h, int16_t n, int16_t low, int16_t high,
                                       int16_t explicitNA);
BRINDLEX_API int16_t PmlSetScChkBoxRqd(PML_HANDLE h, int16_t n, int16_t boxes, int16_t otherBox,
                                       int16_t multi, int16_t explicitNA);
BRINDLEX_API int16_t PmlSetScBoxLabelRqd(PML_HANDLE h, int16_t n, int16_t box, const char* text,
                                         int16_t labelOnly);
BRINDLEX_API int16_t PmlSetScRankedRqd(PML_HANDLE h, int16_t n, int16_t items, int16_t explicitNA);
BRINDLEX_API int16_t PmlSetScRankLabelRqd(PML_HANDLE h, int16_t n, int16_t item, const char* text);
BRINDLEX_API int16_t PmlSetScWrittenStat(PML_HANDLE h, int16_t n, int16_t multi);
BRINDLEX_API int16_t PmlSetScWrittenAns(PML_HANDLE h, int16_t n, int16_t ansKind, int16_t filter,
                                        const char* pattern, int16_t password);
BRINDLEX_API int16_t PmlSetScNumberFmt(PML_HANDLE h, int16_t n, const char* text);
BRINDLEX_API int16_t PmlSetScNumberMin(PML_HANDLE h, int16_t n, float v);
BRINDLEX_API int16_t PmlSetScNumberMax(PML_HANDLE h, int16_t n, float v);
BRINDLEX_API int16_t PmlSetScNumberPatt(PML_HANDLE h, int16_t n, const char* text);
BRINDLEX_API int16_t PmlSetScDateTimeRqd(PML_HANDLE h, int16_t n, int16_t dayFirst,
                                         int16_t datePart, int16_t timePart);
BRINDLEX_API int16_t PmlSetScDateTimeFmt(PML_HANDLE h, int16_t n, const char* text);
BRINDLEX_API int16_t PmlSetScDateTimeMin(PML_HANDLE h, int16_t n, const char* text);
BRINDLEX_API int16_t PmlSetScDateTimeMax(PML_HANDLE h, int16_t n, const char* text);
BRINDLEX_API int16_t PmlSetScDateTimePatt(PML_HANDLE h, int16_t n, const char* text);
BRINDLEX_API int16_t PmlSetScRatingLabel(PML_HANDLE h, int16_t n, int16_t index, const char* text);
BRINDLEX_API int16_t PmlSetScRatingStat(PML_HANDLE h, int16_t n, int16_t lowBest);
BRINDLEX_API int16_t PmlSetScChkBoxStat(PML_HANDLE h, int16_t n, int16_t stat, int16_t lowBest);
BRINDLEX_API int16_t PmlSetScBoxLegend(PML_HANDLE h, int16_t n, int16_t box, const char* text);
BRINDLEX_API int16_t PmlSetScBoxValue(PML_HANDLE h, int16_t n, int16_t box, float v);
BRINDLEX_API int16_t PmlSetScRankedAns(PML_HANDLE h, int16_t n, int16_t ties, int16_t skips,
                                       int16_t allLevels);
BRINDLEX_API int16_t PmlSetScRankLegend(PML_HANDLE h, int16_t n, int16_t item, const char* text);
BRINDLEX_API int16_t PmlSetScRankValue(PML_HANDLE h, int16_t n, int16_t item, float v);
/* A new string with the display name of a scale type. */
BRINDLEX_API PML_STR PmlGetStrForScType(int16_t type);
BRINDLEX_API int16_t PmlGetScWrittenAns(PML_HANDLE h, int16_t n, int16_t* ansKind, int16_t* filter,
                                        PML_STR* pattern, int16_t* password);
BRINDLEX_API int16_t PmlGetScNumberFmt(PML_HANDLE h, int16_t n, PML_STR* text);
BRINDLEX_API int16_t PmlGetScNumberMin(PML_HANDLE h, int16_t n, float* v);
BRINDLEX_API int16_t PmlGetScNumberMax(PML_HANDLE h, int16_t n, float* v);
BRINDLEX_API int16_t PmlGetScNumberPatt(PML_HANDLE h, int16_t n, PML_STR* text);
BRINDLEX_API int16_t PmlGetScDateTimeRqd(PML_HANDLE h, int16_t n, int16_t* dayFirst,
                                         int16_t* datePart, int16_t* timePart);
/* The FORMAT, HIGH and LOW texts of a date-time scale. */
BRINDLEX_API int16_t PmlGetScDateTimeFmt(PML_HANDLE h, int16_t n, PML_STR* text);
BRINDLEX_API int16_t PmlGetScDateTimeMax(PML_HANDLE h, int16_t n, PML_STR* text);
BRINDLEX_API int16_t PmlGetScDateTimeMin(PML_HANDLE h, int16_t n, PML_STR* text);
BRINDLEX_API int16_t PmlGetScDateTimePatt(PML_HANDLE h, int16_t n, PML_STR* text);
BRINDLEX_API int16_t PmlGetScRatingRqd(PML_HANDLE h, int16_t n, int16_t* low, int16_t* high,
                                       int16_t* explicitNA);
BRINDLEX_API int16_t PmlGetScRatingLabel(PML_HANDLE h, int16_t n, int16_t index, PML_STR* text);
BRINDLEX_API int16_t PmlGetScRatingStat(PML_HANDLE h, int16_t n, int16_t* lowBest);
BRINDLEX_API int16_t PmlGetScChkBoxRqd(PML_HANDLE h, int16_t n, int16_t* boxes, int16_t* otherBox,
                                       int16_t* multi, int16_t* explicitNA);
BRINDLEX_API int16_t PmlGetScBoxLabelRqd(PML_HANDLE h, int16_t n, int16_t box, PML_STR* text,
                                         int16_t* labelOnly);
BRINDLEX_API int16_t PmlGetScChkBoxStat(PML_HANDLE h, int16_t n, int16_t* stat, int16_t* lowBest);
BRINDLEX_API int16_t PmlGetScBoxLegend(PML_HANDLE h, int16_t n, int16_t box, PML_STR* text);
BRINDLEX_API int16_t PmlGetScBoxValue(PML_HANDLE h, int16_t n, int16_t box, float* v);
BRINDLEX_API int16_t PmlGetScRankedRqd(PML_HANDLE h, int16_t n, int16_t* items,
                                       int16_t* explicitNA);
BRINDLEX_API int16_t PmlGetScRankLabelRqd(PML_HANDLE h, int16_t n, int16_t item, PML_STR* text);
BRINDLEX_API int16_t PmlGetScRankedAns(PML_HANDLE h, int16_t n, int16_t* ties, int16_t* skips,
                                       int16_t* allLevels);
BRINDLEX_API int16_t PmlGetScRankLegend(PML_HANDLE h, int16_t n, int16_t item, PML_STR* text);
BRINDLEX_API int16_t PmlGetScRankValue(PML_HANDLE h, int16_t n, int16_t item, float* v);
/* The formatted (at most 200 characters) or normalised answer; an empty
 * string when the result is not 0. */
BRINDLEX_API int16_t PmlApplyScPattToAns(PML_HANDLE h, int16_t n, const char* answer, PML_STR* out,
                                         int16_t insertLiterals);
BRINDLEX_API int16_t PmlApplyScFiltToAns(PML_HANDLE h, int16_t n, const char* answer, PML_STR* out);

/* Fields. The output of PmlGetFldScale and the string variables of
 * PmlGetFldReportLabel, PmlGetFldQuestionText and PmlGetFldUID are required. */
BRINDLEX_API int16_t PmlInsertField(PML_HANDLE h, int32_t scale, const char* reportLabel, int16_t k,
                                    const char* uid);
BRINDLEX_API int16_t PmlDeleteField(PML_HANDLE h, int16_t k);
BRINDLEX_API int16_t PmlGetFldCount(PML_HANDLE h, int16_t* count, int16_t* highest);
BRINDLEX_API int16_t PmlEnumFields(PML_HANDLE h, int16_t* k);
BRINDLEX_API int16_t PmlSetFldQuestionText(PML_HANDLE h, int16_t k, const char* text);
BRINDLEX_API int16_t PmlSetFldAns(PML_HANDLE h, int16_t k, int16_t minAns, int16_t maxAns,
                                  int16_t multiLine);
BRINDLEX_API int16_t PmlGetFldScale(PML_HANDLE h, int16_t k, int16_t* scale);
BRINDLEX_API int16_t PmlGetFldReportLabel(PML_HANDLE h, int16_t k, PML_STR* text);
BRINDLEX_API int16_t PmlGetFldQuestionText(PML_HANDLE h, int16_t k, PML_STR* text);
BRINDLEX_API int16_t PmlGetFldUID(PML_HANDLE h, int16_t k, PML_STR* text);
BRINDLEX_API int16_t PmlGetFldAns(PML_HANDLE h, int16_t k, int16_t* minAns, int16_t* maxAns,
                                  int16_t* multiLine);
BRINDLEX_API int16_t PmlFldHasOther(PML_HANDLE h, int16_t k);

/* Questionnaires and tiles, read only. The string variables of PmlGetQstName,
 * PmlGetQstOther and PmlGetTiInlineText are required. */
BRINDLEX_API int16_t PmlEnumQstnrs(PML_HANDLE h, int16_t* q, int16_t* paper);
BRINDLEX_API int16_t PmlGetQstCount(PML_HANDLE h, int16_t* count, int16_t* highest);
BRINDLEX_API int16_t PmlGetQstName(PML_HANDLE h, int16_t q, PML_STR* text);
BRINDLEX_API int16_t PmlGetQstOther(PML_HANDLE h, int16_t q, PML_STR* text);
BRINDLEX_API int16_t PmlGetQstPaper(PML_HANDLE h, int16_t q, int16_t* width, int16_t* height,
                                    int16_t* pages, int16_t* boxStyle);
/* 1 when the questionnaires are locked, else 0 (also for a null handle). */
BRINDLEX_API int16_t PmlIsQstnrsLocked(PML_HANDLE h);
BRINDLEX_API int16_t PmlEnumTiles(PML_HANDLE h, int16_t q, int16_t* t, int16_t* kind);
BRINDLEX_API int16_t PmlGetTiCount(PML_HANDLE h, int16_t q, int16_t* count, int16_t* highest);
BRINDLEX_API int16_t PmlGetTiPosition(PML_HANDLE h, int16_t q, int16_t t, int16_t* beside,
                                      int16_t* width);
BRINDLEX_API int16_t PmlGetTiLayout(PML_HANDLE h, int16_t q, int16_t t, int16_t row, int16_t col,
                                    int16_t* labelsAt, int16_t* entrySty, int16_t* scRight,
                                    int16_t* scale);
BRINDLEX_API int16_t PmlGetTiPage(PML_HANDLE h, int16_t q, int16_t t, int16_t* page);
BRINDLEX_API int16_t PmlGetTiInlineText(PML_HANDLE h, int16_t q, int16_t t, PML_STR* text);
BRINDLEX_API int16_t PmlGetTiField(PML_HANDLE h, int16_t q, int16_t t, int16_t row, int16_t col,
                                   int16_t* k);
BRINDLEX_API int16_t PmlGetTiEntry(PML_HANDLE h, int16_t q, int16_t t, int16_t row, int16_t col,
                                   int16_t entry, int16_t* left, int16_t* top, int16_t* right,
                                   int16_t* bottom);
BRINDLEX_API int16_t PmlEnumTiEntries(PML_HANDLE h, int16_t q, int16_t t, int16_t row, int16_t col,
                                      int16_t* entry, int16_t* left, int16_t* top, int16_t* right,
                                      int16_t* bottom);
BRINDLEX_API int16_t PmlGetGridProp(PML_HANDLE h, int16_t q, int16_t t, int16_t* rows,
                                    int16_t* cols, int16_t* arrangement, PML_STR* name,
                                    PML_STR* uid);
BRINDLEX_API int16_t PmlEnumGridRows(PML_HANDLE h, int16_t q, int16_t t, int16_t* row);
BRINDLEX_API int16_t PmlEnumGridCols(PML_HANDLE h, int16_t q, int16_t t, int16_t* col);
/* New strings with the display names of a labels position and an entry
 * style. */
BRINDLEX_API PML_STR PmlGetStrForTiLabelsAt(int16_t value);
BRINDLEX_API PML_STR PmlGetStrForTiEntStyle(int16_t value);

/* Records. The string variable of PmlGetFieldValueStr (empty on any non-zero
 * result), the output of PmlGetFieldValueInt and the box cursor of
 * PmlEnumMultiCbValues (0 starts at the record's beginning) are required. */
BRINDLEX_API int16_t PmlStartAppendRcd(PML_HANDLE h, const char* dateTime, const char* uid,
                                       const char* source, int16_t docNo);
BRINDLEX_API int16_t PmlSetFieldValueStr(PML_HANDLE h, int16_t k, int16_t other, int16_t box,
                                         const char* text);
BRINDLEX_API int16_t PmlSetFieldValueInt(PML_HANDLE h, int16_t k, int16_t box, int16_t value);
BRINDLEX_API int16_t PmlSaveAppendRcd(PML_HANDLE h);
BRINDLEX_API int16_t PmlGotoRecord(PML_HANDLE h, int32_t n);
BRINDLEX_API int16_t PmlGetRecordCount(PML_HANDLE h, int32_t* count);
BRINDLEX_API int16_t PmlGetFieldValueStr(PML_HANDLE h, int16_t k, int16_t other, PML_STR* text,
                                         int16_t labels);
BRINDLEX_API int16_t PmlGetFieldValueInt(PML_HANDLE h, int16_t k, int16_t* value);
BRINDLEX_API int16_t PmlEnumMultiCbValues(PML_HANDLE h, int16_t k, int16_t* box);

#ifdef __cplusplus
}
#endif

#endif
