// Saves of several files as one commit, and the clearing up after a save
// that a kill cut short.
//
// A temporary is "TARGET.PID-N.tmp" (PID the writer's process, N its own
// counter), made with O_EXCL, so no second instance shares it. A commit of
// more than one file syncs every temporary, then writes the journal
// "FOLDER/save.PID-N.journal" (FOLDER the deepest folder holding every
// target; the journal itself goes through a temporary and a rename), then
// renames each temporary over its target, and removes the journal. A
// journal that is there names temporaries that all were whole: the renames
// are finished. Temporaries that no journal names are removed.
#pragma once

// Between Begin and End every DataFileCommit and DataFileCommitAll only
// syncs its temporaries and keeps them; End renames them all as one commit
// when written is 1 and every one of them was whole, or removes them all.
// Groups nest: the outermost End commits and returns 1 when every target
// was replaced; an inner End returns written.
void DataSaveBegin();
int DataSaveEnd(int written);

// Finishes the saves of writers that are gone (their pid is no process),
// in folder and the folders below it down to depth levels: each journal's
// renames are done and the journal removed, then every temporary of this
// program's pattern is removed. Files of a running writer are left alone.
void DataSaveRecoverFolder(const char* folder, int depth);
// The per-user folder and its folders, at start-up.
void DataSaveRecoverAll();

// 1 when name (no folder) is a temporary or a journal of this program's
// pattern; *pid is its writer.
int DataSaveTemporaryName(const char* name, int* pid);
int DataSaveJournalName(const char* name, int* pid);

// For tests: called before each rename of a commit and before its journal
// is removed, with the step counted from 1 (a commit of one file has one
// step, its rename; of n files n + 2: the journal, the n renames, the
// journal's removal). Null for none.
void DataSaveStepHookSet(void (*hook)(int step));
