// The database connection dialog and the connection texts.
#include "interchange_ui/sqlconn_dlg.h"

#include <cstdio>
#include <cstring>

#include "appstate/appglob.h"
#include "interchange/ado_db.h"
#include "interchange/exp_job.h"
#include "interchange/imp_run.h"
#include "interchange/log_text.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"

using namespace rptutil;

namespace {

// These numbers are slots in the stored parameter lists as well as in params_, so renumbering one
// would make an existing map's value be read as another parameter.
enum : int {
    kPProvider = 0,
    kPSource = 1,
    kPUser = 2,
    kPPassword = 3,
    kPCatalog = 4,
    kPFile = 5,
    kPOther = 7,
    kPTable = 8,
};

// The limit handed to logtext::Trimmed both while the user types and in ReadControls, so the
// preview and the real connection text are made from values cut the same way.
constexpr int kParamMax = 255;
constexpr char kMasked[] = "********";

// A part whose value stands in single quotes, a quote inside doubled.
void Quoted(std::string& out, const char* prefix, const std::string& value) {
    // An empty value drops the whole part, prefix included. The prefix brings its own opening
    // quote, so O'Brien with "User ID='" gives User ID='O''Brien', and the ';' is written only
    // between parts.
    if (value.empty()) return;
    if (!out.empty()) out += ';';
    out += prefix;
    for (char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
}

// An ODBC part: bare, or in braces with '}' doubled when the value would
// otherwise end early or be read another way.
void Odbc(std::string& out, const char* prefix, const std::string& value) {
    if (value.empty()) return;
    if (!out.empty()) out += ';';
    out += prefix;
    // A leading quote or a blank at either end matters as much as a separator. The value a;b}
    // comes out as {a;b}}}: the brace inside is doubled and the last one closes the value. front()
    // and back() need the non-empty value checked for above.
    const bool brace = value.find_first_of(";{}") != std::string::npos || value.front() == '\'' ||
                       value.front() == '"' || value.front() == ' ' || value.back() == ' ';
    if (!brace) {
        out += value;
        return;
    }
    out += '{';
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
}

// The one place where the connection text is put together, for connecting, for the preview and for
// descriptions. Without withPassword the password part disappears altogether; a non-null password
// argument stands in for the stored one, which is how the preview gets its mask.
std::string Build(int type, const std::string p[kImpConnParams], bool withPassword,
                  const char* password = nullptr) {
    std::string out;
    const std::string pwd = !withPassword ? "" : password ? password : p[kPPassword];
    switch (type) {
    case 0:
        return out;
    case 6:
        Quoted(out, "File Name='", p[kPFile]);
        return out;
    case 7:
        Odbc(out, "DSN=", p[kPSource]);
        Odbc(out, "UID=", p[kPUser]);
        Odbc(out, "PWD=", pwd);
        return out;
    // These types have no catalog part, which matches LayOut hiding the catalog edit for them.
    case 2:
    case 3:
    case 4:
    case 5:
        Quoted(out, "Provider='", p[kPProvider]);
        Quoted(out, "Data Source='", p[kPSource]);
        Quoted(out, "User ID='", p[kPUser]);
        Quoted(out, "Password='", pwd);
        break;
    // Type 9 with only a provider and a source filled in gives Provider='QPSQL';Data
    // Source='host', since empty parts leave neither a prefix nor a stray ';'.
    default:
        Quoted(out, "Provider='", p[kPProvider]);
        Quoted(out, "Data Source='", p[kPSource]);
        Quoted(out, "Initial Catalog='", p[kPCatalog]);
        Quoted(out, "User ID='", p[kPUser]);
        Quoted(out, "Password='", pwd);
        break;
    }
    if (!p[kPOther].empty()) {
        if (!out.empty()) out += ';';
        out += p[kPOther];
    }
    return out;
}

// Text longer than the buffer is cut at size - 1 characters and still zero-ended. The "%s" keeps a
// percent sign in a value from being read as a format.
void Put(const std::string& text, char* out, int size) {
    if (!out || size <= 0) return;
    std::snprintf(out, size_t(size), "%s", text.c_str());
}

// The server types of the providers this system has. Types 1 to 5 name
// providers it lacks: a map that stores one keeps it and lays out for it,
// but the list no longer offers them.
constexpr int kTypePostgres = 9, kTypeSqlite = 10;
// The order here is the order of the list, not of the numbers, so each entry carries its type as
// item data: position 1 is type 9.
const struct {
    int type;
    const char* name;
} kTypes[] = {{0, "<Pick One>"},      {kTypePostgres, "PostgreSQL"}, {kTypeSqlite, "SQLite"},
              {7, "DSN (ODBC name)"}, {6, "Data Link File (.udl)"},  {8, "<Other Servers>"}};

// Type changes put this name in the provider edit. An empty result, as for types 0, 6, 7 and 8,
// clears what the previous type left there.
const char* DefaultProvider(int type) {
    switch (type) {
    case 1:
        return "sqloledb";
    case 2:
        return "MySQLProv";
    case 3:
        return "OraOLEDB.Oracle";
    case 4:
        return "msdaora";
    case 5:
        return "Microsoft.Jet.OLEDB.4.0";
    case kTypePostgres:
        return "QPSQL";
    case kTypeSqlite:
        return "QSQLITE";
    default:
        return "";
    }
}

// The edit of each parameter.
const struct {
    // The loops that fill, read and lock the edits go through this table, so a new parameter edit
    // needs only a row here and its place in LayOut. The table name has no row because it comes
    // from the table list.
    int id, param;
} kEdits[] = {{CSqlConn::kProvider, kPProvider}, {CSqlConn::kSource, kPSource},
              {CSqlConn::kUser, kPUser},         {CSqlConn::kPassword, kPPassword},
              {CSqlConn::kCatalog, kPCatalog},   {CSqlConn::kOther, kPOther},
              {CSqlConn::kFileName, kPFile}};

} // namespace

// A null params gives an empty text and a null entry counts as an empty value. The result includes
// the password, unlike that of the overload for stored lists.
void Imp_BuildConnText(int type, const char* const params[kImpConnParams], char* out, int size) {
    std::string p[kImpConnParams];
    for (int i = 0; params && i < kImpConnParams; ++i)
        p[i] = params[i] ? params[i] : "";
    Put(params ? Build(type, p, true) : std::string(), out, size);
}

void Imp_BuildConnText(int type, const PACKEDSTR* params, char* out, int size) {
    std::string p[kImpConnParams];
    // A stored list may be shorter than kImpConnParams; the slots past its end stay empty.
    for (int i = 0; i < kImpConnParams && i < PACKEDSTR::Count(params); ++i) {
        const char* t = PACKEDSTR::GetStr(params, i);
        p[i] = t ? t : "";
    }
    std::string d = Build(type, p, false);
    if (!d.empty() && !p[kPTable].empty()) d += "\r\nusing Table: " + p[kPTable];
    Put(d, out, size);
}

// ---- the dialog ----

CSqlConn::CSqlConn(pui::Wnd* parent) : Dialog(kTemplate, parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kHelp, [] { App_HelpTopic(kHelpTopic); });
    On(pui::Notify::Clicked, kConnect, [this] { OnConnect(); });
    On(pui::Notify::SelChange, kServerType, [this] { OnTypeChange(); });
    On(pui::Notify::Clicked, kBrowse, [this] {
        pui::FileDialogArgs a;
        a.filter = "Data Link File (.udl)|*.udl|All files (*.*)|*.*||";
        a.defaultExt = "udl";
        a.fileName = GetItemText(kFileName);
        if (pui::FileDialog(this, a)) SetItemText(kFileName, a.fileName);
    });
    for (const auto& e : kEdits) {
        // Copies for the lambda, which runs long after this loop has ended.
        const int param = e.param, id = e.id;
        On(pui::Notify::Changed, id, [this, param, id] {
            // Filling the edits from code must not write back into params_, so changes count only
            // once OnInitDialog has finished, and not while LayOut sets the provider.
            if (!init_) return;
            params_[param] = logtext::Trimmed(GetItemText(id), kParamMax);
            Refresh();
        });
    }
}

CSqlConn::~CSqlConn() = default;

// Setting one side clears the other. The methods below test run_ first, so a leftover run would
// otherwise win over a job.
void CSqlConn::SetImport(IMPORT_RUN* run) {
    run_ = run;
    job_ = nullptr;
}

void CSqlConn::SetExport(EXP_JOB* job) {
    job_ = job;
    run_ = nullptr;
}

// The connection object belongs to the run or the job, not to the dialog, and stays there after
// the dialog closes.
ADO_DB* CSqlConn::Db() const {
    return run_ ? run_->db : job_ ? job_->db : nullptr;
}

// Asks the object each time instead of keeping a copy, so the answer is current straight after
// Ado_Close or Ado_Connect.
bool CSqlConn::Connected() const {
    const ADO_DB* db = Db();
    return db && (db->flags & ADO_OPEN);
}

bool CSqlConn::OnInitDialog() {
    // The parameters as stored, the password opened.
    std::string password;
    if (run_) {
        for (int i = 0; i < kImpConnParams; ++i)
            params_[i] = ImpMap_Param(&run_->working, i);
        ImpMap_GetPassword(&run_->working, &password);
        type_ = ImpMap_ServerType(&run_->working);
    } else if (job_) {
        for (int i = 0; i < kImpConnParams; ++i) {
            const char* t = PACKEDSTR::GetStr(job_->working.dbSettings, i);
            params_[i] = t ? t : "";
        }
        ExpMap_GetPassword(&job_->working, &password);
        type_ = job_->working.serverType;
    }
    // Replaces whatever the list held in the password slot with the opened password, so this must
    // follow the loops above.
    params_[kPPassword] = password;
    // A run or job without a connection object gets one now, since connecting, the status and the
    // table list all work on it.
    if (!Db() && (run_ || job_)) {
        ADO_DB* db = nullptr;
        Ado_NewDb(&db);
        if (run_)
            run_->db = db;
        else
            job_->db = db;
    }
    // Needs params_ loaded already, because an open connection has its stored table looked up and
    // selected here.
    ShowStatus();
    // Without a connection object the dialog stays unfilled and init_ stays false, so typing in
    // the edits changes nothing.
    if (!Db()) return true;
    pui::Control& types = Item(kServerType);
    types.ResetContent();
    for (const auto& t : kTypes) {
        const int at = types.AddString(t.name, t.type);
        if (t.type == type_) types.SetCurSel(at);
    }
    for (const auto& e : kEdits)
        SetItemText(e.id, params_[e.param]);
    // Db() is not null here, so when run_ is null job_ is set.
    const bool keep = run_ ? (run_->working.flags & IMP_MAP_KEEP_PASSWORD) != 0
                           : (job_->working.flags & EXP_MAP_KEEP_PASSWORD) != 0;
    CheckItem(kRemember, keep ? 1 : 0);
    // False keeps the stored provider; true would replace it with the default of the type.
    LayOut(false);
    init_ = true;
    Refresh();
    return true;
}

// Shows the controls the current type uses and relabels them for ODBC. Visibility has an effect
// beyond looks: ReadControls empties the parameter of a hidden edit. Type 10, for example, leaves
// provider, source and other text, while user, password and catalog are hidden.
void CSqlConn::LayOut(bool defaultProvider) {
    const int t = type_;
    const bool provider = (t >= 1 && t <= 5) || t == 8 || t == kTypePostgres || t == kTypeSqlite;
    const bool server = (t >= 1 && t <= 5) || t == 7 || t == 8 || t == kTypePostgres;
    ShowItem(kProviderLabel, provider);
    ShowItem(kProvider, provider);
    if (defaultProvider) {
        params_[kPProvider] = DefaultProvider(t);
        // Holds back the edit's change handler while the text is set; the Refresh at the end does
        // its work once. The old value is restored rather than true, so a call during set-up does
        // not switch the handlers on early.
        const bool was = init_;
        init_ = false;
        SetItemText(kProvider, params_[kPProvider]);
        init_ = was;
    }
    // An SQLite database is a file named as the data source.
    for (int id : {kSourceLabel, kSource, kOtherLabel, kOther})
        ShowItem(id, server || t == kTypeSqlite);
    for (int id : {kUserLabel, kUser, kPasswordLabel, kPassword, kRemember})
        ShowItem(id, server);
    SetItemText(kSourceLabel, t == 7 ? "DSN=" : "Data Source=");
    SetItemText(kUserLabel, t == 7 ? "Uid=" : "User ID=");
    SetItemText(kPasswordLabel, t == 7 ? "Pwd=" : "Password=");
    const bool catalog = t == 1 || t == 8 || t == kTypePostgres;
    ShowItem(kCatalogLabel, catalog);
    ShowItem(kCatalog, catalog);
    ShowItem(kFileLabel, t == 6);
    ShowItem(kFileName, t == 6);
    ShowItem(kBrowse, t == 6);
    Refresh();
}

// The mask has eight characters whatever the password, so the preview tells neither its text nor
// its length. With no password the part is left out.
void CSqlConn::Refresh() {
    SetItemText(kCombined, Build(type_, params_, true, params_[kPPassword].empty() ? "" : kMasked));
}

void CSqlConn::OnTypeChange() {
    pui::Control& types = Item(kServerType);
    const int sel = types.GetCurSel();
    // No selection counts as type 0, for which Build gives an empty text.
    type_ = sel >= 0 ? int(types.GetItemData(sel)) : 0;
    if (run_)
        ImpMap_SetServerType(&run_->working, type_);
    else if (job_)
        job_->working.serverType = int16_t(type_);
    LayOut(true);
}

// Hidden edits yield empty values, so going from PostgreSQL to SQLite and connecting drops the
// user, password and catalog typed before. The table name is not among the edits and survives.
void CSqlConn::ReadControls() {
    for (const auto& e : kEdits)
        params_[e.param] =
            Item(e.id).IsShown() ? logtext::Trimmed(GetItemText(e.id), kParamMax) : std::string();
}

// Brings all controls in line with the state of the connection, so it runs after each connect and
// disconnect and once at the start.
void CSqlConn::ShowStatus() {
    ADO_DB* db = Db();
    pui::Control& list = Item(kTables);
    list.ResetContent();
    const bool on = Connected();
    if (on) {
        Ado_FillTableList(db, &list);
        if (db->tableCount == 0) {
            SetItemText(kStatus, "< database has no usable tables >");
        } else {
            SetItemText(kStatus, "Is connected OK");
            // The stored table is preferred, then the only table there is. With several tables and
            // no match nothing is selected, and OnOK will ask for a choice.
            int sel = -1;
            if (!params_[kPTable].empty()) sel = list.FindStringExact(params_[kPTable]);
            if (sel < 0 && list.GetCount() == 1) sel = 0;
            list.SetCurSel(sel);
        }
    } else if (db && db->message[0]) {
        SetItemText(kStatus, std::string("Attempted connection unsuccessful: ") + db->message);
    } else {
        SetItemText(kStatus, "Database not connected");
    }
    SetItemText(kConnect, on ? "Disconnect" : "Connect");
    ShowItem(kTables, on);
    EnableItem(kTables, on && list.GetCount() > 1);
    // Type and parameters are locked while connected, so params_ keeps describing the connection
    // that is open.
    EnableItem(kServerType, !on);
    for (const auto& e : kEdits)
        EnableItem(e.id, !on);
    EnableItem(kRemember, !on);
    EnableItem(kBrowse, !on);
}

// The same button does both: an open connection is closed, otherwise a new one is tried with what
// the edits hold now.
void CSqlConn::OnConnect() {
    ADO_DB* db = Db();
    if (!db) return;
    if (Connected()) {
        pui::WaitCursor wait;
        Ado_Close(db);
        // With an old message left in place, ShowStatus would report a wanted disconnect as an
        // unsuccessful attempt.
        db->message[0] = 0;
        ShowStatus();
        return;
    }
    EnableItem(kTables, false);
    SetItemText(kStatus, "Connecting");
    ReadControls();
    const std::string text = Build(type_, params_, true);
    // Happens for type 0 or when no part used by the type has a value.
    if (text.empty()) {
        pui::MessageBox(this, "No connection defined", "SQL", pui::kMbOk | pui::kMbIconWarning);
        SetItemText(kStatus, "");
        return;
    }
    {
        pui::WaitCursor wait;
        Ado_Close(db);
        // The description goes along separately because the connection text holds the password in
        // the clear.
        const std::string desc = Build(type_, params_, false);
        Ado_Connect(db, text.c_str(), desc.c_str());
    }
    ShowStatus();
}

void CSqlConn::StoreParams() {
    const bool keep = IsItemChecked(kRemember) == 1;
    // Cleared before the pointers below are taken, so that neither the parameter list nor the
    // password call receives it.
    if (!keep) params_[kPPassword].clear();
    const char* p[kImpConnParams];
    for (int i = 0; i < kImpConnParams; ++i)
        p[i] = params_[i].c_str();
    if (run_) {
        if (keep)
            run_->working.flags |= IMP_MAP_KEEP_PASSWORD;
        else
            run_->working.flags &= ~IMP_MAP_KEEP_PASSWORD;
        ImpMap_SetServerType(&run_->working, type_);
        ImpMap_SetParams(&run_->working, p);
    } else if (job_) {
        if (keep)
            job_->working.flags |= EXP_MAP_KEEP_PASSWORD;
        else
            job_->working.flags &= ~EXP_MAP_KEEP_PASSWORD;
        job_->working.serverType = int16_t(type_);
        PACKEDSTR* list = nullptr;
        ::Create(&list, kImpConnParams, int(sizeof(const char*)), p);
        // The old settings are freed only once the new list exists; if it could not be made, they
        // stay as they were.
        if (list) {
            job_->working.dbSettings = FreeBlk(U(), job_->working.dbSettings);
            job_->working.dbSettings = list;
        }
        ExpMap_SetPassword(&job_->working, params_[kPPassword].c_str());
    }
}

// Takes over names: the run or job frees its old list and keeps this one, even when not connected.
// The caller must have a run or a job set and must not free names afterwards.
int CSqlConn::Finish(int16_t fields, uint32_t records, PACKEDSTR* names) {
    MORVELL_UTIL* u = U();
    if (run_) {
        run_->fieldCount = fields;
        run_->recordCount = int32_t(records);
        run_->fieldNames = FreeBlk(u, run_->fieldNames);
        run_->fieldNames = names;
        if (!Connected()) return 0;
        const int rc = Imp_OpenSource(run_, this, 0);
        return rc;
    }
    job_->targetFieldCount = fields;
    job_->targetRecordCount = records;
    job_->targetNames = FreeBlk(u, job_->targetNames);
    job_->targetNames = names;
    if (!Connected()) return 0;
    return ExpJob_OpenTarget(job_, this);
}

void CSqlConn::OnOK() {
    ADO_DB* db = Db();
    std::string message;
    int16_t fields = 0;
    uint32_t records = 0;
    PACKEDSTR* names = nullptr;
    // Holds the result of Ado_OpenTable, where nonzero means a problem to show. It also stays 0
    // when no table was tried, and message then tells why.
    int opened = 0;
    if (Connected()) {
        const int sel = Item(kTables).GetCurSel();
        if (sel < 0) {
            message = "Need to select a table to complete connection.";
        } else {
            params_[kPTable] = Item(kTables).GetItemText(sel);
            opened = Ado_OpenTable(db, sel, &fields, &records, &names);
        }
    } else {
        message = "Database is not connected.  Set parameters and click Connect button.";
    }
    // Yes is the starting answer, so a table opened without trouble asks nothing. Zero records
    // matter only to an import: exporting into an empty table with five fields goes straight on.
    int answer = pui::kIdYes;
    if (opened) {
        answer = Ado_ShowProblem(db, this, 1, 1);
    } else if (!message.empty()) {
        answer = pui::MessageBox(this, message + "\r\n\r\nDo you want to close this dialog anyway?",
                                 "Database", pui::kMbYesNo | pui::kMbIconQuestion);
    } else if (run_ && records == 0) {
        answer = pui::MessageBox(this,
                                 "Database has no records to import.\r\n\r\nDo you want to "
                                 "disconnect and close this dialog anyway?",
                                 "Importing", pui::kMbYesNo | pui::kMbIconQuestion);
    } else if (fields == 0) {
        answer = pui::MessageBox(
            this,
            run_ ? "Database has no data fields to import from.\r\n\r\nDo you want to disconnect "
                   "and close this dialog anyway?"
                 : "Database has no data fields to export into.\r\n\r\nDo you want to disconnect "
                   "and close this dialog anyway?",
            run_ ? "Importing" : "Exporting", pui::kMbYesNo | pui::kMbIconQuestion);
    }
    if (answer != pui::kIdYes) {
        // Nothing has been handed over yet, so the names are still this method's to free.
        names = FreeBlk(U(), names);
        return;
    }
    // While connected the edits are locked and params_ already holds what they show; otherwise the
    // last typing is taken in before storing.
    if (!Connected()) ReadControls();
    StoreParams();
    if ((run_ || job_) && !opened) {
        // An empty table (the user agreed to it above) is no failure.
        const int rc = Finish(fields, records, names);
        // The run or job owns the list now.
        names = nullptr;
        if (rc > 0) {
            answer = Ado_ShowProblem(db, this, 1, 1);
            Ado_Close(db);
            if (answer != pui::kIdYes) return;
        }
    } else {
        names = FreeBlk(U(), names);
    }
    EndDialog(pui::kIdOk);
}
