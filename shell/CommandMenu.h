#pragma once

class CLumarDlg;
class QMenu;

// The main window's command menu (also its context menu): the commands without a control of their
// own, the setting of the first write, and undo and redo named after their steps. The window owns the
// menu, which deletes itself once closed; the caller shows it.
QMenu* commandMenu(CLumarDlg& window);
