// The object tree as the formatting driver and the page painter reach it:
// the tree is the frame's, above them. After a formatting run that left
// changed kinds or stale marks, and before a paint that finds the marks
// stale, the tree is brought up to date from the project's document list.
// Start-up installs the notice; where it is missing the run or the paint
// reports it (its source, MVERR_NO_OPERATION) instead of leaving the tree
// behind.
#pragma once

struct FMT_TREE_HOOKS {
    // ObjTree_RefreshNow: the branches of the changed kinds listed again and
    // the in-use marks redrawn (nothing while the tree has no window).
    void (*refresh)();
};
void Fmt_SetTreeHooks(const FMT_TREE_HOOKS* hooks); // copied; null clears
const FMT_TREE_HOOKS& Fmt_TreeHooks();
