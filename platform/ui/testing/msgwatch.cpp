/*
 * Swaps in a Qt message handler that copies warnings into the living object's list and hands each
 * message on to the handler it replaced; file-level pointers connect that plain function to the
 * object, whose destructor restores the handler.
 */
#include "platform/ui/testing/msgwatch.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace pui::testing {

namespace {
std::vector<std::string>* gTexts = nullptr;
QtMessageHandler gPrevious = nullptr;

void Collect(QtMsgType type, const QMessageLogContext& where, const QString& text) {
    if (type == QtWarningMsg && gTexts) gTexts->push_back(text.toStdString());
    if (gPrevious)
        gPrevious(type, where, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, where, text)));
}
} // namespace

ToolkitWarnings::ToolkitWarnings() {
    gTexts = &texts_;
    gPrevious = qInstallMessageHandler(Collect);
}

ToolkitWarnings::~ToolkitWarnings() {
    qInstallMessageHandler(gPrevious);
    gTexts = nullptr;
    gPrevious = nullptr;
}

} // namespace pui::testing
