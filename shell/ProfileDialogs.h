#pragma once

class CLumarDlg;

// The Export and Import commands of the main window: the profile file dialog, the document's work and
// what the user is told.

// Exports the document to the file the user chooses; false when nothing was written (the dialog was
// cancelled, or the file was refused, which is told).
bool exportProfileDialog(CLumarDlg& window);

// Imports the file the user chooses as one undoable step. A file with faults is read on the side
// first: the user decides whether what could be read replaces the configuration.
void importProfileDialog(CLumarDlg& window);
