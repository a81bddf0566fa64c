// The one document of the program. It holds none of the project's data (the
// project object does): it ties the framework's New and Open to the project,
// carries the project's path name and title, and sits on the command route
// of every document window. Saving never goes through it.
#pragma once

#include "platform/ui/frame.h"

#include <cstdint>
#include <string>

class CZQDoc : public pui::CmdTarget {
public:
    CZQDoc();
    ~CZQDoc() override;
    CZQDoc(const CZQDoc&) = delete;
    CZQDoc& operator=(const CZQDoc&) = delete;

    // File New: resets the project with the questionnaire, the Executive
    // Summary and the custom report; 1.
    int OnNewDocument();
    // The two open steps with the old project closed between them; 1 when a
    // project is open.
    int OnOpenDocument(const char* path);
    // Saving goes through the project file code; this only says so. 0.
    int OnSaveDocument(const char* path);
    void DeleteContents();

    // The path (empty for a project never saved) and the title (the file's
    // name, or "Untitled"). Setting a path adds it to the recent files.
    void SetPathName(const std::string& path, bool addToRecent = true);
    const std::string& GetPathName() const { return path_; }
    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return title_; }
    // The revision of the file last opened (5001 once saved; 0 for a new
    // project).
    int FileRevision() const { return revision_; }
    void SetFileRevision(int rev) { revision_ = rev; }

private:
    std::string path_;
    std::string title_ = "Untitled";
    int revision_ = 0;
};

// The one instance: set by its construction, cleared by its destruction when
// it still names the instance destroyed.
CZQDoc* ZQDoc_Get();
