// The text styles as a manager of the project. The built-in styles are File
// New's contents; the item broadcast does not visit the styles.
#pragma once

struct PROJ_MGR_OPS;
struct TXSTY_LIST;

extern const PROJ_MGR_OPS TxSty_MgrOps;
// Registers the tiles' manager kinds: the text styles with their section.
void Tiles_RegisterManagers();
// The project's text style list (null without one, or while another manager
// holds its slot) and its number of styles.
TXSTY_LIST* TxSty_ProjectList();
int TxSty_ProjectCount();
