/*
 * Offers four kinds of XML publish and turns the button states into three public results for the
 * caller. A click on a choice adjusts "By Pages" to suit it, and OK reads everything back before
 * closing.
 */
#include "interchange_ui/xml_pub_dlg.h"

#include "appstate/appglob.h"
#include "interchange/xml_publish.h"

namespace {
// The radio buttons of the four choices, in choice order.
constexpr int kChoiceIds[] = {CXmlPubQst::kDescriptions, CXmlPubQst::kSamples, CXmlPubQst::kFull,
                              CXmlPubQst::kTranslation};
constexpr int kHelpPage = 14;
} // namespace

CXmlPubQst::CXmlPubQst(pui::Wnd* parent) : Dialog(kTemplate, parent) {
    for (int id : kChoiceIds)
        On(pui::Notify::Clicked, id, [this] { UpdateChoice(true); });
    On(pui::Notify::Clicked, kHelp, [] { App_HelpPage(kHelpPage); });
}

bool CXmlPubQst::OnInitDialog() {
    CheckItem(kDescriptions, 1);
    CheckItem(kByPages, 1);
    CheckItem(kAll, 1);
    // Offered only where there is a selection.
    EnableItem(kSelected, selectedOnly != 0);
    return true;
}

void CXmlPubQst::UpdateChoice(bool set) {
    choice = 0;
    // The position in kChoiceIds becomes the choice, so that order must match the XMLPUB_ values.
    for (int i = 0; i < 4; ++i)
        if (IsItemChecked(kChoiceIds[i])) choice = i;
    // OnOK passes false and stops here, which keeps a "By Pages" setting the user changed by hand.
    if (!set) return;
    CheckItem(kByPages, choice == XMLPUB_DESCRIPTIONS || choice == XMLPUB_TRANSLATION);
    EnableItem(kByPages, choice != XMLPUB_TRANSLATION);
}

void CXmlPubQst::OnOK() {
    UpdateChoice(false);
    selectedOnly = IsItemChecked(kSelected) ? 1 : 0;
    byPages = IsItemChecked(kByPages) ? 1 : 0;
    EndDialog(pui::kIdOk);
}
