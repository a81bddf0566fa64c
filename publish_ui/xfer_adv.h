// The advanced transfers of a paged web survey, as the web survey setup
// opens them: the advanced upload sheet (the published files on this
// computer beside the server folders, file by file) and the advanced
// download sheet (the server's status, logs and data files). The caller
// owns the FTP connection and keeps it.
#pragma once

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "publish/inet.h"

// Shows the advanced upload sheet modally with the caption ("Wexform
// Upload to Server", or "Wexform Publish Completed" after a publish) for
// the questionnaire's site (0: the latest published one). When the lock was
// offered and left checked, questionnaire changes are locked afterwards and
// *lockChecked (may be null) is 1. 0 when the sheet could not be shown.
int Pub_RunAdvancedUpload(pui::Wnd* parent, DOCUMENT* doc, int siteNumber, int offerLock,
                          FTP_CONN* ftp, const char* caption, int* lockChecked);

// Shows the advanced download sheet modally ("Wexform Download from
// Server"). 0 when it could not be shown.
int Pub_RunAdvancedDownload(pui::Wnd* parent, DOCUMENT* doc, int siteNumber, FTP_CONN* ftp,
                            const char* caption);
