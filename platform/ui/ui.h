// The user-interface layer: dialogs from templates, property sheets and
// wizards, controls by id, the grid, message boxes, common dialogs, timers,
// messages, clipboard, drag and drop, settings, and the interaction seam.
// No Qt header is reachable from here; texts are Windows-1252, paths native.
//
// Developer guide
// ===============
//
// 1. Declare the template in resources/<area>.zqr (format: resources.h).
//
//      dialog 1220 "Custom Zoom" 134 63 help=140 {
//          row { label "Zoom to " edit 2642 "" number limit=3 w=30
//                label "percent of full-size" }
//          static 2643 "(Allows 25-200%, currently at x%)"
//          buttons { button 1 "OK" default  button 2 "Cancel" }
//      }
//
//    Items keep their documented order (the tab order). The layout is
//    automatic; w=/h= fix a size, 'at X Y W H' fixes a place, where the
//    documentation gives one. Strings go in 'strings { id "text" }'.
//
// 2. Derive the dialog class, name the template by number, handle controls
//    by id. Handlers are found by (notification, id); OK, Cancel and Help
//    have defaults (OnOK, OnCancel, OnHelp) that the class may override.
//
//      class CZoomTo : public pui::Dialog {
//      public:
//          explicit CZoomTo(pui::Wnd* parent) : Dialog(1220, parent) {
//              On(pui::Notify::Changed, 2642, [this] { ShowRange(); });
//          }
//          int percent = 100;
//      protected:
//          bool OnInitDialog() override {
//              SetItemInt(2642, percent);
//              return true; // the focus goes to the first control
//          }
//          void OnOK() override {
//              bool ok;
//              long v = GetItemInt(2642, &ok);
//              if (!ok || v < 25 || v > 200) {
//                  pui::MessageBox(this, "Zoom must be 25-200%.", "Zoom", pui::kMbIconWarning);
//                  GotoItem(2642);
//                  return; // the dialog stays open
//              }
//              percent = int(v);
//              EndDialog(pui::kIdOk);
//          }
//      };
//
//      CZoomTo dlg(parent);
//      if (dlg.DoModal() == pui::kIdOk) Use(dlg.percent);
//
//    Item(id) reaches any control (a missing id gives a stand-in that does
//    nothing); Tree(id), Rich(id), Grid(id) the ones with more to them.
//    Property pages derive from pui::PropertyPage (OnSetActive, OnKillActive
//    returning false keeps the page, OnApply, the wizard's OnWizardNext...),
//    and are added to a pui::PropertySheet (SetWizardMode for a wizard).
//    The system's own window messages go through SendMessage/PostMessage and
//    OnMsg(message, handler); timers through SetTimer and OnTimer.
//
// 3. Test it through the seam (platform/ui/testing/script.h, library
//    zqui_testing): every modal run, message box and common dialog takes the
//    next answer of the script; anything unscripted fails the test with its
//    description and is answered as cancelled.
//
//      pui::testing::Script s;
//      s.Dialog(1220, [](pui::TopWnd& w) {
//           w.AsDialog()->Item(2642).Type("300"); // as the user types
//           w.Press(pui::kIdOk);                  // refused: a message box
//           w.AsDialog()->Item(2642).Type("150");
//           w.Press(pui::kIdOk);
//       }).MsgBox(pui::kIdOk);
//      CZoomTo dlg(nullptr);
//      EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
//      EXPECT_EQ(dlg.percent, 150);
//      EXPECT_EQ(s.Shown()[1].text, "Zoom must be 25-200%.");
//
//    Click, Type, Choose, DoubleClick and PressKey act as the user does and
//    send the notices the user's action sends; SetText, SetCurSel and
//    SetCheck act as the program does (no user notices). A test can also
//    Create() a dialog modeless and drive it directly. Set ZQ_DLGSHOT_DIR
//    to get a PNG of each scripted dialog as the test left it; the dlgshot
//    program renders a template of a .zqr file on its own.
//
// 4. Frames, commands and menus (platform/ui/frame.h). Menus, their keys and
//    tool bars are resources too (format: resources.h):
//
//      menu 200 { popup "&File" { item 57600 "&New\tCtrl+N"  separator
//                                 item 57616 "Recent File"  item 57665 "E&xit" } }
//      accelerators 200 { "F8" 32831 }
//      toolbar 59392 "Default" { button 57600 "New" }
//
//    A FrameWnd is created with the menu it shows without children; each
//    ChildFrame names the menu shown while it is active (SetMenuId). A
//    command goes from the active child's view, to its document, the child,
//    the frame and the application (SetApp), and stops at the first target
//    with a handler. Update handlers decide the state; without one, a command
//    is enabled when some target on the route handles it, else disabled.
//
//      frame.OnCmd(57665, [&] { frame.Close(); });
//      doc.OnCmd(57643, [&] { Undo(); });
//      doc.OnUpdateCmd(57643, [&](pui::CmdUI& ui) {
//          ui.Enable(CanUndo());
//          ui.SetText(CanUndo() ? "&Undo\tCtrl+Z" : "Can't Undo\tCtrl+Z");
//      });
//
//    Menus update just before they show, tool-bar buttons on idle; keys and
//    buttons run the same route. Children are owned by the frame (AddChild)
//    and closed by Close(), which OnClose may refuse. Tests drive it all
//    directly: RunCommand, QueryCommand (the state the menu would show),
//    PressAccelerator, PressToolButton, Close; PopupMenu asks the seam, and a
//    script answers with Popup(command) or Cancel(RequestKind::Popup).
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/grid.h"
#include "platform/ui/resources.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "platform/ui/types.h"
#include "platform/ui/wnd.h"
