// The project's web site settings (CProjServerWX, "Survey Project to Web
// Site"): which of the questionnaire's eight server sites it publishes to,
// and the project's own settings for that site: local publish folder, base
// file name, the two server sub-paths, the control-panel password and a
// custom script. It edits a working copy of the web-survey settings that OK
// hands to the questionnaire with the undo step "Server Edit".
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/websettings.h"
#include "publish/inet.h"

class CProjServerWX : public pui::Dialog {
public:
    explicit CProjServerWX(pui::Wnd* parent = nullptr);
    ~CProjServerWX() override;

    // false without a document, its questionnaire settings, its web-survey
    // settings or a connection; otherwise takes a working copy.
    bool Prepare(DOCUMENT* doc, FTP_CONN* conn);

    // One entry of the site list.
    struct Entry {
        int slot = 0; // 1 to 8, 0 for the placeholder and unused definitions
        bool hasDefinition = false;
        int revision = 0;
        int location = 0;
        size_t nameLen = 0;
        bool incompatible = false;
        std::string text;
        std::string Name() const { return text.substr(0, nameLen); }
    };
    const std::vector<Entry>& Entries() const { return entries_; }
    WEB_SETTINGS* WorkingCopy() const { return web_; }

    void FillSiteList();
    void OnSiteChosen();
    void ShowForSite();
    void ShowSiteNote();
    void LoadFields();
    void FillFields();
    void ReadFields();
    void StoreFields();
    void FillDefaults();
    int FreeSlot(); // 0 to 7, -1 when every slot is in use
    void UseSlot(int slot, const std::string& name);
    bool SlotChanged(int slot);
    bool AskSaveChanges(); // false for Cancel
    // The hosting user folder "/users/<id>/" of the current site; false (and
    // a message) for an id that cannot name a folder.
    bool HostUserFolder();
    void BrowseFolder(int edit, const std::string& start);
    const std::string& HostFolder() const { return hostFolder_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    int Selected() const;
    void Select(int n);
    int AccessKind() const;
    SERVER_SITE* Site(int n) const; // slot 1 to 8 of the working copy
    void SiteButton();
    void EditAllSites();
    void ListChanged();
    void BrowseLocal();
    void ClearBuffers();
    void Warn(const char* text, const char* caption = "Publish Wexform");
    bool CheckOk();

    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    FTP_CONN* conn_ = nullptr;
    std::vector<Entry> entries_;
    int index_ = 0;
    SERVER_SITE* cur_ = nullptr;
    std::string curName_, curSection_;
    bool hasDef_ = false, incompatible_ = false, ownRev_ = false, earlierRev_ = false;
    bool fieldsShown_ = false, noSite_ = true;
    std::string localDir_, baseName_, contentSub_, dataSub_, password_, script_, hostFolder_;
};

// Runs the dialog for the questionnaire inside an update bracket.
void Pub_RunProjServer(pui::Wnd* parent, DOCUMENT* doc, FTP_CONN* conn);
