// CPmlFile: the one object through which a tagged survey file is read and
// written: header, lists, reader, writer and the current data record.
#pragma once

#include "pmlformat/pml_qstnrs.h"
#include "pmlformat/pml_read.h"
#include "pmlformat/pml_write.h"

// Scales, fields, questionnaires and tiles are addressed by number, a grid cell by a row and
// column on top of its tile. Results come back through pointer parameters beside a 16-bit return
// code, so check the code before using them. The lists, reader and writer are raw pointers that
// start null, which is why the inline accessors either test them or can hand out null. The calls
// for field values take no record number: they work on state kept here between calls, so one
// object cannot serve two interleaved walks over the records.
class BRINDLEX_API CPmlFile {
public:
    CPmlFile() = default;
    virtual ~CPmlFile();
    // A memberwise copy would leave two objects holding the same raw list, reader and writer
    // pointers, so copying and assignment are ruled out and the object is passed by pointer.
    CPmlFile(const CPmlFile&) = delete;
    CPmlFile& operator=(const CPmlFile&) = delete;

    // The clock of the writes, for dates in the header and in records; null
    // takes the system's time.
    void SetClock(PmlClock clock) { clock_ = clock; }
    // The batch a save replaces its file through (null: on its own).
    void SetBatch(pbase::SyncBatch* batch) { batch_ = batch; }

    int16_t New(const char* creator, int standardScales);
    int16_t Open(const char* name, int mode, int definitionsOnly);
    // The three flags stand side by side with the same type, so two swapped arguments still
    // compile. Keep their order the same here, in SaveAs and in the flat entries that forward to
    // both.
    int16_t Save(const char* user, int keepBackup, int oldGen, int keepOpen);
    int16_t SaveAs(const char* name, const char* user, int keepBackup, int oldGen, int keepOpen);
    int16_t Close(int abandon);
    // Points into this object's own buffer: it must not be freed, it ends with the object, and its
    // text changes when the name does. The buffer starts zero-filled, so before a name is stored
    // the result is an empty string and not null.
    const char* GetFileName() const { return fileName_; }
    // The answer comes from the reader, so without one it is 0 whatever the file was.
    int Was16Bit() const { return reader_ && reader_->oldGen ? 1 : 0; }
    int16_t SetTemplateUid(const char* uid);
    int16_t GetFileHdr(PML_FILEHDR* out) const;
    int16_t GetFileTime(uint64_t* out) const;
    int Mode() const { return mode_; }

    // Lends the list without giving it away. It is null while no list is set, so a caller must
    // test it, as IsQstnrsLocked does for the questionnaires.
    CPmlScales* Scales() const { return scales_; }
    CPmlFields* Fields() const { return fields_; }
    CPmlQstnrs* Qstnrs() const { return qstnrs_; }

    // Scales.
    int16_t InsertScale(const char* name, int type, int n);
    int16_t DeleteScale(int n);
    // Two results, because the count alone does not bound the numbers in use: with 1, 2 and 5
    // taken, the count is 3 and the highest is 5.
    int16_t GetScaleCount(int16_t* count, int16_t* highest);
    // The parameter is a cursor that is both read and written, so the caller keeps one variable
    // through the whole enumeration.
    int16_t EnumScales(int16_t* n);
    // Text getters set a pointer and copy nothing into memory of the caller. Copy the text before
    // further calls on the object, as the flat entries do.
    int16_t GetScName(int n, const char** text);
    int16_t GetScType(int n, int16_t* type);
    int16_t GetScLabelNA(int n, const char** text);
    int16_t SetScLabelNA(int n, const char* text);
    // This setting has no getter in the class, unlike the written answer settings below.
    int16_t SetScWrittenStat(int n, int multi);
    int16_t SetScWrittenAns(int n, int ansKind, int filter, const char* pattern, int password);
    int16_t GetScWrittenAns(int n, int16_t* ansKind, int16_t* filter, const char** pattern,
                            int16_t* password);
    int16_t SetScNumberFmt(int n, const char* text);
    int16_t GetScNumberFmt(int n, const char** text);
    int16_t SetScNumberPatt(int n, const char* text);
    int16_t GetScNumberPatt(int n, const char** text);
    // Limits are single precision, which holds whole numbers exactly only up to 16777216: 16777217
    // passed here arrives as 16777216.
    int16_t SetScNumberMin(int n, float v);
    int16_t GetScNumberMin(int n, float* v);
    int16_t SetScNumberMax(int n, float v);
    int16_t GetScNumberMax(int n, float* v);
    int16_t SetScDateTimeRqd(int n, int dayFirst, int datePart, int timePart);
    int16_t GetScDateTimeRqd(int n, int16_t* dayFirst, int16_t* datePart, int16_t* timePart);
    int16_t SetScDateTimeFmt(int n, const char* text);
    int16_t GetScDateTimeFmt(int n, const char** text);
    int16_t SetScDateTimeMin(int n, const char* text);
    int16_t GetScDateTimeMin(int n, const char** text);
    int16_t SetScDateTimeMax(int n, const char* text);
    int16_t GetScDateTimeMax(int n, const char** text);
    int16_t SetScDateTimePatt(int n, const char* text);
    int16_t GetScDateTimePatt(int n, const char** text);
    int16_t SetScRatingRqd(int n, int low, int high, int explicitNA);
    int16_t GetScRatingRqd(int n, int16_t* low, int16_t* high, int16_t* explicitNA);
    int16_t SetScRatingLabel(int n, int index, const char* text);
    int16_t GetScRatingLabel(int n, int index, const char** text);
    int16_t SetScRatingStat(int n, int lowBest);
    int16_t GetScRatingStat(int n, int16_t* lowBest);
    int16_t SetScChkBoxRqd(int n, int boxes, int otherBox, int multi, int explicitNA);
    int16_t GetScChkBoxRqd(int n, int16_t* boxes, int16_t* otherBox, int16_t* multi,
                           int16_t* explicitNA);
    int16_t SetScBoxLabelRqd(int n, int box, const char* text, int labelOnly);
    int16_t GetScBoxLabelRqd(int n, int box, const char** text, int16_t* labelOnly);
    int16_t SetScChkBoxStat(int n, int stat, int lowBest);
    int16_t GetScChkBoxStat(int n, int16_t* stat, int16_t* lowBest);
    int16_t SetScBoxLegend(int n, int box, const char* text);
    int16_t GetScBoxLegend(int n, int box, const char** text);
    int16_t SetScBoxValue(int n, int box, float v);
    int16_t GetScBoxValue(int n, int box, float* v);
    int16_t SetScRankedRqd(int n, int items, int explicitNA);
    int16_t GetScRankedRqd(int n, int16_t* items, int16_t* explicitNA);
    int16_t SetScRankLabelRqd(int n, int item, const char* text);
    int16_t GetScRankLabelRqd(int n, int item, const char** text);
    int16_t SetScRankedAns(int n, int ties, int skips, int allLevels);
    int16_t GetScRankedAns(int n, int16_t* ties, int16_t* skips, int16_t* allLevels);
    int16_t SetScRankLegend(int n, int item, const char* text);
    int16_t GetScRankLegend(int n, int item, const char** text);
    int16_t SetScRankValue(int n, int item, float v);
    int16_t GetScRankValue(int n, int item, float* v);
    // Static, so a type's text can be had without an object or an open file.
    static const char* GetStrForScType(int type) { return CPmlScales::GetStrForType(type); }
    // No buffer size is passed for out. The flat entries supply 201 bytes, 200 characters and the
    // ending zero, so a longer result here would need larger buffers there too.
    int16_t ApplyScPattToAns(int n, const char* answer, char* out, int insertLiterals);
    int16_t ApplyScFiltToAns(int n, const char* answer, char* out);

    // Fields.
    int16_t InsertField(int scale, const char* reportLabel, int k, const char* uid);
    int16_t DeleteField(int k);
    int16_t GetFldCount(int16_t* count, int16_t* highest);
    int16_t EnumFields(int16_t* k);
    int16_t SetFldQuestionText(int k, const char* text);
    int16_t GetFldQuestionText(int k, const char** text);
    int16_t SetFldAns(int k, int minAns, int maxAns, int multiLine);
    int16_t GetFldAns(int k, int16_t* minAns, int16_t* maxAns, int16_t* multiLine);
    int16_t GetFldScale(int k, int16_t* scale);
    int16_t GetFldReportLabel(int k, const char** text);
    int16_t GetFldUID(int k, const char** text);
    int16_t FldHasOther(int k);

    // Questionnaires.
    int16_t InsertQstnr(const char* name, int expectedTiles, int q);
    int16_t DeleteQstnr(int q);
    int16_t EnumQstnrs(int16_t* q, int16_t* paper);
    int16_t GetQstCount(int16_t* count, int16_t* highest);
    int16_t SetQstOther(int q, const char* text);
    int16_t GetQstName(int q, const char** text);
    int16_t GetQstOther(int q, const char** text);
    int16_t SetQstPaper(int q, int width, int height, int pages, int boxStyle);
    int16_t GetQstPaper(int q, int16_t* width, int16_t* height, int16_t* pages, int16_t* boxStyle);
    // The null test makes an object without a questionnaire list count as not locked.
    int IsQstnrsLocked() const { return qstnrs_ ? qstnrs_->IsLocked() : 0; }

    // Tiles of questionnaire q.
    int16_t InsertTileText(int q, const char* text, int page, int t);
    int16_t InsertTileField(int q, int k, int page, int t);
    int16_t InsertTileGrid(int q, int rows, int cols, int arrangement, const char* name,
                           const char* uid, int page, int t);
    int16_t DeleteTile(int q, int t);
    int16_t EnumTiles(int q, int16_t* t, int16_t* kind);
    int16_t GetTiCount(int q, int16_t* count, int16_t* highest);
    int16_t SetTiPosition(int q, int t, int beside, int width);
    int16_t GetTiPosition(int q, int t, int16_t* beside, int16_t* width);
    int16_t GetTiPage(int q, int t, int16_t* page);
    int16_t SetTiField(int q, int t, int row, int col, int k);
    int16_t GetTiField(int q, int t, int row, int col, int16_t* k);
    // The setter names a column but no row, while GetTiLayout asks about a single cell and also
    // reports a scale that is not set here.
    int16_t SetTiLayout(int q, int t, int col, int labelsAt, int entrySty, int scRight);
    int16_t GetTiLayout(int q, int t, int row, int col, int16_t* labelsAt, int16_t* entrySty,
                        int16_t* scRight, int16_t* scale);
    // Edges go in as int but GetTiEntry reports them in 16 bits, so a coordinate above 32767 could
    // not come back unchanged.
    int16_t SetTiEntry(int q, int t, int row, int col, int entry, int left, int top, int right,
                       int bottom);
    int16_t GetTiEntry(int q, int t, int row, int col, int entry, int16_t* left, int16_t* top,
                       int16_t* right, int16_t* bottom);
    int16_t EnumTiEntries(int q, int t, int row, int col, int16_t* entry, int16_t* left,
                          int16_t* top, int16_t* right, int16_t* bottom);
    int16_t GetTiInlineText(int q, int t, const char** text);
    int16_t GetGridProp(int q, int t, int16_t* rows, int16_t* cols, int16_t* arrangement,
                        const char** name, const char** uid);
    int16_t EnumGridRows(int q, int t, int16_t* row);
    int16_t EnumGridCols(int q, int t, int16_t* col);
    int16_t FinishGrid(int q, int t);
    int16_t SetGridScLabelSuffix(int q, int t, int row, int col, const char* label,
                                 const char* suffix);
    int16_t GetGridScLabelSuffix(int q, int t, int row, int col, const char** label,
                                 const char** suffix);
    int16_t SetGridFldLabelPrefix(int q, int t, int row, int col, const char* label,
                                  const char* prefix);
    int16_t GetGridFldLabelPrefix(int q, int t, int row, int col, const char** label,
                                  const char** prefix);
    static const char* GetStrForTiLabelsAt(int n) { return CPmlTiles::GetStrForLabelsAt(n); }
    static const char* GetStrForTiEntStyle(int n) { return CPmlTiles::GetStrForEntStyle(n); }

    // Records.
    int16_t StartAppendRcd(const char* dateTime, const char* uid, const char* source, int docNo);
    // There is no record number here: the value belongs to the record begun by StartAppendRcd, so
    // that call comes first and SaveAppendRcd last.
    int16_t SetFieldValueStr(int k, int other, int box, const char* text);
    int16_t SetFieldValueInt(int k, int box, int value);
    int16_t SaveAppendRcd();
    int16_t GetRecordCount(int32_t* count) const;
    // Selects the record that the value getters below refer to, since they take only a field
    // number. Record numbers are 32-bit, unlike the 16-bit numbers of fields and scales.
    int16_t GotoRecord(int32_t n);
    int16_t GetFieldValueStr(int k, int other, const char** text, int labels);
    int16_t GetFieldValueInt(int k, int16_t* value);
    int16_t EnumMultiCbValues(int k, int16_t* box);
    // The record being appended, without its line end.
    const std::string& BuiltRecord() const { return built_; }

private:
    int16_t StoreValue(const PML_FIELDCODE& fc, const char* text);
    int16_t ScaleOf(int k, const PML_SCALE** scale);
    int16_t RawValue(const PML_FIELDCODE& fc, char* out, int count);
    uint64_t Now() const;

    PML_FILEHDR hdr_{};
    CPmlScales* scales_ = nullptr;
    CPmlFields* fields_ = nullptr;
    CPmlQstnrs* qstnrs_ = nullptr;
    int32_t curRcd_ = 0;
    int32_t curLen_ = 0;
    const char* curText_ = nullptr;
    // BuiltRecord hands this out by reference, so a caller that needs the text after the next
    // change must copy it.
    std::string built_;
    bool hasBuilt_ = false;
    int32_t scanPos_ = 0;
    // One buffer for the whole object: it holds a single text at a time, and whatever is written
    // next replaces it.
    char answer_[PML_SHARED_BUF] = {};
    int32_t rcdCount_ = 0;
    PML_READER32* reader_ = nullptr;
    // Room for 263 characters and the ending zero.
    char fileName_[264] = {};
    int32_t mode_ = 0;
    uint64_t lastWrite_ = 0;
    int32_t defsOnly_ = 0;
    PML_WRITER32* writer_ = nullptr;
    PmlClock clock_ = nullptr;
    // Kept as the bare pointer given to SetBatch, so the batch must outlive the saves that go
    // through it.
    pbase::SyncBatch* batch_ = nullptr;
};

// Creation reports failure by its return code. The flat layer passes a pointer set to null and
// takes the object over only on PML_OK.
BRINDLEX_API int16_t CreatePmlFileObject(CPmlFile** out);
// Takes the address of the pointer and can fail, so a caller should forget its object only after
// PML_OK.
BRINDLEX_API int16_t FreePmlFileObject(CPmlFile** pp);
// Finds the next pair of the asked code in a record text from *pos; the
// position then stands just after its "=".
BRINDLEX_API int16_t PML_FindAnswerPos(const char* record, int32_t* pos, int32_t length,
                                       const PML_FIELDCODE* asked, PML_FIELDCODE* found,
                                       int32_t* codeLength);
