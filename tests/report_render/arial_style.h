// The painting set-up of the Table figure tests and bench: painting started,
// the installed fonts, and a 10-point Arial text style as the project's
// style 1.
#pragma once

#include "project/project.h"
#include "tiles/txsty.h"
#include "util/paint.h"
#include "util/vellcore.h"

inline void Table_InstallArialStyle(MORVELL_UTIL& u) {
    u.PaintStart();
    u.OnNewFileFaces();
    TxSty_SetFonts(nullptr);
    auto*& list = reinterpret_cast<TXSTY_LIST*&>(Proj_Get()->slot[PS_TXSTY]);
    if (!list) TxSty_NewList(&list);
    TXSTY_RCD style;
    TxSty_InitRcd(&style);
    style.face = int16_t(u.GetFileFaceNumber("Arial", 34, 0));
    style.size = 200;
    TxSty_CalcMetrics(&style);
    if (list->count == 0)
        TxSty_Insert(list, &style, 1);
    else
        TxSty_ReplaceRcd(list, &style, 1);
    TxSty_FreeRcd(&style);
}
