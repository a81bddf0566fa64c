// What the pages of the data pipe sheet (publish_ui/pipe_dlg.h) share.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/ui/ui.h"
#include "project/pipes.h"
#include "project/websettings.h"
#include "publish/web_field.h"

class CWexPipeDlg;

enum : int {
    PIPE_MODE_INSERT = 1,
    PIPE_MODE_EDIT = 2,
    PIPE_MODE_COPY = 5,
    PIPE_LIST_IN = 0,
    PIPE_LIST_OUT = 1,
    PIPE_LIST_STATUS = 2,
    PIPE_LIMIT = 25,
};

// The pipe arrays and the status pipe of WEB_SETTINGS (publish/web_field.h).
inline DATA_PIPE* Pipe_Slot(DATA_PIPE* const* slots, int i) {
    DATA_PIPE* p;
    std::memcpy(&p, slots + i, sizeof p);
    return p;
}
inline void Pipe_SetSlot(DATA_PIPE** slots, int i, DATA_PIPE* p) {
    std::memcpy(slots + i, &p, sizeof p);
}

inline DATA_PIPE* Pipe_Status(const WEB_SETTINGS* w) {
    DATA_PIPE* p;
    std::memcpy(&p, reinterpret_cast<const unsigned char*>(&w->textPipeOut), sizeof p);
    return p;
}
inline void Pipe_SetStatus(WEB_SETTINGS* w, DATA_PIPE* p) {
    std::memcpy(reinterpret_cast<unsigned char*>(&w->textPipeOut), &p, sizeof p);
}

// What the pages of the pipe sheet share: the sheet and its working pipe.
class CWexPipePage : public pui::PropertyPage {
public:
    explicit CWexPipePage(int templateId) : pui::PropertyPage(templateId) {}
    void Bind(CWexPipeDlg* sheet, DATA_PIPE* pipe) {
        sheet_ = sheet;
        pipe_ = pipe;
    }
    CWexPipeDlg* PipeSheet() const { return sheet_; }

protected:
    bool OnApply() override;
    void OnOK() override;
    void OnHelp() override;
    int Kind() const { return int(pipe_->flags & 0xF); }
    void SetFlag(uint32_t bit, bool on) {
        pipe_->flags = on ? pipe_->flags | bit : pipe_->flags & ~bit;
    }
    bool Flag(uint32_t bit) const { return (pipe_->flags & bit) != 0; }
    // The page list of a pipe-in: "0=EL", then the pages of the survey.
    void FillPageList(int id);

    // A page is built again after a kind switch; its handlers are set up
    // on its first build only (they name controls by id).
    bool FirstBuild() {
        const bool first = !wired_;
        wired_ = true;
        return first;
    }

    CWexPipeDlg* sheet_ = nullptr;
    DATA_PIPE* pipe_ = nullptr;

private:
    bool wired_ = false;
};
