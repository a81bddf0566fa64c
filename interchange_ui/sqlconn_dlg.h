// The "SQL Database Connection" dialog (1422) of an import from an SQL
// database (source kind 5) or an export into one, and the connection texts
// it builds.
//
// Nine connection parameters (0 provider, 1 data source or DSN name, 2 user
// ID, 3 password, 4 initial catalog, 5 data link file name, 6 not used,
// 7 other text, 8 table name) and a server type (0 none, 1 SQL Server,
// 2 MySQL, 3 and 4 the Oracle providers, 5 a Jet database file, 6 a data
// link file, 7 an ODBC data source, 8 other servers) make the connection
// text. Values are quoted so that what they hold stays one value: a quoted
// part doubles a quote inside it; an ODBC value holding ';', a brace or a
// quote, or blanks at its ends, stands in braces with '}' doubled. The
// other text (7) is the user's own and is added unchanged.
//
// Close opens the chosen table and, for an import, opens and indexes it as
// the run's source; for an export it prepares the target (ExpJob_OpenTarget).
// The password is kept only when "Remember password" is checked, and then
// protected; descriptions of a connection never hold it.
#pragma once

#include <string>

#include "interchange/imp_map.h"
#include "platform/ui/ui.h"

struct ADO_DB;
struct EXP_JOB;
struct IMPORT_RUN;
struct PACKEDSTR;

// The connection text of the nine parameters (empty for type 0 or when no
// part has a value), within size bytes.
void Imp_BuildConnText(int type, const char* const params[kImpConnParams], char* out, int size);
// The description of a stored parameter list: the text without the
// password and, when it is not empty and a table is named, "\r\nusing
// Table: " and the table.
void Imp_BuildConnText(int type, const PACKEDSTR* params, char* out, int size);

class CSqlConn : public pui::Dialog {
public:
    enum : int {
        kTemplate = 1422,
        kTables = 4640,
        kProvider = 4641,
        kSource = 4642,
        kUser = 4643,
        kPassword = 4644,
        kOther = 4645,
        kCombined = 4646,
        kRemember = 4647,
        kCatalog = 4648,
        kServerType = 4649,
        kUserLabel = 4650,
        kPasswordLabel = 4651,
        kProviderLabel = 4652,
        kSourceLabel = 4653,
        kCatalogLabel = 4654,
        kOtherLabel = 4655,
        kFileLabel = 4656,
        kFileName = 4657,
        kStatus = 4658,
        kBrowse = 4659,
        kConnect = 4892,
        kHelp = 9,
        kHelpTopic = 730,
    };
    explicit CSqlConn(pui::Wnd* parent = nullptr);
    ~CSqlConn() override;
    // One of them before DoModal.
    void SetImport(IMPORT_RUN* run);
    void SetExport(EXP_JOB* job);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    ADO_DB* Db() const;
    bool Connected() const;
    void LayOut(bool defaultProvider);
    void Refresh();
    void ReadControls();
    void ShowStatus();
    void OnConnect();
    void OnTypeChange();
    void StoreParams();
    // Opens (import) or prepares (export) after the table is open; 0 or the
    // failure.
    int Finish(int16_t fields, uint32_t records, PACKEDSTR* names);

    IMPORT_RUN* run_ = nullptr;
    EXP_JOB* job_ = nullptr;
    std::string params_[kImpConnParams];
    int type_ = 0;
    bool init_ = false;
};
