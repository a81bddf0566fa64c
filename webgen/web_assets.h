// The image and style files a paged (3.1) site shows besides its pages:
// background and header or footer pictures, the progress-bar and button
// pictures (copied under the survey's base name), the control panel's
// style sheet and pictures, and the report bar pictures. Each goes through
// Web_CopySiteAsset (web_site.h), so a name already on the content upload
// list is not copied again, and under preview output everything goes to
// the preview folder.
#pragma once

#include "project/sites.h"
#include "project/websettings.h"

// Copies the file of picture n into the site under its own file name; 0
// without copying when n is not a picture in use with a file, or the file is
// not found (beside the project file, in the web images folder, as named).
// Otherwise Web_CopySiteAsset's result.
int Web_CopyPictureAsset(WEB_SETTINGS* w, int n, char** contentList, char* msg);

// Copies the assets in order; the first failing copy ends it with its
// result and its source name in msg (261 bytes). The upload list may be
// null only under preview output (else 0xD001); site may be null (no
// control-panel files). A progress or button picture set whose name is not
// a plain file name is refused (0xD005, the field named in msg). Source
// 0xD1D4.
int Web_CopySiteAssets31(WEB_SETTINGS* w, char** contentList, const SERVER_SITE* site, char* msg);
